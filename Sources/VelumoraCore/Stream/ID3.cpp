/*
 * Walks the frames of an ID3v2 tag in memory and collects the text ones in a map, from which
 * streamTitle builds one line. The header check makes the first ten bytes readable, and each frame
 * must fit before its body is read. A frame that does not fit ends the walk, and those before it
 * are kept. tagLength stands apart: it reports the declared length without needing the whole tag.
 */
#include "VelumoraCore/Stream/ID3.h"
#include "VelumoraCore/TextTrimming.h"

#include <QStringDecoder>

namespace {

// Seven bits count in each byte: 00 00 02 01 is 2 * 128 + 1 = 257. The caller makes sure that four
// bytes are there.
qint64 syncsafe(QByteArrayView data, qsizetype at)
{
    return qint64(quint8(data[at]) & 0x7F) << 21 | qint64(quint8(data[at + 1]) & 0x7F) << 14
        | qint64(quint8(data[at + 2]) & 0x7F) << 7 | qint64(quint8(data[at + 3]) & 0x7F);
}

// The 64-bit result keeps sizes with the top bit set positive, so the bounds checks on them hold.
qint64 bigEndian32(QByteArrayView data, qsizetype at)
{
    return qint64(quint8(data[at])) << 24 | qint64(quint8(data[at + 1])) << 16 | qint64(quint8(data[at + 2])) << 8
        | qint64(quint8(data[at + 3]));
}

bool hasHeader(QByteArrayView data)
{
    return data.size() >= 10 && data.startsWith("ID3");
}

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // A frame cut in the middle of a code unit does not decode.
    if (bytes.size() % 2 != 0)
        return {};
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

// One text frame body: its first byte names the encoding of the rest.
QString decodeText(QByteArrayView body)
{
    if (body.isEmpty())
        return {};
    const QByteArrayView text = body.sliced(1);
    switch (quint8(body[0])) {
    case 1:
        // This encoding takes its byte order from the mark at the start of the text.
        return decodeUtf16(text, QStringConverter::Utf16);
    case 2:
        return decodeUtf16(text, QStringConverter::Utf16BE);
    case 3:
        return QString::fromUtf8(text);
    default:
        return QString::fromLatin1(text);
    }
}

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.unicode() == 0;
}

// Trims white space, line breaks and NUL characters at both ends.
QString trimmed(const QString &text)
{
    return trimmedWhere(text, isTrimmed).toString();
}

// Frame ids are upper-case letters and digits; anything else (padding above all) ends the frames.
bool isFrameId(const QString &id)
{
    for (char32_t c : id.toUcs4())
        if (!QChar::isUpper(c) && !QChar::isNumber(c))
            return false;
    return !id.isEmpty();
}

} // namespace

namespace ID3 {

std::optional<qint64> tagLength(QByteArrayView data)
{
    if (!hasHeader(data))
        return std::nullopt;
    // A declared body of 257 bytes gives 267 with the header, or 277 with a footer too.
    const bool footer = quint8(data[5]) & 0x10;
    return 10 + syncsafe(data, 6) + (footer ? 10 : 0);
}

QHash<QString, QString> textFrames(QByteArrayView tag)
{
    QHash<QString, QString> frames;
    if (!hasHeader(tag))
        return frames;
    const int version = quint8(tag[3]);
    // Clipped to the bytes at hand, so a tag that is cut short still gives its complete frames.
    const qint64 end = std::min<qint64>(10 + syncsafe(tag, 6), tag.size());

    qint64 f = 10;
    // Skips the extended header. Before version 4 its size leaves out its own four bytes, hence
    // the added 4; from version 4 on they are included.
    if ((quint8(tag[5]) & 0x40) && end >= 14)
        f += version < 4 ? bigEndian32(tag, 10) + 4 : syncsafe(tag, 10);

    while (f + 10 <= end) {
        const QString id = QString::fromUtf8(tag.sliced(f, 4));
        if (!isFrameId(id))
            break;
        const qint64 size = version < 4 ? bigEndian32(tag, f + 4) : syncsafe(tag, f + 4);
        if (size == 0 || f + 10 + size > end)
            break;
        if (id.startsWith(u'T')) {
            const QString text = decodeText(tag.sliced(f + 10, size));
            // The text up to the first NUL is the description and becomes the key; without a NUL
            // the frame is left out.
            if (id == QLatin1String("TXXX")) {
                const qsizetype nul = text.indexOf(QChar(0));
                if (nul >= 0)
                    frames.insert(text.left(nul), trimmed(text.mid(nul + 1)));
            } else {
                frames.insert(id, trimmed(text));
            }
        }
        f += 10 + size;
    }
    return frames;
}

// An empty artist or title counts as missing, so no line starts or ends with a bare dash.
std::optional<QString> streamTitle(const QHash<QString, QString> &frames)
{
    const QString title = frames.value(QStringLiteral("TIT2"));
    const QString artist = frames.value(QStringLiteral("TPE1"));
    if (!artist.isEmpty() && !title.isEmpty())
        return artist + QStringLiteral(" - ") + title;
    if (!title.isEmpty())
        return title;
    if (!artist.isEmpty())
        return artist;
    return std::nullopt;
}

} // namespace ID3
