/*
 * Checks how an ID3 tag is measured, how its text frames are read and how a stream title is joined
 * from them. The tests build on one another: a length comes from the header bytes, a hash of frame
 * id to text from the whole tag, and one string from such a hash. TransportStreamWriter supplies
 * the regular tags, while the helpers here lay down bytes by hand for version 2 and 3 layouts,
 * extended headers and sizes that disagree with the data. Rows share no state, so one can be added
 * or removed alone.
 */
#include "Support/QtPrinters.h"
#include "Support/TransportStreamWriter.h"
#include "VelumoraCore/Stream/ID3.h"

#include <gtest/gtest.h>

namespace {

using W = TransportStreamWriter;
using Frames = QHash<QString, QString>;

// The size bytes go in as given, neither encoded nor checked, so a row can set their high bits or
// pass just three of them and get a header of nine bytes.
QByteArray header(int version, quint8 flags, QByteArray size)
{
    return QByteArray("ID3") + char(version) + char(0) + char(flags) + size;
}

TEST(ID3TagLength, MeasuresHeaderBodyAndFooter)
{
    struct Case {
        const char *name;
        QByteArray data;
        std::optional<qint64> expected;
    };
    // The size holds seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257, plus 10 for the header
    // makes 267, and the footer flag 0x10 adds another 10 for 277. With the high bits set, 80 80
    // 82 81 still gives 267. The rows hold no body bytes, so the length must come from the header
    // alone, whatever data follows it.
    const Case cases[] = {
        {"footer flag", header(4, 0x10, QByteArray("\x00\x00\x02\x01", 4)), 277},
        {"no footer", header(4, 0x00, QByteArray("\x00\x00\x02\x01", 4)), 267},
        {"high bits ignored", header(3, 0x00, QByteArray("\x80\x80\x82\x81", 4)), 267},
        {"largest", header(4, 0x00, QByteArray("\x7F\x7F\x7F\x7F", 4)), 10 + 0x0FFFFFFF},
        {"empty body", header(4, 0x00, QByteArray(4, '\0')), 10},
        {"nine bytes", header(4, 0x00, QByteArray(3, '\0')), std::nullopt},
        {"not a tag", QByteArray("ID2\x04\x00\x00\x00\x00\x00\x00", 10), std::nullopt},
        {"lower case", QByteArray("id3\x04\x00\x00\x00\x00\x00\x00", 10), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ID3::tagLength(c.data), c.expected) << c.name;
}

struct FramesCase {
    const char *name;
    QByteArray tag;
    // The complete hash: a frame that should have been skipped fails the row just as a missing one
    // does.
    Frames expected;
};

class TextFrames : public testing::TestWithParam<FramesCase> {};

TEST_P(TextFrames, AreRead)
{
    // Bytes that are no tag and a tag without frames both give an empty hash, so this result does
    // not tell them apart.
    EXPECT_EQ(ID3::textFrames(GetParam().tag), GetParam().expected) << GetParam().name;
}

// Frame layout of version 3: four id bytes, the body size as a plain 32-bit number, two zero flag
// bytes, then the body. The size leaves out these ten header bytes, and id must point to at least
// four characters.
QByteArray frame3(const char *id, const QByteArray &body)
{
    return QByteArray(id, 4) + W::bigEndian32(quint32(body.size())) + QByteArray(2, '\0') + body;
}

// The tag size is syncsafe in version 3 too; only the frame sizes are plain. An extended header
// has to be part of frames, since the tag size covers it.
QByteArray tag3(const QByteArray &frames, quint8 flags = 0)
{
    return header(3, flags, W::syncsafe(quint32(frames.size()))) + frames;
}

// A text of 199 letters plus its encoding byte is 200 bytes, where the two size forms differ:
// plain 00 00 00 C8, syncsafe 00 00 01 48, which read as plain would be 328. The extended header
// size leaves out its own four bytes in version 3 (6 means 10 in total) but includes them in
// version 4 (6 means 6). In the overrun row the frame needs 10 + 6 = 16 bytes of a 15-byte tag, so
// it is dropped whole; a tag size beyond the data is merely cut.
INSTANTIATE_TEST_SUITE_P(Table, TextFrames, testing::Values(
    FramesCase{"title and artist, version 4",
               W::id3Tag({{"TIT2", W::textBody("Song")}, {"TPE1", W::textBody("Band")}}),
               {{"TIT2", "Song"}, {"TPE1", "Band"}}},
    FramesCase{"encodings",
               W::id3Tag({{"TIT1", W::textBody(QString::fromUtf8("Café"), 0)},
                          {"TIT2", W::textBody(QString::fromUtf8("Пісня ♪"), 1)},
                          {"TIT3", W::textBody(QString::fromUtf8("Ωmega"), 2)},
                          {"TPE1", W::textBody(QString::fromUtf8("Гурт"), 3)},
                          {"TPE2", QByteArray("\x09\xE9t\xE9", 4)}}),
               {{"TIT1", QString::fromUtf8("Café")}, {"TIT2", QString::fromUtf8("Пісня ♪")},
                {"TIT3", QString::fromUtf8("Ωmega")}, {"TPE1", QString::fromUtf8("Гурт")},
                {"TPE2", QString::fromUtf8("été")}}},
    FramesCase{"UTF-16 with a big-endian byte-order mark",
               W::id3Tag({{"TIT2", QByteArray("\x01\xFE\xFF\x00S\x00o", 7)}}), {{"TIT2", "So"}}},
    FramesCase{"UTF-16 cut in a code unit gives the empty text",
               W::id3Tag({{"TIT2", QByteArray("\x01\xFF\xFES\x00o", 6)}}), {{"TIT2", ""}}},
    FramesCase{"invalid UTF-8 is replaced",
               W::id3Tag({{"TIT2", QByteArray("\x03" "a\xFF" "b", 4)}}), {{"TIT2", QString::fromUtf8("a\uFFFDb")}}},
    FramesCase{"trimmed of blanks, line breaks and NULs",
               W::id3Tag({{"TIT2", W::textBody(QStringLiteral(" \n Song\t\r"), 3) + QByteArray(3, '\0')}}),
               {{"TIT2", "Song"}}},
    FramesCase{"an empty body",
               W::id3Tag({{"TIT2", QByteArray("\x03", 1)}}), {{"TIT2", ""}}},
    FramesCase{"user text under its description",
               W::id3Tag({{"TXXX", W::textBody(QStringLiteral("desc")) + '\0' + "value" + '\0'},
                          {"TXXX", W::textBody(QStringLiteral(" spaced ")) + '\0' + " v "}}),
               {{"desc", "value"}, {" spaced ", "v"}}},
    FramesCase{"user text without a NUL adds nothing",
               W::id3Tag({{"TXXX", W::textBody(QStringLiteral("lonely"))}}), {}},
    FramesCase{"a later frame replaces an earlier one",
               W::id3Tag({{"TIT2", W::textBody("One")}, {"TIT2", W::textBody("Two")}}), {{"TIT2", "Two"}}},
    FramesCase{"other frames are skipped",
               W::id3Tag({{"PRIV", QByteArray("com.apple.streaming\0data", 24)}, {"APIC", QByteArray(300, 'p')},
                          {"TIT2", W::textBody("After")}}),
               {{"TIT2", "After"}}},
    FramesCase{"padding ends the frames",
               W::id3Tag({{"TIT2", W::textBody("Song")}}, 4, 64), {{"TIT2", "Song"}}},
    FramesCase{"an id with a lower-case letter stops",
               W::id3Tag({{"TIT2", W::textBody("Song")}, {"Tit3", W::textBody("x")}, {"TPE1", W::textBody("y")}}),
               {{"TIT2", "Song"}}},
    FramesCase{"a zero size stops",
               W::id3Tag({{"TIT2", W::textBody("Song")}, {"TPE1", QByteArray()}, {"TALB", W::textBody("y")}}),
               {{"TIT2", "Song"}}},
    FramesCase{"version 3 sizes are plain big-endian numbers",
               tag3(frame3("TIT2", W::textBody(QString(199, u'x'))) + frame3("TPE1", W::textBody("Band"))),
               {{"TIT2", QString(199, u'x')}, {"TPE1", "Band"}}},
    FramesCase{"version 4 sizes are syncsafe",
               W::id3Tag({{"TIT2", W::textBody(QString(199, u'y'))}, {"TPE1", W::textBody("Band")}}),
               {{"TIT2", QString(199, u'y')}, {"TPE1", "Band"}}},
    FramesCase{"version 2 is read with the version 3 layout",
               header(2, 0, W::syncsafe(14)) + frame3("TIT2", W::textBody("Two")), {{"TIT2", "Two"}}},
    FramesCase{"extended header of version 3",
               tag3(W::bigEndian32(6) + QByteArray(6, '\x01') + frame3("TIT2", W::textBody("Ext3")), 0x40),
               {{"TIT2", "Ext3"}}},
    FramesCase{"extended header of version 4",
               header(4, 0x40, W::syncsafe(6 + 15)) + W::syncsafe(6) + QByteArray("\x01\x00", 2)
                   + QByteArray("TIT2") + W::syncsafe(5) + QByteArray(2, '\0') + W::textBody("Ext4"),
               {{"TIT2", "Ext4"}}},
    FramesCase{"an extended header larger than the tag",
               header(4, 0x40, W::syncsafe(20)) + W::syncsafe(0x0FFFFFFF) + QByteArray(16, 'x'), {}},
    FramesCase{"a frame that runs past the tag stops",
               header(4, 0, W::syncsafe(15)) + QByteArray("TIT2") + W::syncsafe(6) + QByteArray(2, '\0') + W::textBody("Song"), {}},
    FramesCase{"a size larger than the data is cut to the data",
               header(4, 0, W::syncsafe(5000)) + QByteArray("TIT2") + W::syncsafe(4) + QByteArray(2, '\0') + W::textBody("Cut"),
               {{"TIT2", "Cut"}}},
    FramesCase{"not a tag", QByteArray("XYZ\x04\x00\x00\x00\x00\x00\x20TIT2", 14), {}},
    FramesCase{"header only", header(4, 0, W::syncsafe(0)), {}}));

TEST(ID3StreamTitle, JoinsArtistAndTitle)
{
    struct Case {
        Frames frames;
        std::optional<QString> expected;
    };
    // The artist goes first, and the separator appears only when both texts are non-empty. Empty
    // text counts as missing, which matters because textFrames stores "" for a frame with an empty
    // body; without that rule such a tag would give " - ".
    const Case cases[] = {
        {{{"TIT2", "Song"}, {"TPE1", "Band"}}, QStringLiteral("Band - Song")},
        {{{"TIT2", "Song"}, {"TPE1", ""}}, QStringLiteral("Song")},
        {{{"TPE1", "Band"}}, QStringLiteral("Band")},
        {{{"TIT2", ""}, {"TPE1", ""}}, std::nullopt},
        {{{"TXXX", "x"}, {"desc", "value"}, {"TALB", "Album"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ID3::streamTitle(c.frames), c.expected);
}

} // namespace
