/*
 * Replaces the metadata of an MPEG-4 file by building a new movie box in memory and copying the
 * rest of the file around it. `apply` lists the top-level boxes, reads the old `moov` and hands it
 * to `tagged`, which exchanges the `meta` in its `udta` and, given a threshold, corrects the chunk
 * offsets for the change in size. Each walk over boxes checks a size against the room left before
 * it steps on, so it always advances and stays in range.
 */
#include "VelumoraCore/Recording/MP4Tags.h"

#include "VelumoraCore/Recording/TagFileRewrite.h"

#include <QFile>

#include <limits>

namespace MP4Tags {
namespace {

// Most significant byte first, as box headers need it: 300 gives 00 00 01 2C.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    write(value, bytes, 0);
    return bytes;
}

// "©" is the byte A9 in item types.
const QByteArray nameItem = QByteArray("\xA9nam", 4);
// The literal is split because a hex escape takes every hex digit after it, and "A" is one. The
// same holds for "alb", "day" and "cmt"; "nam" and "too" begin with no hex digit.
const QByteArray artistItem = QByteArray("\xA9" "ART", 4);
const QByteArray albumItem = QByteArray("\xA9" "alb", 4);
const QByteArray dayItem = QByteArray("\xA9" "day", 4);
const QByteArray commentItem = QByteArray("\xA9" "cmt", 4);
const QByteArray toolItem = QByteArray("\xA9too", 4);

// Offset and size are positions in the file, header included. The payload is not loaded, so a
// large `mdat` costs one short read.
struct TopLevelBox {
    QByteArray type;
    qint64 offset = 0;
    qint64 size = 0;
};

// Writes into the bytes as it goes, so a failure can leave earlier entries already moved.
// shiftChunkOffsets therefore hands it a copy.
Expected<void, TagError> shiftInside(QByteArray &bytes, qsizetype from, qsizetype to, quint64 threshold, qint64 delta)
{
    qsizetype at = from;
    while (to - at >= 8) {
        const quint32 size = readUInt32(bytes, at);
        // A size below 8 would not even cover the header, and 0 would keep the loop on the same
        // box for ever.
        if (size < 8 || size > quint64(to - at))
            return Unexpected(TagError::notMP4);
        const QByteArray type = bytes.mid(at + 4, 4);
        const qsizetype end = at + size;
        if (containers().contains(type)) {
            if (auto inner = shiftInside(bytes, at + 8, end, threshold, delta); !inner)
                return inner;
        } else if (type == "stco" || type == "co64") {
            // The entry count stands 12 bytes into the table and the entries start at 16. Entry 2
            // of an `stco` at 100 is therefore at 100 + 16 + 2 * 4 = 124.
            const qsizetype width = type == "stco" ? 4 : 8;
            const quint64 count = end - at >= 16 ? readUInt32(bytes, at + 12) : 0;
            for (quint64 index = 0; index < count; ++index) {
                const qsizetype entry = at + 16 + qsizetype(index) * width;
                // The count comes from the file and may promise more than the box holds: an `stco`
                // of 24 bytes has room for two entries, whatever its count says.
                if (entry + width > end)
                    break;
                const quint64 value = width == 4 ? readUInt32(bytes, entry) : readUInt64(bytes, entry);
                // Data in front of the movie box keeps its place.
                if (value < threshold)
                    continue;
                // An offset that leaves its field would point the player at the wrong bytes.
                const quint64 limit = width == 4 ? std::numeric_limits<quint32>::max() : quint64(std::numeric_limits<qint64>::max());
                if (value > limit)
                    return Unexpected(TagError::tooLarge);
                // Negated as unsigned, because the lowest qint64 has no positive counterpart. A
                // delta of -20 gives 20.
                const quint64 magnitude = delta >= 0 ? quint64(delta) : quint64(0) - quint64(delta);
                // Tested before the arithmetic. In an `stco`, a delta of 100 refuses values above
                // 4294967195, and a delta of -100 refuses values below 100.
                if (delta >= 0 ? value > limit - magnitude : value < magnitude)
                    return Unexpected(TagError::tooLarge);
                const quint64 moved = delta >= 0 ? value + magnitude : value - magnitude;
                if (width == 4)
                    write(quint32(moved), bytes, entry);
                else
                    write(moved, bytes, entry);
            }
        }
        at = end;
    }
    return {};
}

Expected<QList<TopLevelBox>, TagFailure> topLevelBoxes(QFile &file, qint64 fileSize)
{
    QList<TopLevelBox> found;
    qint64 at = 0;
    while (fileSize - at >= 8) {
        if (!file.seek(at))
            return Unexpected(TagFailure(TagFileRewrite::failure(file)));
        // Sixteen bytes cover the plain header and the 64-bit size that may follow it. Fewer may
        // come back near the end of the file, which is enough for a box with a 32-bit size.
        const QByteArray header = file.read(16);
        if (file.error() != QFileDevice::NoError)
            return Unexpected(TagFailure(TagFileRewrite::failure(file)));
        if (header.size() < 8)
            break;
        quint64 size = readUInt32(header, 0);
        // A size of 1 means that the real size follows the type as 64 bits.
        if (size == 1) {
            if (header.size() < 16)
                return Unexpected(TagFailure(TagError::notMP4));
            size = readUInt64(header, 8);
        }
        // A size of 0 means that the box runs to the end of the file, which also ends the loop.
        if (size == 0)
            size = quint64(fileSize - at);
        // Also bounds the size by the file's length, so the casts to qint64 below lose nothing.
        if (size < 8 || size > quint64(fileSize - at))
            return Unexpected(TagFailure(TagError::notMP4));
        found.append({header.mid(4, 4), at, qint64(size)});
        at += qint64(size);
    }
    return found;
}

} // namespace

// `moov` is not listed because `tagged` starts the shift behind its header.
const QSet<QByteArray> &containers()
{
    static const QSet<QByteArray> set{"trak", "mdia", "minf", "stbl", "edts"};
    return set;
}

// Does no bounds check: the caller makes sure that four bytes follow. Read as uchar, since a
// signed char from 80 upwards would spread its sign bit over the higher bytes.
quint32 readUInt32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint64 readUInt64(const QByteArray &bytes, qsizetype at)
{
    return quint64(readUInt32(bytes, at)) << 32 | readUInt32(bytes, at + 4);
}

void write(quint32 value, QByteArray &into, qsizetype at)
{
    into[at] = char(value >> 24);
    into[at + 1] = char(value >> 16);
    into[at + 2] = char(value >> 8);
    into[at + 3] = char(value);
}

// The argument's type picks the overload and with it the field's width, which is why shiftInside
// casts to quint32 for an `stco`.
void write(quint64 value, QByteArray &into, qsizetype at)
{
    write(quint32(value >> 32), into, at);
    write(quint32(value), into, at + 4);
}

// The size counts its own 8 header bytes: a payload of 5 gives 13. It is narrowed to 32 bits, so
// `tagged` measures the movie box's payload first.
QByteArray box(const QByteArray &type, const QByteArray &payload)
{
    return bigEndian32(quint32(8 + payload.size())) + type + payload;
}

// Type code, four zero bytes, then the value: "Hi" makes a box of 8 + 4 + 4 + 2 = 18 bytes.
QByteArray dataBox(quint32 typeCode, const QByteArray &value)
{
    return box("data", bigEndian32(typeCode) + QByteArray(4, '\0') + value);
}

QByteArray item(const QByteArray &type, const QString &text)
{
    // Type code 1 marks UTF-8 text.
    return box(type, dataBox(1, text.toUtf8()));
}

QByteArray metaBox(const RecordingTags &tags, bool withArtwork)
{
    QByteArray items = item(nameItem, tags.title);
    if (tags.artist)
        items += item(artistItem, *tags.artist);
    if (tags.album)
        items += item(albumItem, *tags.album);
    // Always UTC with a trailing Z, whatever the system's time zone.
    items += item(dayItem, tags.date.toUTC().toString(Qt::ISODate));
    if (tags.comment)
        items += item(commentItem, *tags.comment);
    items += item(toolItem, tags.encoder);
    // 14 marks PNG and 13 JPEG; a cover not recognised as PNG is written as 13.
    if (withArtwork && tags.artwork)
        items += box("covr", dataBox(tags.artworkIsPNG() ? 14 : 13, *tags.artwork));

    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(9, '\0'));
    return box("meta", QByteArray(4, '\0') + handler + box("ilst", items));
}

Expected<QList<Box>, TagError> boxes(const QByteArray &in, qsizetype from, qsizetype to)
{
    QList<Box> children;
    qsizetype at = from;
    while (to - at >= 8) {
        const quint32 size = readUInt32(in, at);
        if (size < 8 || size > quint64(to - at))
            return Unexpected(TagError::notMP4);
        children.append({in.mid(at + 4, 4), in.mid(at, size)});
        at += size;
    }
    return children;
}

Expected<void, TagError> shiftChunkOffsets(QByteArray &bytes, qsizetype from, qsizetype to, quint64 threshold, qint64 delta)
{
    // Works on a copy and hands it over only after every table has been shifted.
    QByteArray shifted = bytes;
    if (auto done = shiftInside(shifted, from, to, threshold, delta); !done)
        return done;
    bytes = std::move(shifted);
    return {};
}

Expected<QByteArray, TagError> tagged(const QByteArray &moov, const RecordingTags &tags, std::optional<quint64> shiftOffsetsFrom,
                                      quint64 sizeLimit)
{
    if (moov.size() < 8 || moov.mid(4, 4) != "moov")
        return Unexpected(TagError::notMP4);
    auto children = boxes(moov, 8, moov.size());
    if (!children)
        return Unexpected(children.error());

    // Stays -1 without a `udta`; a new one then goes behind the other children.
    qsizetype udtaIndex = -1;
    for (qsizetype i = 0; i < children->size(); ++i)
        if (children->at(i).type == "udta") {
            udtaIndex = i;
            break;
        }
    QByteArray keptInUdta;
    if (udtaIndex >= 0) {
        const QByteArray &udta = children->at(udtaIndex).bytes;
        auto inner = boxes(udta, 8, udta.size());
        if (!inner)
            return Unexpected(inner.error());
        // Everything but the old `meta` is kept, in its order, in front of the new one.
        for (const Box &child : *inner)
            if (child.type != "meta")
                keptInUdta += child.bytes;
    }

    // Puts the new `udta` in the old one's place, so the order of the movie box's children does
    // not change.
    auto build = [&](bool withArtwork) {
        const QByteArray udta = box("udta", keptInUdta + metaBox(tags, withArtwork));
        QByteArray payload;
        for (qsizetype i = 0; i < children->size(); ++i)
            payload += i == udtaIndex ? udta : children->at(i).bytes;
        if (udtaIndex < 0)
            payload += udta;
        return payload;
    };
    // The box's size has 32 bits: a cover that does not fit is left out rather than wrapping it.
    QByteArray payload = build(true);
    if (quint64(payload.size()) + 8 > sizeLimit && tags.artwork)
        payload = build(false);
    if (quint64(payload.size()) + 8 > sizeLimit)
        return Unexpected(TagError::tooLarge);
    QByteArray result = box("moov", payload);

    // Shifting keeps each entry's width, so this delta stays right afterwards. A box that grows
    // from 1000 to 1040 bytes moves a chunk at 5000 to 5040.
    const qint64 delta = qint64(result.size()) - qint64(moov.size());
    if (shiftOffsetsFrom && delta != 0)
        if (auto shifted = shiftChunkOffsets(result, 8, result.size(), *shiftOffsetsFrom, delta); !shifted)
            return Unexpected(shifted.error());
    return result;
}

Expected<void, TagFailure> apply(const RecordingTags &tags, const QString &path)
{
    // Opened for writing too, although only the temporary file is written: a recording the user
    // may not change is not tagged.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return Unexpected(TagFailure(TagFileRewrite::failure(file)));
    const qint64 fileSize = file.size();

    auto top = topLevelBoxes(file, fileSize);
    if (!top)
        return Unexpected(std::move(top).error());
    // Points into the list in `top`, which must stay unchanged while this is used.
    const TopLevelBox *moov = nullptr;
    for (const TopLevelBox &entry : *top)
        if (entry.type == "moov") {
            moov = &entry;
            break;
        }
    if (!moov)
        return Unexpected(TagFailure(TagError::notMP4));
    if (moov->size > qint64(maximumBoxSize))
        return Unexpected(TagFailure(TagError::notMP4));
    if (!file.seek(moov->offset))
        return Unexpected(TagFailure(TagFileRewrite::failure(file)));
    const QByteArray oldMoov = file.read(moov->size);
    if (file.error() != QFileDevice::NoError)
        return Unexpected(TagFailure(TagFileRewrite::failure(file)));
    // A short read without an error, for example when the file shrank after its size was taken.
    if (oldMoov.size() < moov->size)
        return Unexpected(TagFailure(TagError::notMP4));

    // Stays empty when no `mdat` follows the movie box: the media then keeps its place and no
    // offset changes.
    std::optional<quint64> threshold;
    for (const TopLevelBox &entry : *top)
        if (entry.type == "mdat" && entry.offset > moov->offset)
            threshold = quint64(moov->offset);
    auto newMoov = tagged(oldMoov, tags, threshold);
    if (!newMoov)
        return Unexpected(TagFailure(newMoov.error()));

    // With a movie box at 32 of 1000 bytes in a file of 9000, this copies 0 to 32, writes the new
    // box, then copies 1032 to 9000. The commit must come last, as it puts the result in place.
    TagFileRewrite rewrite(path);
    const qint64 moovEnd = moov->offset + moov->size;
    if (auto opened = rewrite.open(); !opened)
        return Unexpected(TagFailure(opened.error()));
    if (auto before = rewrite.copy(file, 0, moov->offset); !before)
        return Unexpected(TagFailure(before.error()));
    if (auto written = rewrite.write(*newMoov); !written)
        return Unexpected(TagFailure(written.error()));
    if (auto after = rewrite.copy(file, moovEnd, fileSize); !after)
        return Unexpected(TagFailure(after.error()));
    if (auto committed = rewrite.commit(); !committed)
        return Unexpected(TagFailure(committed.error()));
    return {};
}

} // namespace MP4Tags
