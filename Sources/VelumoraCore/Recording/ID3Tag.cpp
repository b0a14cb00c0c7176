/*
 * Builds a whole ID3v2.3 tag in memory. Each text becomes a finished frame first, so that the
 * sizes are known before anything is put together; frames are then dropped or cut until the sum
 * fits the header's size field. Only then are the header and the remaining frames joined, with the
 * cover last.
 */
#include "VelumoraCore/Recording/ID3Tag.h"

#include <QList>

#include <algorithm>

namespace ID3Tag {
namespace {

constexpr qint64 frameHeaderSize = 10;
const QByteArray byteOrderMark("\xFF\xFE", 2);

void appendBigEndian32(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

QByteArray utf16LittleEndian(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar unit : text)
        bytes.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    return bytes;
}

// The identifier must have four characters. The size is a plain 32-bit number without the 10
// header bytes, unlike the tag's own size, which uses 7 bits of each byte.
QByteArray frame(const char *identifier, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(frameHeaderSize + payload.size());
    out.append(identifier, 4);
    appendBigEndian32(out, quint32(payload.size()));
    out.append(2, '\0');
    out.append(payload);
    return out;
}

QByteArray textFrame(const char *identifier, const QString &text)
{
    // The leading 1 declares UTF-16 with a byte-order mark.
    return frame(identifier, '\x01' + byteOrderMark + utf16LittleEndian(text));
}

QByteArray commentFrame(const QString &comment)
{
    // After the encoding and language comes an empty description, just a byte-order mark and a
    // two-byte terminator, and then the comment with a mark of its own.
    return frame("COMM", '\x01' + QByteArray("eng") + byteOrderMark + QByteArray(2, '\0') + byteOrderMark
                             + utf16LittleEndian(comment));
}

QByteArray pictureMime(const RecordingTags &tags)
{
    return tags.artworkIsPNG() ? QByteArray("image/png") : QByteArray("image/jpeg");
}

QByteArray pictureFrame(const RecordingTags &tags)
{
    // Dereferences the artwork, so the caller must have checked it. The three bytes end the MIME
    // text, name a front cover (3) and end an empty description; their count is given because the
    // first is zero.
    return frame("APIC", QByteArray(1, '\0') + pictureMime(tags) + QByteArray("\x00\x03\x00", 3) + *tags.artwork);
}

// The first `units` code units of the text, without a lone high surrogate at the cut.
QString cut(const QString &text, qint64 units)
{
    // A negative count, from a tag with no room left, gives an empty text.
    units = std::clamp<qint64>(units, 0, text.size());
    if (units > 0 && units < text.size() && text.at(units - 1).isHighSurrogate())
        --units;
    return text.left(units);
}

QString twoDigits(int first, int second)
{
    return QStringLiteral("%1%2").arg(first, 2, 10, QLatin1Char('0')).arg(second, 2, 10, QLatin1Char('0'));
}

} // namespace

QByteArray data(const RecordingTags &tags, const QTimeZone &timeZone)
{
    // An invalid date gives no components: each counts as 0.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (tags.date.isValid()) {
        const QDateTime local = timeZone.isValid() ? tags.date.toTimeZone(timeZone) : tags.date;
        year = local.date().year();
        month = local.date().month();
        day = local.date().day();
        hour = local.time().hour();
        minute = local.time().minute();
    }

    QByteArray title = textFrame("TIT2", tags.title);
    QByteArray artist = tags.artist ? textFrame("TPE1", *tags.artist) : QByteArray();
    QByteArray album = tags.album ? textFrame("TALB", *tags.album) : QByteArray();
    // TDAT is day before month: 5 March gives "0503".
    const QByteArray dateFrames = textFrame("TYER", QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')))
                                  + textFrame("TDAT", twoDigits(day, month)) + textFrame("TIME", twoDigits(hour, minute));
    QByteArray encoder = textFrame("TSSE", tags.encoder);
    QByteArray comment = tags.comment ? commentFrame(*tags.comment) : QByteArray();

    // The size field counts 28 bits: what does not fit is left out rather than written with a
    // wrapped size, which would make readers take audio for tag or tag for audio.
    const qint64 pictureSize = tags.artwork ? frameHeaderSize + 1 + pictureMime(tags).size() + 3 + tags.artwork->size() : 0;
    // Adds up the current sizes at each call, so a cleared or shortened frame counts at once.
    auto total = [&] {
        return title.size() + artist.size() + album.size() + dateFrames.size() + encoder.size() + comment.size();
    };
    // Tested again before each one, so the album and artist survive if dropping the comment was
    // enough.
    for (QByteArray *optional : {&comment, &album, &artist})
        if (total() > maximumFramesSize)
            optional->clear();
    if (total() > maximumFramesSize) {
        // The 3 bytes are the encoding and the byte-order mark. Each code unit takes two bytes, so
        // room for 2001 bytes holds 1000 units.
        const qint64 room = maximumFramesSize - (total() - title.size()) - frameHeaderSize - 3;
        title = textFrame("TIT2", cut(tags.title, room / 2));
    }
    if (total() > maximumFramesSize)
        encoder = textFrame("TSSE", cut(tags.encoder, (maximumFramesSize - (total() - encoder.size()) - frameHeaderSize - 3) / 2));
    const bool withPicture = tags.artwork && total() + pictureSize <= maximumFramesSize;

    // Leaves out the 10 bytes of the tag header, as the size field requires.
    const qint64 size = total() + (withPicture ? pictureSize : 0);
    QByteArray out;
    out.reserve(10 + size);
    out.append("ID3\x03\x00\x00", 6);
    // Seven bits to a byte, high bits clear: 300 becomes 00 00 02 2C, as 2 * 128 + 44 = 300.
    out.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F)).append(char((size >> 7) & 0x7F)).append(char(size & 0x7F));
    out.append(title).append(artist).append(album).append(dateFrames).append(encoder).append(comment);
    if (withPicture)
        out.append(pictureFrame(tags));
    return out;
}

} // namespace ID3Tag
