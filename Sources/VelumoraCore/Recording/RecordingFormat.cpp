/*
 * Maps each recording format to its stored name and its usual file extension, and finds the format
 * again from the name.
 */
#include "VelumoraCore/Recording/RecordingFormat.h"

namespace RecordingFormats {

QString rawValue(RecordingFormat format)
{
    switch (format) {
    case RecordingFormat::original:
        return QStringLiteral("original");
    case RecordingFormat::aac:
        return QStringLiteral("aac");
    case RecordingFormat::alac:
        return QStringLiteral("alac");
    // Leaves the switch for the return below, so the function has a result on every path.
    case RecordingFormat::flac:
        break;
    }
    return QStringLiteral("flac");
}

std::optional<RecordingFormat> fromRawValue(const QString &text)
{
    // Searches by rawValue, so each name is spelled in one place only. A new format must be added
    // to this list too, or its stored name would not be read back.
    for (RecordingFormat format : {RecordingFormat::original, RecordingFormat::aac, RecordingFormat::alac, RecordingFormat::flac})
        if (rawValue(format) == text)
            return format;
    return std::nullopt;
}

const QStringList &writtenExtensions()
{
    static const QStringList extensions = {QStringLiteral("mp3"), QStringLiteral("aac"), QStringLiteral("ogg"),
                                           QStringLiteral("opus"), QStringLiteral("m4a"), QStringLiteral("flac")};
    return extensions;
}

QString usualExtension(RecordingFormat format)
{
    switch (format) {
    case RecordingFormat::original:
        return QStringLiteral("mp3");
    case RecordingFormat::aac:
    case RecordingFormat::alac:
        return QStringLiteral("m4a");
    case RecordingFormat::flac:
        break;
    }
    return QStringLiteral("flac");
}

} // namespace RecordingFormats
