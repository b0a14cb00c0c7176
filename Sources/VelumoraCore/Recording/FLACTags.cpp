/*
 * Replaces the tags in the metadata at the front of a FLAC file. The apply function reads all
 * blocks into memory up to the first audio frame, builds a new list from the stream info, the new
 * tags and the old blocks worth keeping, and turns it back into bytes. If these can be made to end
 * exactly where the audio begins, they overwrite the old ones; otherwise a new file is written
 * with the audio copied behind them.
 */
#include "VelumoraCore/Recording/FLACTags.h"

#include "VelumoraCore/Recording/TagFileRewrite.h"

#include <QFile>
#include <QList>

namespace FLACTags {
namespace {

constexpr quint8 streamInfo = 0;
constexpr quint8 paddingType = 1;
constexpr quint8 vorbisCommentType = 4;
constexpr quint8 pictureType = 6;

struct Block {
    quint8 type = 0;
    QByteArray body;
};

// Vorbis comments store their numbers with the low byte first, unlike the rest of FLAC's metadata,
// so the two helpers are not interchangeable.
void appendLittleEndian32(QByteArray &out, quint32 value)
{
    out.append(char(value)).append(char(value >> 8)).append(char(value >> 16)).append(char(value >> 24));
}

void appendBigEndian32(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

void appendComment(QByteArray &out, const QByteArray &text)
{
    // Counts UTF-8 bytes, not characters: "é" counts as 2.
    appendLittleEndian32(out, quint32(text.size()));
    out.append(text);
}

// The blocks in order and the offset of the first audio frame.
Expected<std::pair<QList<Block>, qint64>, TagFailure> readBlocks(QFile &file)
{
    // A file error is told apart from a file that merely ends too early, which counts as not being
    // FLAC.
    auto read = [&file](qint64 count) -> Expected<QByteArray, TagFailure> {
        QByteArray bytes = file.read(count);
        if (file.error() != QFileDevice::NoError)
            return Unexpected(TagFailure(TagFileRewrite::failure(file)));
        if (bytes.size() < count)
            return Unexpected(TagFailure(TagError::notFLAC));
        return bytes;
    };
    auto marker = read(4);
    if (!marker)
        return Unexpected(std::move(marker).error());
    if (*marker != "fLaC")
        return Unexpected(TagFailure(TagError::notFLAC));
    QList<Block> blocks;
    for (bool last = false; !last;) {
        auto header = read(4);
        if (!header)
            return Unexpected(std::move(header).error());
        const auto *h = reinterpret_cast<const uchar *>(header->constData());
        // The top bit of the type byte marks the last block; the other seven are the type. The
        // length follows with its high byte first: 00 00 22 is 34 bytes.
        last = h[0] & 0x80;
        const qint64 length = qint64(h[1]) << 16 | qint64(h[2]) << 8 | h[3];
        auto body = read(length);
        if (!body)
            return Unexpected(std::move(body).error());
        blocks.append({quint8(h[0] & 0x7F), std::move(body).value()});
    }
    if (blocks.isEmpty() || blocks.first().type != streamInfo)
        return Unexpected(TagFailure(TagError::notFLAC));
    // The last body has just been read, so the file stands at the first audio byte.
    return std::pair{blocks, file.pos()};
}

QByteArray headOf(const QList<Block> &blocks)
{
    QByteArray head("fLaC");
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const qint64 length = blocks[i].body.size();
        // The last-block bit is set from the position in this list, so blocks can be added,
        // dropped or reordered without upkeep. Each body must fit in 24 bits, as the length is cut
        // to three bytes here.
        head.append(char((i == blocks.size() - 1 ? 0x80 : 0) | blocks[i].type));
        head.append(char(length >> 16)).append(char(length >> 8)).append(char(length));
        head.append(blocks[i].body);
    }
    return head;
}

} // namespace

QByteArray vorbisComment(const RecordingTags &tags)
{
    QList<QByteArray> comments{"TITLE=" + tags.title.toUtf8(), "DATE=" + tags.date.toUTC().toString(Qt::ISODate).toUtf8(),
                               "ENCODER=" + tags.encoder.toUtf8()};
    if (tags.artist)
        comments.append("ARTIST=" + tags.artist->toUtf8());
    if (tags.album)
        comments.append("ALBUM=" + tags.album->toUtf8());
    if (tags.comment)
        comments.append("COMMENT=" + tags.comment->toUtf8());
    QByteArray body;
    // The vendor text comes first, then the number of comments, then each with its own length. The
    // framing bit that ends this structure in Ogg Vorbis has no place in FLAC.
    appendComment(body, tags.encoder.toUtf8());
    appendLittleEndian32(body, quint32(comments.size()));
    for (const QByteArray &comment : comments)
        appendComment(body, comment);
    return body;
}

QByteArray picture(const QByteArray &artwork, bool png)
{
    const QByteArray mime = png ? QByteArray("image/png") : QByteArray("image/jpeg");
    QByteArray body;
    // The fixed fields take 32 bytes: type 4, MIME length 4, the zeros 20 and the data length 4.
    body.reserve(32 + mime.size() + artwork.size());
    appendBigEndian32(body, 3);
    appendBigEndian32(body, quint32(mime.size()));
    body.append(mime);
    // No description; width, height, depth and colours unknown.
    body.append(QByteArray(20, '\0'));
    appendBigEndian32(body, quint32(artwork.size()));
    body.append(artwork);
    return body;
}

Expected<void, TagFailure> apply(const RecordingTags &tags, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        return Unexpected(TagFailure(TagFileRewrite::failure(file)));
    auto read = readBlocks(file);
    if (!read)
        return Unexpected(std::move(read).error());
    const auto &[oldBlocks, audioStart] = *read;

    // Lengths have 24 bits: a cover that does not fit is left out, never written with a length
    // that wraps (which would make readers take the rest of the cover for audio).
    QList<Block> blocks{oldBlocks.first(), {vorbisCommentType, vorbisComment(tags)}};
    // Has to run before the cover is appended, while the last block is still the comment.
    if (blocks.last().body.size() > maximumBlockSize)
        return Unexpected(TagFailure(TagError::tooLarge));
    if (tags.artwork)
        if (QByteArray body = picture(*tags.artwork, tags.artworkIsPNG()); body.size() <= maximumBlockSize)
            blocks.append({pictureType, std::move(body)});
    // Starts at 1 because the stream info is already in the list. Old pictures go even when no new
    // cover is added.
    for (qsizetype i = 1; i < oldBlocks.size(); ++i)
        if (oldBlocks[i].type != vorbisCommentType && oldBlocks[i].type != pictureType)
            blocks.append(oldBlocks[i]);

    // Where the new blocks fit into the room of the old ones with a padding block (encoders leave
    // one for this), the file is changed in place: no copy, so a nearly full disk still takes it.
    QList<Block> tight;
    // Old padding is left out here, to be replaced by a single block of the right size; `blocks`
    // keeps it for the rewrite below.
    for (const Block &b : blocks)
        if (b.type != paddingType)
            tight.append(b);
    const qint64 room = audioStart - headOf(tight).size();
    // A padding block needs 4 bytes for its header, so 1 to 3 spare bytes cannot be filled. With
    // audio at 8192 and a tight head of 5000 bytes, room is 3192 and the padding body 3188.
    if (room == 0 || (room >= 4 && room - 4 <= maximumBlockSize)) {
        if (room > 0)
            tight.append({paddingType, QByteArray(room - 4, '\0')});
        // Opening again for writing also puts the position back to 0, where the head belongs.
        file.close();
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return Unexpected(TagFailure(TagFileRewrite::failure(file)));
        // Exactly audioStart bytes long, so the write stops right before the first audio frame.
        const QByteArray head = headOf(tight);
        if (file.write(head) != head.size() || !file.flush())
            return Unexpected(TagFailure(TagFileRewrite::failure(file)));
        return {};
    }

    const QByteArray head = headOf(blocks);
    TagFileRewrite rewrite(path);
    if (auto opened = rewrite.open(); !opened)
        return Unexpected(TagFailure(opened.error()));
    if (auto written = rewrite.write(head); !written)
        return Unexpected(TagFailure(written.error()));
    // The source is still open for reading from readBlocks. The copy must come after the head and
    // before the commit, which puts the new file in place.
    if (auto copied = rewrite.copy(file, audioStart, file.size()); !copied)
        return Unexpected(TagFailure(copied.error()));
    if (auto committed = rewrite.commit(); !committed)
        return Unexpected(TagFailure(committed.error()));
    return {};
}

} // namespace FLACTags
