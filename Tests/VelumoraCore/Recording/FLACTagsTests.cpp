/*
 * Checks that tagging a FLAC file replaces its comment and picture blocks while STREAMINFO, the
 * other blocks and the audio stay as they were. The tests build files with block(), run
 * FLACTags::apply on a file in a temporary directory, and read the result back with parse() and
 * commentsOf(), which do not use the code under test. Expected bodies in the file tests come from
 * FLACTags itself, so the first three tests pin those bytes on their own; the file tests then deal
 * with block order, the last flag, padding and refusals.
 */
#include "Support/Bytes.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/FLACTags.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The default comparison covers type, last flag and body, so comparing two lists checks order,
// contents and which block closes the chain.
struct Block {
    int type = 0;
    bool last = false;
    QByteArray body;
    bool operator==(const Block &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Block.
// It prints the body's size, not its bytes, because some bodies here come close to 16 MiB.
void PrintTo(const Block &block, std::ostream *out)
{
    *out << "{type " << block.type << (block.last ? ", last" : "") << ", " << block.body.size() << " bytes}";
}

// A header is one byte holding the last flag in its top bit and the type below, then the length as
// three big-endian bytes: a last STREAMINFO of 34 bytes starts 80 00 00 22. The casts drop higher
// bits of the length, so a body must stay below 16 MiB.
QByteArray block(int type, const QByteArray &body, bool last = false)
{
    const qint64 n = body.size();
    return QByteArray(1, char((last ? 0x80 : 0) | type)) + char(n >> 16) + char(n >> 8) + char(n) + body;
}

// 34 bytes is the fixed length of a STREAMINFO body; its contents are filler that has to survive
// tagging.
const QByteArray streamInfo = QByteArray(34, '\x11');
const QByteArray audio = raw("\xFF\xF8\x69\x08") + QByteArray(3000, 'a');

// The blocks of a FLAC file read independently, and the bytes after them.
std::pair<QList<Block>, QByteArray> parse(const QByteArray &file)
{
    QList<Block> blocks;
    EXPECT_TRUE(file.startsWith("fLaC"));
    qsizetype at = 4;
    // Stops after the block with the last flag or when no whole header is left. A chain without
    // that flag does not fail here, so callers compare the flags themselves.
    for (bool last = false; !last && at + 4 <= file.size();) {
        // Unsigned bytes keep values of 0x80 and above from being sign-extended in the shifts
        // below.
        const auto *h = reinterpret_cast<const uchar *>(file.constData() + at);
        last = h[0] & 0x80;
        const qsizetype length = qsizetype(h[1]) << 16 | qsizetype(h[2]) << 8 | h[3];
        blocks.append({h[0] & 0x7F, last, file.mid(at + 4, length)});
        at += 4 + length;
    }
    return {blocks, file.mid(at)};
}

RecordingTags titleA()
{
    return RecordingTags{.title = QStringLiteral("A"), .date = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7), QTimeZone::utc())};
}

QList<QByteArray> commentsOf(const QByteArray &body, QByteArray *vendor = nullptr)
{
    // Lengths inside a comment body are little-endian, unlike those of block headers. There is no
    // range check, so the body must be well formed.
    auto le32 = [&](qsizetype at) {
        return quint32(quint8(body[at])) | quint32(quint8(body[at + 1])) << 8 | quint32(quint8(body[at + 2])) << 16
               | quint32(quint8(body[at + 3])) << 24;
    };
    qsizetype at = 0;
    const quint32 vendorLength = le32(at);
    if (vendor)
        *vendor = body.mid(4, vendorLength);
    at = 4 + vendorLength;
    const quint32 count = le32(at);
    at += 4;
    QList<QByteArray> comments;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 length = le32(at);
        comments.append(body.mid(at + 4, length));
        at += 4 + length;
    }
    // For titleA() the position runs 0, 12, 16, 27, 56, 76. A trailing byte fails the test, such
    // as the framing bit that Vorbis comments have in Ogg but not in FLAC.
    EXPECT_EQ(at, body.size());
    return comments;
}

class FLACTagsFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("Song.flac")); }
    // WriteOnly truncates, so a test can put a fresh file over a tagged one. A failed ASSERT
    // returns from this helper, not from the calling test.
    void put(const QByteArray &bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden entries are listed too, so that a leftover temporary file with a dot name is noticed.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    // Besides success, this requires that the song is the one entry left in the directory, whether
    // it was changed in place or rewritten.
    void expectTagged(const RecordingTags &tags)
    {
        auto applied = FLACTags::apply(tags, path());
        ASSERT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
        EXPECT_EQ(entries(), QStringList{QStringLiteral("Song.flac")});
    }

    QTemporaryDir m_dir;
};

TEST(FLACTags, TheCommentOfTitleDateAndEncoderIs76Bytes)
{
    const QByteArray body = FLACTags::vorbisComment(titleA());
    // Vendor 4 + 8, count 4, then each comment with a 4-byte length: 11 for the title, 29 for the
    // date, 20 for the encoder, 76 in all.
    EXPECT_EQ(body.size(), 76);
    QByteArray vendor;
    EXPECT_EQ(commentsOf(body, &vendor), (QList<QByteArray>{"TITLE=A", "DATE=2026-03-07T09:05:07Z", "ENCODER=Velumora"}));
    EXPECT_EQ(vendor, QByteArray("Velumora"));
    EXPECT_TRUE(body.startsWith(raw("\x08\x00\x00\x00Velumora\x03\x00\x00\x00\x07\x00\x00\x00TITLE=A")));
}

TEST(FLACTags, OptionalFieldsFollowInOrderAndTheDateIsUTC)
{
    RecordingTags tags = titleA();
    // Kyiv is two hours ahead of UTC in winter, so 01:30 on New Year's Day is 23:30 of the
    // previous year.
    tags.date = QDateTime(QDate(2027, 1, 1), QTime(1, 30), QTimeZone("Europe/Kyiv"));
    tags.artist = QStringLiteral("Гурт");
    // An optional holding a null string counts as set, and so yields "ALBUM=" instead of no
    // comment.
    tags.album = QString();
    tags.comment = QStringLiteral("c");
    tags.encoder = QStringLiteral("Velumora 2");
    QByteArray vendor;
    EXPECT_EQ(commentsOf(FLACTags::vorbisComment(tags), &vendor),
              (QList<QByteArray>{"TITLE=A", "DATE=2026-12-31T23:30:00Z", "ENCODER=Velumora 2", "ARTIST=" + QStringLiteral("Гурт").toUtf8(), "ALBUM=",
                                 "COMMENT=c"}));
    EXPECT_EQ(vendor, QByteArray("Velumora 2"));
}

TEST(FLACTags, ThePictureIsAFrontCoverLabelledBySignature)
{
    const QByteArray png = FLACTags::picture(raw("\x89PNGdata"), true);
    // Picture type 3 is the front cover. The 20 zero bytes are the empty description's length,
    // width, height, depth and colour count, 4 bytes each. With the type, two more lengths and the
    // 9 letters of the MIME type that makes 41; "image/jpeg" is one letter longer, hence 42.
    EXPECT_EQ(png, raw("\x00\x00\x00\x03\x00\x00\x00\x09image/png") + QByteArray(20, '\0') + raw("\x00\x00\x00\x08\x89PNGdata"));
    EXPECT_EQ(png.size(), 41 + 8);
    EXPECT_EQ(FLACTags::picture(raw("\xFF\xD8jpeg"), false).size(), 42 + 6);
}

// The new comment fits into the room of the old one and the padding: the file is changed in
// place, its padding taking what is left, so its size and its audio stay.
TEST_F(FLACTagsFile, TheNewCommentFollowsStreamInfoAndPaddingStaysLast)
{
    const QByteArray padding(1024, '\0');
    const QByteArray old = FLACTags::vorbisComment(RecordingTags{.title = QStringLiteral("old")});
    put("fLaC" + block(0, streamInfo) + block(4, old) + block(1, padding, true) + audio);
    const qint64 size = contents().size();
    expectTagged(titleA());
    const auto [blocks, rest] = parse(contents());
    const QByteArray comment = FLACTags::vorbisComment(titleA());
    // There are three blocks before and after, so the headers take the same room and the padding
    // body absorbs exactly the difference between the old and new comment.
    EXPECT_EQ(blocks, (QList<Block>{{0, false, streamInfo}, {4, false, comment}, {1, true, QByteArray(padding.size() + old.size() - comment.size(), '\0')}}));
    EXPECT_EQ(rest, audio);
    EXPECT_EQ(contents().size(), size);
}

// What does not fit into the old blocks' room is written into a new file with the same blocks.
TEST_F(FLACTagsFile, ACommentLargerThanTheRoomOfTheOldBlocksRewritesTheFile)
{
    const QByteArray padding(8, '\0');
    put("fLaC" + block(0, streamInfo) + block(1, padding, true) + audio);
    RecordingTags tags = titleA();
    // The comment body grows to 76 + 4 + 8 + 200 = 288 bytes, while the old padding block frees at
    // most 12, header included.
    tags.comment = QString(200, QLatin1Char('c'));
    expectTagged(tags);
    const auto [blocks, rest] = parse(contents());
    EXPECT_EQ(blocks, (QList<Block>{{0, false, streamInfo}, {4, false, FLACTags::vorbisComment(tags)}, {1, true, padding}}));
    EXPECT_EQ(rest, audio);
}

TEST_F(FLACTagsFile, StreamInfoAloneGetsTheCommentAsItsLastBlock)
{
    // STREAMINFO carries the last flag here, so the flag has to move to the added comment;
    // otherwise readers would take the comment for audio.
    put("fLaC" + block(0, streamInfo, true) + audio);
    expectTagged(titleA());
    const auto [blocks, rest] = parse(contents());
    EXPECT_EQ(blocks, (QList<Block>{{0, false, streamInfo}, {4, true, FLACTags::vorbisComment(titleA())}}));
    EXPECT_EQ(rest, audio);
}

TEST_F(FLACTagsFile, OldCommentsAndPicturesGoAndOtherBlocksKeepTheirOrder)
{
    const QByteArray seekTable = QByteArray(18, '\x22');
    const QByteArray application = QByteArray("abcd1234");
    // The old comment "x" is too short to be parsed as one, so this also requires that the block
    // is replaced whatever its body holds.
    put("fLaC" + block(0, streamInfo) + block(6, FLACTags::picture("old", false)) + block(3, seekTable) + block(4, "x") + block(2, application)
        + block(1, QByteArray(10, '\0'), true) + audio);
    RecordingTags tags = titleA();
    tags.artwork = raw("\x89PNG....");
    expectTagged(tags);
    // Tagging again must not add a second comment or picture, nor change the padding, as the new
    // blocks are exactly as large as those they replace.
    expectTagged(tags);
    const auto [blocks, rest] = parse(contents());
    EXPECT_EQ(blocks, (QList<Block>{{0, false, streamInfo},
                                    {4, false, FLACTags::vorbisComment(tags)},
                                    {6, false, FLACTags::picture(*tags.artwork, true)},
                                    {3, false, seekTable},
                                    {2, false, application},
                                    {1, true, QByteArray(10, '\0')}}));
    EXPECT_EQ(rest, audio);
}

// A PICTURE body of 16 MiB or more cannot be counted by its 24-bit length: the cover is left out,
// and the comment and the audio are written as without one.
TEST_F(FLACTagsFile, ACoverTooLargeForItsBlockIsLeftOut)
{
    put("fLaC" + block(0, streamInfo, true) + audio);
    RecordingTags tags = titleA();
    // Bytes of 'x' have no PNG signature, so the cover is labelled JPEG with 42 bytes before the
    // data, and the body comes to exactly the maximum.
    tags.artwork = QByteArray(FLACTags::maximumBlockSize - 42, 'x');
    expectTagged(tags);
    auto [blocks, rest] = parse(contents());
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[2].body.size(), FLACTags::maximumBlockSize);
    EXPECT_EQ(rest, audio);

    put("fLaC" + block(0, streamInfo, true) + audio);
    // One more byte takes the body over the limit. The file was put afresh, so no picture of the
    // first round can remain.
    tags.artwork->append('x');
    expectTagged(tags);
    std::tie(blocks, rest) = parse(contents());
    EXPECT_EQ(blocks, (QList<Block>{{0, false, streamInfo}, {4, true, FLACTags::vorbisComment(tags)}}));
    EXPECT_EQ(rest, audio);
}

TEST_F(FLACTagsFile, ACommentTooLargeForItsBlockRefusesTheFile)
{
    const QByteArray before = "fLaC" + block(0, streamInfo, true) + audio;
    put(before);
    RecordingTags tags = titleA();
    // Each 'c' is one byte in UTF-8, so the value alone fills the limit and its name and the other
    // fields exceed it. Unlike a cover, the comment is not dropped: apply fails and the file keeps
    // its bytes.
    tags.comment = QString(FLACTags::maximumBlockSize, QChar(u'c'));
    auto applied = FLACTags::apply(tags, path());
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error(), TagFailure(TagError::tooLarge));
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Song.flac")});
}

TEST_F(FLACTagsFile, WhatIsNotAUsableFLACFileIsLeftAlone)
{
    // The "ftyp" literal is split because a hex escape takes every hex digit after it, and 'f' is
    // one. The cut body announces 0x22 = 34 bytes but has 10. In the last two cases the blocks are
    // whole, but STREAMINFO is not first or the chain never ends.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"an MP3 file", raw("ID3\x03\x00\x00\x00\x00\x00\x10") + QByteArray(40, '\0')},
        {"an MPEG-4 file", raw("\x00\x00\x00\x18" "ftypM4A ") + QByteArray(16, '\0')},
        {"empty", QByteArray()},
        {"the marker alone", "fLaC"},
        {"a cut header", "fLaC" + raw("\x80\x00")},
        {"a cut body", "fLaC" + raw("\x80\x00\x00\x22") + QByteArray(10, '\x11')},
        {"padding first", "fLaC" + block(1, QByteArray(8, '\0')) + block(0, streamInfo, true) + audio},
        {"no last block", "fLaC" + block(0, streamInfo)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        auto applied = FLACTags::apply(titleA(), path());
        ASSERT_FALSE(applied.has_value());
        EXPECT_EQ(applied.error(), TagFailure(TagError::notFLAC));
        EXPECT_EQ(contents(), c.bytes);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("Song.flac")});
    }
}

} // namespace
