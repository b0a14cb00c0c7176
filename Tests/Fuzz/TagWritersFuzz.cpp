// The recordings' tag writers fed arbitrary stream text (title, artist, album, comment, cover) and
// FLAC files of arbitrary blocks: every tag is well formed with lengths that count what follows,
// and tagging a FLAC file keeps its stream information and its audio, or changes nothing.
#include "VelumoraCore/Recording/FLACTags.h"
#include "VelumoraCore/Recording/ID3Tag.h"
#include "VelumoraCore/Recording/MP4Tags.h"
#include "VelumoraCore/Stream/ID3.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The caller must have checked that four bytes remain at the offset. The casts to quint8 stop a
// byte above 127 from spreading its sign into the higher bits: 05 01 00 00 reads as 261.
quint32 littleEndian(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
           | quint32(quint8(bytes[at + 3])) << 24;
}

// A FLAC file's metadata blocks (type and body) and where its audio starts; none when the blocks
// do not fit in the file or the first is no STREAMINFO.
struct Blocks {
    QList<std::pair<int, QByteArray>> blocks;
    // Offset of the first byte after the last block; it equals the file's size when no audio
    // follows.
    qsizetype audio = 0;
};
std::optional<Blocks> walk(const QByteArray &file)
{
    if (!file.startsWith("fLaC"))
        return std::nullopt;
    Blocks found;
    qsizetype at = 4;
    for (bool last = false; !last;) {
        // What remains is compared before the header is read, and again before the body is taken,
        // so a cut-off block ends the walk with no result.
        if (file.size() - at < 4)
            return std::nullopt;
        const auto *h = reinterpret_cast<const uchar *>(file.constData() + at);
        // The top bit marks the last block and the low seven give the type: 0x84 is a final block
        // of type 4.
        last = h[0] & 0x80;
        // The length is 24 bits, big-endian, and leaves out the four header bytes: 00 01 02 is
        // 258, so the next block starts 262 bytes on.
        const qsizetype length = qsizetype(h[1]) << 16 | qsizetype(h[2]) << 8 | h[3];
        if (file.size() - at - 4 < length)
            return std::nullopt;
        found.blocks.append({h[0] & 0x7F, file.mid(at + 4, length)});
        at += 4 + length;
    }
    // There is a first block here, since the loop body runs at least once and returns early unless
    // it appends.
    if (found.blocks.first().first != 0)
        return std::nullopt;
    found.audio = at;
    return found;
}

// Reads the body front to back with one shared offset, so the order of the reads is the order of
// the layout: encoder, count, title, then the other fields.
void checkComment(const QByteArray &body, const RecordingTags &tags)
{
    qsizetype at = 0;
    const auto entry = [&body, &at]() -> QByteArray {
        if (body.size() - at < 4)
            std::abort();
        const qsizetype length = littleEndian(body, at);
        if (body.size() - at - 4 < length)
            std::abort();
        // The offset moves past the entry first, so the text is found by stepping back. With
        // length 5 at offset 0 it becomes 9, and the text is the five bytes from 4.
        at += 4 + length;
        return body.mid(at - length, length);
    };
    if (entry() != tags.encoder.toUtf8())
        std::abort();
    if (body.size() - at < 4)
        std::abort();
    const quint32 count = littleEndian(body, at);
    at += 4;
    // Three fields are present whatever the tags hold, and each optional member adds one, even
    // when its text is empty: artist and comment without album make 5.
    if (count != quint32(3 + (tags.artist ? 1 : 0) + (tags.album ? 1 : 0) + (tags.comment ? 1 : 0)))
        std::abort();
    if (entry() != "TITLE=" + tags.title.toUtf8())
        std::abort();
    // Counting starts at 1 because the title was already read.
    for (quint32 k = 1; k < count; ++k)
        if (!entry().contains('='))
            std::abort();
    // Bytes left over after the last field would mean a wrong count or length.
    if (at != body.size())
        std::abort();
}

// The second argument skips the box's own header: 8 bytes of size and type, or 12 for meta, which
// adds version and flags. The children must fill the rest exactly, and ilst is checked the same
// way one level down.
void checkBoxes(const QByteArray &box, qsizetype from)
{
    const auto children = MP4Tags::boxes(box, from, box.size());
    if (!children)
        std::abort();
    qsizetype covered = from;
    for (const MP4Tags::Box &child : *children) {
        if (MP4Tags::readUInt32(child.bytes, 0) != quint32(child.bytes.size()))
            std::abort();
        covered += child.bytes.size();
        if (child.type == "ilst")
            checkBoxes(child.bytes, 8);
    }
    if (covered != box.size())
        std::abort();
}

void checkFLAC(const QByteArray &original, const RecordingTags &tags)
{
    // One folder serves all inputs of the process; the same file is truncated and rewritten for
    // each.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.flac"));
    {
        // The inner scope closes the file, so its bytes are on disk before the tagger opens the
        // path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(original) != original.size())
            std::abort();
    }
    const std::optional<Blocks> before = walk(original);
    const auto applied = FLACTags::apply(tags, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray after = file.readAll();
    // Only notFLAC contradicts a successful walk. Another error is accepted, provided the bytes
    // are unchanged.
    if (!applied) {
        // A file that reads as FLAC is tagged; whatever fails leaves the file as it was.
        if ((before && std::get_if<TagError>(&applied.error()) && *std::get_if<TagError>(&applied.error()) == TagError::notFLAC)
            || after != original)
            std::abort();
        return;
    }
    const std::optional<Blocks> tagged = walk(after);
    if (!before || !tagged || tagged->blocks.first() != before->blocks.first())
        std::abort();
    // New tags can change the size of the metadata, so each side is compared from its own audio
    // offset.
    if (after.mid(tagged->audio) != original.mid(before->audio))
        std::abort();
    // Exactly one comment block must remain, however many the original had.
    qsizetype comments = 0;
    for (const auto &[type, body] : tagged->blocks)
        if (type == 4) {
            ++comments;
            checkComment(body, tags);
        }
    if (comments != 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte says how the text reads and which members the tags have; the text runs up
    // to a "fLaC", where the file begins.
    const std::uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // The first marker divides the input, and the file part keeps it. Input without one tests only
    // the text.
    const qsizetype marker = rest.indexOf("fLaC");
    const QByteArray text = marker < 0 ? rest : rest.left(marker);
    // As UTF-16, an odd last byte is dropped by the division.
    const QString all = mode & 1 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2)
                                 : QString::fromUtf8(text);
    QStringList parts = all.split(u'\n');
    while (parts.size() < 5)
        parts.append(QString());
    RecordingTags tags;
    tags.title = parts[0];
    // Each bit of the mode sets one member, so mode 11 (1 + 2 + 8) means UTF-16 text with an
    // artist and a comment. The fifth part serves both cover and encoder.
    if (mode & 2)
        tags.artist = parts[1];
    if (mode & 4)
        tags.album = parts[2];
    if (mode & 8)
        tags.comment = parts[3];
    if (mode & 16)
        tags.artwork = parts[4].toLatin1();
    if (mode & 32)
        tags.encoder = parts[4];
    // Each mode moves the date by 97 days. The 64-bit factor matters: the largest sum, 3837104000,
    // does not fit in a signed 32-bit integer.
    tags.date = QDateTime::fromSecsSinceEpoch(qint64(mode) * 86400 * 97 + 1700000000, QTimeZone::utc());

    const QByteArray id3 = ID3Tag::data(tags, QTimeZone("Europe/Kyiv"));
    // The stream's own ID3 reader measures the tag, so writer and reader must agree on its length.
    if (!id3.startsWith("ID3") || ID3::tagLength(id3) != id3.size())
        std::abort();
    (void)ID3::textFrames(id3);

    checkComment(FLACTags::vorbisComment(tags), tags);
    if (tags.artwork) {
        const QByteArray picture = FLACTags::picture(*tags.artwork, tags.artworkIsPNG());
        if (!picture.endsWith(*tags.artwork))
            std::abort();
    }

    // Both forms are built even when the tags have no cover.
    for (const bool withArtwork : {true, false}) {
        const QByteArray meta = MP4Tags::metaBox(tags, withArtwork);
        if (meta.size() < 12 || MP4Tags::readUInt32(meta, 0) != quint32(meta.size()) || meta.mid(4, 4) != "meta")
            std::abort();
        checkBoxes(meta, 12);
    }

    if (marker >= 0)
        checkFLAC(rest.mid(marker), tags);
    return 0;
}
