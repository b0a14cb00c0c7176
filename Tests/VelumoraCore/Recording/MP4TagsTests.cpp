/*
 * Builds small MPEG-4 files from boxes in memory, has MP4Tags tag them and compares the bytes with
 * sizes and offsets worked out by hand. Plain tests call the functions on byte arrays; those on
 * the fixture put a file into a temporary folder, tag it by its path, then look at its new bytes
 * and at what else lies in the folder. The number 162 recurs: it is the size of the user data box
 * made from titleA(), and so the distance by which data behind the movie box moves when that box
 * had no user data before.
 */
#include "Support/Bytes.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/MP4Tags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using MP4Tags::box;
using MP4Tags::readUInt32;
using MP4Tags::readUInt64;

// The type of the value picks the overload of write: a quint32 fills four bytes, most significant
// first, and the quint64 below fills eight. Passing a plain int would leave that choice open.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    MP4Tags::write(value, bytes, 0);
    return bytes;
}

QByteArray u64(quint64 value)
{
    QByteArray bytes(8, '\0');
    MP4Tags::write(value, bytes, 0);
    return bytes;
}

// Chunk offset box with 32-bit entries: four zero bytes of version and flags, the entry count,
// then the entries. Two entries give 8 + 4 + 4 + 8 = 24 bytes.
QByteArray stco(const QList<quint32> &entries)
{
    QByteArray payload = QByteArray(4, '\0') + u32(quint32(entries.size()));
    for (quint32 entry : entries)
        payload += u32(entry);
    return box("stco", payload);
}

// The 64-bit form of the same table. Only the entries widen to eight bytes; the count stays at
// four, so the entries begin at the same place as in stco.
QByteArray co64(const QList<quint64> &entries)
{
    QByteArray payload = QByteArray(4, '\0') + u32(quint32(entries.size()));
    for (quint64 entry : entries)
        payload += u64(entry);
    return box("co64", payload);
}

// A movie box of one track whose sample table holds the given chunk-offset box, then `extra`.
QByteArray movie(const QByteArray &chunkOffsets, const QByteArray &extra = {})
{
    // Zeros do for the other payloads, as these tests look only at box headers and chunk offsets.
    // With one stco entry the track box comes to 192 bytes and the whole movie box to 308.
    const QByteArray stbl = box("stbl", box("stsd", QByteArray(8, '\0')) + chunkOffsets);
    const QByteArray trak = box("trak", box("tkhd", QByteArray(84, '\0')) + box("mdia", box("mdhd", QByteArray(24, '\0')) + box("minf", stbl)));
    return box("moov", box("mvhd", QByteArray(100, '\0')) + trak + extra);
}

// The length is given because the payload holds zero bytes, at which a plain C string would end.
// With its header the box takes 28 bytes, so whatever follows it starts at offset 28.
const QByteArray ftyp = box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42isom", 20));
const QByteArray mdat = box("mdat", QByteArray(4000, 'a'));

// The first box of the type anywhere below `bytes`[from, to), found through the containers.
qsizetype find(const QByteArray &bytes, const QByteArray &type, qsizetype from, qsizetype to)
{
    // Containers whose children start right after the 8-byte header. The meta box is not among
    // them, since four bytes of version and flags come before its children.
    static const QList<QByteArray> walked{"moov", "trak", "mdia", "minf", "stbl", "udta"};
    qsizetype at = from;
    while (to - at >= 8) {
        const quint32 size = readUInt32(bytes, at);
        // A size below 8 cannot cover the box's own header, and a size of 0 would leave the
        // position where it is and keep the loop running forever.
        if (size < 8)
            return -1;
        const QByteArray found = bytes.mid(at + 4, 4);
        if (found == type)
            return at;
        // Children are searched before the next sibling, so the hit is the first one in file
        // order. A container without the type is stepped over like a plain box.
        if (walked.contains(found))
            if (qsizetype inner = find(bytes, type, at + 8, at + size); inner >= 0)
                return inner;
        at += size;
    }
    return -1;
}

QList<quint64> entriesOf(const QByteArray &file, const QByteArray &type)
{
    QList<quint64> entries;
    const qsizetype at = find(file, type, 0, file.size());
    if (at < 0)
        return entries;
    // Counted from the start of the box, the header takes 8 bytes and version and flags 4, so the
    // count is at 12 and the entries begin at 16.
    const quint32 count = readUInt32(file, at + 12);
    for (quint32 i = 0; i < count; ++i)
        entries.append(type == "stco" ? readUInt32(file, at + 16 + 4 * i) : readUInt64(file, at + 16 + 8 * i));
    return entries;
}

// Reads the list with the parser under test instead of find, so a rewritten file must also be one
// that MP4Tags itself accepts from start to end.
QList<QByteArray> topLevelTypes(const QByteArray &file)
{
    QList<QByteArray> types;
    auto list = MP4Tags::boxes(file, 0, file.size());
    EXPECT_TRUE(list.has_value());
    if (list)
        for (const MP4Tags::Box &entry : *list)
            types.append(entry.type);
    return types;
}

QList<QByteArray> childTypes(const QByteArray &file, const QByteArray &parent)
{
    QList<QByteArray> types;
    const qsizetype at = find(file, parent, 0, file.size());
    if (at < 0)
        return types;
    // The children of meta start 12 bytes into the box instead of 8, behind its version and flags.
    const qsizetype headerExtra = parent == "meta" ? 4 : 0;
    auto list = MP4Tags::boxes(file, at + 8 + headerExtra, at + readUInt32(file, at));
    if (list)
        for (const MP4Tags::Box &entry : *list)
            types.append(entry.type);
    return types;
}

// Title and date only; the metadata box adds the encoder by itself. The sizes 154 and 162 below
// hold for this one-letter title, and a longer one would add its extra bytes to both.
RecordingTags titleA()
{
    return RecordingTags{.title = QStringLiteral("A"), .date = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7), QTimeZone::utc())};
}

// Gives a test an empty folder of its own and one file name in it; the folder goes away with
// m_dir. The helpers use ASSERT, which returns from the helper alone, so the test body runs on
// after a failure in one of them.
class MP4TagsFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return QDir(m_dir.path()).filePath(QStringLiteral("Song.m4a")); }
    void put(const QByteArray &bytes)
    {
        // Going out of scope closes the file and flushes it, so the call under test finds the full
        // contents on disk.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden entries are listed as well, so a temporary file left behind under a dotted name would
    // show.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    void expectTagged(const RecordingTags &tags)
    {
        auto applied = MP4Tags::apply(tags, path());
        ASSERT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
        EXPECT_EQ(entries(), QStringList{QStringLiteral("Song.m4a")});
    }
    // A refusal must leave no trace: same bytes as before the call and no second file in the
    // folder. Call put() first, as the listing is expected to hold the file.
    void expectFailure(const RecordingTags &tags, TagError expected)
    {
        const QByteArray before = contents();
        auto applied = MP4Tags::apply(tags, path());
        ASSERT_FALSE(applied.has_value());
        EXPECT_EQ(applied.error(), TagFailure(expected)) << TagFailures::describe(applied.error()).toStdString();
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(entries(), QStringList{QStringLiteral("Song.m4a")});
    }

    QTemporaryDir m_dir;
};

TEST(MP4Tags, TheMetadataBoxOfTitleDateAndEncoderHasItsSizes)
{
    const QByteArray meta = MP4Tags::metaBox(titleA());
    // 154 = 12 for the meta header with version and flags, 33 for hdlr and 109 for ilst. The
    // latter is 8 of header plus items of 25 bytes for the title, 44 for the date and 32 for the
    // encoder.
    ASSERT_EQ(meta.size(), 154);
    EXPECT_EQ(readUInt32(meta, 0), 154u);
    EXPECT_EQ(meta.mid(4, 8), raw("meta\x00\x00\x00\x00"));
    EXPECT_EQ(meta.mid(12, 33), raw("\x00\x00\x00\x21hdlr\x00\x00\x00\x00\x00\x00\x00\x00mdirappl\x00\x00\x00\x00\x00\x00\x00\x00\x00"));
    EXPECT_EQ(readUInt32(meta, 45), 109u);
    EXPECT_EQ(meta.mid(49, 4), QByteArray("ilst"));
    // An item is a box around a data box: 8 + 16 + 1 = 25 (0x19) bytes for the title "A", with 17
    // (0x11) for the inner box. The literals are split where the next letter is a hex digit: \x11
    // followed directly by "data" would be read as one longer escape.
    EXPECT_EQ(meta.mid(53, 25), raw("\x00\x00\x00\x19\xA9nam\x00\x00\x00\x11" "data\x00\x00\x00\x01\x00\x00\x00\x00" "A"));
    EXPECT_TRUE(meta.contains(raw("\xA9" "day\x00\x00\x00\x24" "data\x00\x00\x00\x01\x00\x00\x00\x00" "2026-03-07T09:05:07Z")));
    EXPECT_TRUE(meta.endsWith(raw("\xA9too\x00\x00\x00\x18" "data\x00\x00\x00\x01\x00\x00\x00\x00" "Velumora")));
}

TEST(MP4Tags, ItemsFollowTheFieldsInOrderAndTheCoverIsTypedBySignature)
{
    // The cover's data box carries a type code picked from the first bytes of the image: 14 for
    // the PNG signature, 13 for JPEG. The GIF case shows that 13 is also what another signature
    // gets.
    const struct {
        const char *name;
        QByteArray artwork;
        quint32 code;
    } cases[] = {
        {"png", raw("\x89PNG\r\n\x1A\n"), 14},
        {"jpeg", raw("\xFF\xD8\xFF"), 13},
        {"gif", raw("GIF89a"), 13},
    };
    for (const auto &c : cases) {
        RecordingTags tags = titleA();
        tags.artist = QStringLiteral("Гурт");
        // An empty string that is set, unlike the album that titleA() leaves unset: the first
        // gives an item without text, the second gives no item.
        tags.album = QString();
        tags.comment = QStringLiteral("c");
        tags.artwork = c.artwork;
        const QByteArray meta = MP4Tags::metaBox(tags);
        // The search finds the type field, which sits four bytes into the box, after the size.
        const qsizetype ilst = meta.indexOf("ilst") - 4;
        auto items = MP4Tags::boxes(meta, ilst + 8, meta.size());
        ASSERT_TRUE(items.has_value());
        QList<QByteArray> types;
        for (const auto &entry : *items)
            types.append(entry.type);
        EXPECT_EQ(types, (QList<QByteArray>{"\xA9nam", "\xA9" "ART", "\xA9" "alb", "\xA9" "day", "\xA9" "cmt", "\xA9too", "covr"})) << c.name;
        // The text starts at 24: 8 bytes of item header, 8 of data header, 4 of type code and 4 of
        // zeros. For the same reason the empty album below is exactly 24 bytes long.
        EXPECT_EQ(items->at(1).bytes.mid(24), QStringLiteral("Гурт").toUtf8());
        EXPECT_EQ(items->at(2).bytes.size(), 24) << "an empty album still gives its item";
        EXPECT_EQ(items->last().bytes, box("covr", box("data", u32(c.code) + QByteArray(4, '\0') + c.artwork))) << c.name;
    }
}

TEST(MP4Tags, TheDayIsInUTCWhateverTheZoneOfTheDate)
{
    RecordingTags tags = titleA();
    // Kyiv is two hours ahead of UTC in winter, so 01:30 on New Year's Day falls on the evening
    // before, in the previous year.
    tags.date = QDateTime(QDate(2027, 1, 1), QTime(1, 30), QTimeZone("Europe/Kyiv"));
    EXPECT_TRUE(MP4Tags::metaBox(tags).contains("2026-12-31T23:30:00Z"));
}

TEST_F(MP4TagsFile, AMovieBoxLastWithoutUserDataGrowsByTheNewUserDataAlone)
{
    // The movie box starts at 28 + 4008 = 4036. Both offsets point before it, so its growth does
    // not move their data and they must stay as they are.
    const QByteArray moov = movie(stco({32, 1000}));
    put(ftyp + mdat + moov);
    expectTagged(titleA());
    const QByteArray after = contents();
    ASSERT_EQ(after.size(), ftyp.size() + mdat.size() + moov.size() + 162);
    EXPECT_EQ(after.left(ftyp.size() + mdat.size()), ftyp + mdat);
    EXPECT_EQ(readUInt32(after, ftyp.size() + mdat.size()), quint32(moov.size() + 162));
    // Behind the size and type the old contents are kept byte for byte; the new user data is
    // appended after them.
    EXPECT_EQ(after.mid(ftyp.size() + mdat.size() + 8, moov.size() - 8), moov.mid(8));
    EXPECT_EQ(after.right(162), box("udta", MP4Tags::metaBox(titleA())));
    EXPECT_EQ(entriesOf(after, "stco"), (QList<quint64>{32, 1000}));
}

TEST_F(MP4TagsFile, ChunkOffsetsIntoMediaDataAfterTheMovieBoxMoveWithIt)
{
    const struct {
        const char *name;
        QByteArray offsets;
        QByteArray type;
    } cases[] = {
        {"stco", stco({0, 31, 500, 600, 4000}), "stco"},
        {"co64", co64({0, 31, 500, 600, 4000}), "co64"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray moov = movie(c.offsets);
        // The threshold is the movie box's offset: entries before it stay, the rest move.
        const quint64 threshold = quint64(ftyp.size());
        put(ftyp + moov + mdat);
        expectTagged(titleA());
        const QByteArray after = contents();
        ASSERT_EQ(after.size(), ftyp.size() + moov.size() + 162 + mdat.size());
        EXPECT_EQ(after.right(mdat.size()), mdat);
        QList<quint64> expected;
        // The movie box starts at 28, so 0 stays while 31 becomes 193 and 4000 becomes 4162. The
        // comparison is by offset alone: an entry need not point into mdat to be moved.
        for (quint64 entry : QList<quint64>{0, 31, 500, 600, 4000})
            expected.append(entry >= threshold ? entry + 162 : entry);
        EXPECT_EQ(entriesOf(after, c.type), expected);
        // The track's boxes keep their sizes.
        EXPECT_EQ(readUInt32(after, find(after, "trak", 0, after.size())), readUInt32(moov, find(moov, "trak", 0, moov.size())));
    }
}

TEST_F(MP4TagsFile, AMovieBoxInTheMiddleIsRewrittenAndWhatFollowsStays)
{
    const QByteArray moov = movie(stco({32}));
    // The box behind the movie box does move in the file, but the only chunk offset, 32, points
    // into mdat in front of it and so keeps its value.
    const QByteArray free = box("free", QByteArray(20, 'f'));
    put(ftyp + mdat + moov + free);
    expectTagged(titleA());
    const QByteArray after = contents();
    EXPECT_EQ(topLevelTypes(after), (QList<QByteArray>{"ftyp", "mdat", "moov", "free"}));
    EXPECT_TRUE(after.endsWith(free));
    EXPECT_EQ(entriesOf(after, "stco"), QList<quint64>{32});
}

TEST_F(MP4TagsFile, TaggingTwiceKeepsOneMetadataBoxAndTheOtherUserData)
{
    // The old meta box stands between two others, so the test shows both that it is taken out from
    // the middle and that its neighbours survive.
    const QByteArray udta = box("udta", box("name", "x") + box("meta", QByteArray(4, '\0')) + box("cprt", "y"));
    put(ftyp + mdat + movie(stco({32}), udta));
    RecordingTags first = titleA();
    first.artist = QStringLiteral("First");
    expectTagged(first);
    RecordingTags second = titleA();
    second.title = QStringLiteral("Second");
    expectTagged(second);
    const QByteArray after = contents();
    // The new meta box goes to the end of the user data, which is why cprt now comes before it.
    EXPECT_EQ(childTypes(after, "udta"), (QList<QByteArray>{"name", "cprt", "meta"}));
    EXPECT_EQ(after.count("ilst"), 1);
    EXPECT_FALSE(after.contains("First"));
    EXPECT_TRUE(after.contains("Second"));
}

TEST_F(MP4TagsFile, OnlyTheFirstUserDataOfTheMovieBoxChanges)
{
    // Three places where a meta box must not be touched: directly in the movie box, in its second
    // user data box, and in a user data box at the top level. Only the empty first one in the
    // movie box receives the tags.
    const QByteArray looseMeta = box("meta", QByteArray(4, '\0') + box("hdlr", QByteArray(25, 'h')));
    const QByteArray secondUdta = box("udta", box("meta", QByteArray(4, '\0')));
    const QByteArray topUdta = box("udta", box("meta", QByteArray(4, 't')));
    put(ftyp + mdat + movie(stco({32}), looseMeta + box("udta", {}) + secondUdta) + topUdta);
    expectTagged(titleA());
    const QByteArray after = contents();
    EXPECT_TRUE(after.contains(looseMeta));
    EXPECT_TRUE(after.contains(secondUdta));
    EXPECT_TRUE(after.endsWith(topUdta));
    EXPECT_EQ(after.count("ilst"), 1);
}

TEST_F(MP4TagsFile, WhatIsNotAUsableMPEG4FileIsLeftAlone)
{
    // The sizes are what is wrong in most of these. A size of 1 announces a 64-bit size after the
    // type; it is refused on the movie box and its children even where, as with 24 and 16 here, it
    // matches the bytes present. In the MP3 case the letters "ID3" are read as part of a size far
    // beyond the end.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"an MP3 file", raw("ID3\x03\x00\x00\x00\x00\x00\x10") + QByteArray(40, '\0')},
        {"no movie box", ftyp + mdat},
        {"a box below 8 bytes", ftyp + raw("\x00\x00\x00\x04moov")},
        {"a box beyond the end", ftyp + u32(5000) + "moov" + QByteArray(100, '\0')},
        {"a short 64-bit header", ftyp + u32(1) + "moov"},
        {"a movie box with a 64-bit size", ftyp + u32(1) + "moov" + u64(24) + QByteArray(8, '\0')},
        {"a child with a 64-bit size", ftyp + box("moov", u32(1) + "trak" + u64(16))},
        {"a child beyond the movie box", ftyp + box("moov", u32(64) + "trak" + QByteArray(8, '\0'))},
        {"a broken sample table", ftyp + box("moov", box("trak", u32(3) + "mdia")) + mdat},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        expectFailure(titleA(), TagError::notMP4);
    }
}

TEST_F(MP4TagsFile, AMovieBoxRunningToTheEndIsTaggedAndGetsItsSize)
{
    QByteArray moov = movie(stco({32}));
    // A size of 0 means that the box runs to the end of the file. With user data appended it has
    // to get a real size. The cast picks the four-byte overload.
    MP4Tags::write(quint32(0), moov, 0);
    put(ftyp + mdat + moov);
    expectTagged(titleA());
    const QByteArray after = contents();
    EXPECT_EQ(readUInt32(after, ftyp.size() + mdat.size()), quint32(moov.size() + 162));
}

// Chunk offsets past 32 bits cannot be written into `stco`, nor a co64 past 63 bits: the file is
// refused and stays as it was rather than pointing the player into the wrong bytes.
TEST_F(MP4TagsFile, ChunkOffsetsThatWouldLeaveTheirWidthRefuseTheFile)
{
    const struct {
        const char *name;
        QByteArray offsets;
    } cases[] = {
        {"stco", stco({100, 0xFFFFFFA0u})},
        {"co64", co64({100, quint64(std::numeric_limits<qint64>::max()) - 10})},
    };
    // The entry 100 could move in both cases; the second entry is the one that cannot. 0xFFFFFFA0
    // is 95 below the 32-bit limit and the other 10 below the signed 64-bit one, both less than
    // the 162 to be added.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(ftyp + movie(c.offsets) + mdat);
        expectFailure(titleA(), TagError::tooLarge);
    }
    // Just below the edge still moves.
    put(ftyp + movie(stco({100, 0xFFFFFFFFu - 162})) + mdat);
    expectTagged(titleA());
    // 100 + 162 = 262, and the second entry lands exactly on the largest 32-bit value, which is
    // still allowed.
    EXPECT_EQ(entriesOf(contents(), "stco"), (QList<quint64>{262, 0xFFFFFFFFu}));
}

TEST(MP4Tags, ShrinkingTheMovieBoxMovesOffsetsBackAndNeverBelowZero)
{
    QByteArray moov = movie(stco({40, 500}));
    // The range starts at 8 to skip the movie box's own header. The last two arguments are the
    // threshold and the distance: an entry equal to the threshold moves too, so 40 becomes 0 and
    // 500 becomes 460.
    ASSERT_TRUE(MP4Tags::shiftChunkOffsets(moov, 8, moov.size(), 40, -40).has_value());
    EXPECT_EQ(entriesOf(moov, "stco"), (QList<quint64>{0, 460}));
    QByteArray wrapping = movie(stco({30, 500}));
    const QByteArray before = wrapping;
    // With a threshold of 0 the entry 30 would have to become -10. The whole shift is refused and
    // the array is left unchanged, although 500 alone could have moved.
    auto shifted = MP4Tags::shiftChunkOffsets(wrapping, 8, wrapping.size(), 0, -40);
    ASSERT_FALSE(shifted.has_value());
    EXPECT_EQ(shifted.error(), TagError::tooLarge);
    EXPECT_EQ(wrapping, before);
}

TEST(MP4Tags, ACoverThatWouldTakeTheMovieBoxPastItsSizeFieldIsLeftOut)
{
    RecordingTags tags = titleA();
    tags.artwork = QByteArray(1000, 'x');
    const QByteArray moov = movie(stco({32}));
    // The movie box with its new user data, plus the cover item: 8 bytes of item header, 16 of
    // data header and 1000 of image. The limit is passed in, so the test needs no box of several
    // gigabytes.
    const quint64 withCover = moov.size() + 162 + 8 + 16 + 1000;
    auto fits = MP4Tags::tagged(moov, tags, std::nullopt, withCover);
    ASSERT_TRUE(fits.has_value());
    EXPECT_TRUE(fits->contains("covr"));
    // One byte less and the cover is dropped while the text tags are still written: losing the
    // picture is preferred to refusing the file.
    auto without = MP4Tags::tagged(moov, tags, std::nullopt, withCover - 1);
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->contains("covr"));
    EXPECT_EQ(quint64(without->size()), moov.size() + 162);
    // One byte too few even without the cover. Nothing else is dropped to make room, so the call
    // fails.
    auto none = MP4Tags::tagged(moov, tags, std::nullopt, moov.size() + 161);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), TagError::tooLarge);
}

TEST_F(MP4TagsFile, AMissingFileFailsWithTheSystemsError)
{
    auto applied = MP4Tags::apply(titleA(), path());
    ASSERT_FALSE(applied.has_value());
    ASSERT_TRUE(std::holds_alternative<TagFileError>(applied.error()));
    EXPECT_EQ(std::get<TagFileError>(applied.error()).path, path());
    // A failed call must not create the file it was asked to tag.
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace

namespace {

TEST_F(MP4TagsFile, TheRewrittenFileKeepsItsPermissionsAndALinkStaysALink)
{
    put(ftyp + mdat + movie(stco({32})));
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), permissions));
    const QString link = QDir(m_dir.path()).filePath(QStringLiteral("Link.m4a"));
    ASSERT_TRUE(QFile::link(path(), link));

    // Tagging goes through the link. The file it points to must be rewritten; replacing the link
    // itself would leave the recording untagged and a second copy beside it.
    auto applied = MP4Tags::apply(titleA(), link);
    ASSERT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Qt also reports what the current user may do, in separate User flags that were not part of
    // the set given above, so they are masked out before comparing.
    EXPECT_EQ(QFileInfo(path()).permissions() & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), permissions);
    EXPECT_TRUE(contents().contains("ilst"));
    // The recording and its link, with no temporary file left over.
    EXPECT_EQ(entries().size(), 2);
}

} // namespace
