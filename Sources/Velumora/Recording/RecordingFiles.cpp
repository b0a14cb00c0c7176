/*
 * Turns errno values into text, claims an unused file name and decides what kind of file a
 * recording becomes. claim tries numbered names until one exclusive create succeeds, and the
 * descriptor it returns stays open for the caller. kind gives the extension and says whether the
 * stream must be converted first.
 */
#include "Velumora/Recording/RecordingFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace RecordingFiles {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Expected<Claimed, QString> claim(const QString &base, const QString &extension)
{
    // Enough for every recorder of one second; past it something else is wrong.
    constexpr int attempts = 10000;
    for (int number = 1; number <= attempts; ++number) {
        const QString candidate = (number == 1 ? base : base + QLatin1Char(' ') + QString::number(number))
                                  + QLatin1Char('.') + extension;
        const QByteArray encoded = QFile::encodeName(candidate);
        // Testing for the name and creating it are one step here: O_EXCL fails with EEXIST when it
        // is taken, where a separate check could be outrun by another process.
        const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (descriptor >= 0)
            return Claimed{candidate, descriptor};
        // Only a taken name moves on to the next number; a missing folder would fail the same way
        // 10000 times.
        if (errno != EEXIST)
            return Unexpected(systemError(errno));
    }
    return Unexpected(systemError(EEXIST));
}

// An explicit format decides alone; the codec counts only for original.
Kind kind(RecordingFormat format, StreamCodec codec)
{
    switch (format) {
    case RecordingFormat::aac:
        return Kind{QStringLiteral("m4a"), true, RecordingFormat::aac, false};
    case RecordingFormat::alac:
        return Kind{QStringLiteral("m4a"), true, RecordingFormat::alac, false};
    case RecordingFormat::flac:
        return Kind{QStringLiteral("flac"), true, RecordingFormat::flac, false};
    case RecordingFormat::original:
        break;
    }
    switch (codec) {
    case StreamCodec::mp3:
        return Kind{QStringLiteral("mp3"), false, RecordingFormat::original, true};
    case StreamCodec::aac:
        return Kind{QStringLiteral("aac"), false, RecordingFormat::original, true};
    case StreamCodec::ogg:
        return Kind{QStringLiteral("ogg"), false, RecordingFormat::original, false};
    case StreamCodec::opus:
        return Kind{QStringLiteral("opus"), false, RecordingFormat::original, false};
    case StreamCodec::flac:
        // A FLAC stream cannot be cut where its chunks meet: it is always encoded anew.
        return Kind{QStringLiteral("flac"), true, RecordingFormat::flac, false};
    case StreamCodec::unknown:
        break;
    }
    // An unknown codec is kept as streamed under mp3, without an ID3v2 tag.
    return Kind{QStringLiteral("mp3"), false, RecordingFormat::original, false};
}

} // namespace RecordingFiles
