/*
 * Checks the two steps that take titles out of a radio stream. ICYDemuxer separates audio from the
 * metadata blocks placed between runs of metaInterval audio bytes, and ICYMetadata turns a block
 * into text and then into fields. The demuxer tests run one table whole, joined and byte by byte,
 * then a long random stream whose audio and blocks are recorded while it is built. block() writes
 * a block as it stands in the stream, and padded() gives the same block as the demuxer should
 * return it.
 */
#include "Support/Bytes.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Stream/ICYDemuxer.h"
#include "VelumoraCore/Stream/ICYMetadata.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <iconv.h>

#include <string>
#include <vector>

// Stands outside the unnamed namespace because gtest finds it by argument-dependent lookup, in the
// namespace of the printed type. At most 40 bytes are shown, as a block can hold 4080.
void PrintTo(const ICYDemuxer::Piece &piece, std::ostream *out)
{
    *out << (piece.kind == ICYDemuxer::Piece::Kind::audio ? "audio(" : "metadata(") << piece.bytes.size() << " bytes: "
         << piece.bytes.left(40).toStdString() << ")";
}

namespace {

using Piece = ICYDemuxer::Piece;

// A metadata block: length byte and text padded with zeros to a multiple of 16.
QByteArray block(const QByteArray &text)
{
    // Rounds up to units of 16: 16 characters give 1, 17 give 2, and an empty text gives 0 and a
    // lone length byte. The length must fit in one byte, so the text may have at most 255 * 16 =
    // 4080 bytes.
    const qsizetype length = (text.size() + 15) / 16;
    QByteArray bytes(1, char(length));
    bytes += text;
    bytes += QByteArray(length * 16 - text.size(), '\0');
    return bytes;
}

// The demuxer keeps the zero padding in a metadata piece, so expected pieces need it too.
QByteArray padded(const QByteArray &text)
{
    return block(text).mid(1);
}

// The pieces are those of a single call with the whole stream; smaller reads cut the audio
// differently.
struct DemuxCase {
    const char *name;
    qint64 interval;
    QByteArray stream;
    QList<Piece> pieces; // whole
};

// gtest prints a parameter with this operator, so a failure shows the name and not the raw bytes.
std::ostream &operator<<(std::ostream &out, const DemuxCase &c)
{
    return out << c.name;
}

const std::vector<DemuxCase> &demuxCases()
{
    static const QByteArray sixteen = "0123456789ABCDEF";
    // The stream opens with audio, and after each full interval comes a length byte in units of
    // 16. A length of 0 makes no piece, and the audio on both sides comes out as one. In the
    // unfinished case 2 announces 32 bytes and 9 arrive, so nothing is given out. The largest
    // length, 0xff, must be read as unsigned 255; as a signed char it would be -1.
    static const std::vector<DemuxCase> cases = {
        {"AudioBlockAudio", 4, "abcd" + QByteArray(1, '\1') + sixteen + "efg", {Piece::audio("abcd"), Piece::metadata(sixteen), Piece::audio("efg")}},
        {"EmptyBlockJoinsAudio", 4, "abcd" + QByteArray(1, '\0') + "efgh" + QByteArray(1, '\0') + "ij", {Piece::audio("abcdefghij")}},
        {"BlockFirstWithIntervalOne", 1, "a" + QByteArray(1, '\1') + sixteen + "b", {Piece::audio("a"), Piece::metadata(sixteen), Piece::audio("b")}},
        {"TwoBlocks", 2, "ab" + block("StreamTitle='A';") + "cd" + block("StreamTitle='B';") + "e",
         {Piece::audio("ab"), Piece::metadata(padded("StreamTitle='A';")), Piece::audio("cd"), Piece::metadata(padded("StreamTitle='B';")), Piece::audio("e")}},
        {"BlockRightAfterBlock", 2, "ab" + block("x") + "cd" + block("y"), {Piece::audio("ab"), Piece::metadata(padded("x")), Piece::audio("cd"), Piece::metadata(padded("y"))}},
        {"UnfinishedBlockHeldBack", 3, "abc" + QByteArray(1, '\2') + "only some", {Piece::audio("abc")}},
        {"OnlyAudio", 100, "short", {Piece::audio("short")}},
        {"LargestBlock", 1, "a" + QByteArray(1, '\xff') + QByteArray(4080, 'm') + "b", {Piece::audio("a"), Piece::metadata(QByteArray(4080, 'm')), Piece::audio("b")}},
        {"Nothing", 8, "", {}},
    };
    return cases;
}

// Joins the audio so that results can be compared however the reads cut it.
QByteArray audioOf(const QList<Piece> &pieces)
{
    QByteArray audio;
    for (const Piece &piece : pieces)
        if (piece.kind == Piece::Kind::audio)
            audio += piece.bytes;
    return audio;
}

// Blocks stay separate, since each must come out whole whatever the reads were.
QList<QByteArray> blocksOf(const QList<Piece> &pieces)
{
    QList<QByteArray> blocks;
    for (const Piece &piece : pieces)
        if (piece.kind == Piece::Kind::metadata)
            blocks.append(piece.bytes);
    return blocks;
}

class ICYDemuxerTable : public testing::TestWithParam<DemuxCase> {};

TEST_P(ICYDemuxerTable, Whole)
{
    const DemuxCase &c = GetParam();
    ICYDemuxer demuxer(c.interval);
    EXPECT_EQ(demuxer.pieces(c.stream), c.pieces);
}

// feed() gives the joined audio and a list of blocks, so where a block stood in the audio is no
// longer visible.
TEST_P(ICYDemuxerTable, FeedJoinsTheAudio)
{
    const DemuxCase &c = GetParam();
    ICYDemuxer demuxer(c.interval);
    const ICYDemuxer::Split split = demuxer.feed(c.stream);
    EXPECT_EQ(split.audio, audioOf(c.pieces));
    EXPECT_EQ(split.metadata, blocksOf(c.pieces));
}

// One byte per call: the same audio and blocks; no piece is empty, and a block comes out of the
// call that brought its last byte.
TEST_P(ICYDemuxerTable, OneByteAtATime)
{
    const DemuxCase &c = GetParam();
    ICYDemuxer demuxer(c.interval);
    QList<Piece> all;
    for (char byte : c.stream) {
        const QList<Piece> pieces = demuxer.pieces(QByteArrayView(&byte, 1));
        // One byte is either audio, the end of a block, or part of a length or an unfinished
        // block, so it can yield one piece at most.
        ASSERT_LE(pieces.size(), 1);
        for (const Piece &piece : pieces) {
            EXPECT_FALSE(piece.bytes.isEmpty());
            if (piece.kind == Piece::Kind::audio) {
                EXPECT_EQ(piece.bytes.size(), 1);
            }
        }
        all += pieces;
    }
    EXPECT_EQ(audioOf(all), audioOf(c.pieces));
    EXPECT_EQ(blocksOf(all), blocksOf(c.pieces));
}

// gtest allows letters, digits and underscores in these names and needs them unique, hence case
// names without blanks.
INSTANTIATE_TEST_SUITE_P(Table, ICYDemuxerTable, testing::ValuesIn(demuxCases()),
                         [](const testing::TestParamInfo<DemuxCase> &info) { return std::string(info.param.name); });

// A long stream with blocks of every size, read in random pieces as a socket delivers them.
TEST(ICYDemuxer, RandomReadsKeepAudioAndBlocksApart)
{
    // A fixed seed makes a failure repeatable.
    QRandomGenerator random(12345);
    for (const qint64 interval : {1, 7, 16000}) {
        QByteArray stream;
        QByteArray audio;
        QList<QByteArray> blocks;
        for (int n = 0; n < 300; ++n) {
            QByteArray chunk(interval, '\0');
            for (char &b : chunk)
                b = char(random.bounded(256));
            stream += chunk;
            audio += chunk;
            // About a quarter of the blocks are empty. The upper bound is exclusive, so the others
            // have lengths from 1 to 255.
            const int length = random.bounded(4) == 0 ? 0 : random.bounded(1, 256);
            stream += char(length);
            if (length > 0) {
                QByteArray text(16 * length, '\0');
                for (char &b : text)
                    b = char(random.bounded(256));
                stream += text;
                blocks.append(text);
            }
        }
        ICYDemuxer demuxer(interval);
        QList<Piece> pieces;
        for (qsizetype p = 0; p < stream.size();) {
            // The size is at least 1, so the loop ends, and at most what is left. Reads of up to
            // 69999 bytes can span several blocks even at interval 16000.
            const qsizetype size = std::min<qsizetype>(random.bounded(1, 70000), stream.size() - p);
            const QList<Piece> read = demuxer.pieces(QByteArrayView(stream).sliced(p, size));
            // Checked within one read: audio around an empty block must be joined there. Across
            // two reads, audio may well follow audio.
            for (qsizetype i = 1; i < read.size(); ++i)
                EXPECT_FALSE(read[i].kind == Piece::Kind::audio && read[i - 1].kind == Piece::Kind::audio) << "audio pieces alternate with blocks";
            pieces += read;
            p += size;
        }
        EXPECT_EQ(audioOf(pieces), audio) << "interval " << interval;
        EXPECT_EQ(blocksOf(pieces), blocks) << "interval " << interval;
    }
}

TEST(ICYDemuxer, IntervalIsKept)
{
    EXPECT_EQ(ICYDemuxer(16000).metaInterval(), 16000);
}

// --- Block text ---

QString decoded(const QByteArray &bytes)
{
    return ICYMetadata::decode(bytes);
}

struct DecodeCase {
    const char *name;
    QByteArray bytes;
    QString text;
};

std::ostream &operator<<(std::ostream &out, const DecodeCase &c)
{
    return out << c.name;
}

class ICYMetadataDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(ICYMetadataDecode, ChoosesTheEncoding)
{
    EXPECT_EQ(decoded(GetParam().bytes), GetParam().text);
}

// The text is cut at the first zero byte, then tried as strict UTF-8: broken or overlong sequences
// rule it out. Next comes Windows-1251, if the block has at least three bytes that are Cyrillic
// letters there; two, as in Schöön, are not enough. Ukrainian letters outside the main range count
// as well. Latin-1 takes the rest, including a block with the unassigned byte 0x98.
INSTANTIATE_TEST_SUITE_P(Table, ICYMetadataDecode, testing::Values(
    DecodeCase{"Ascii", "StreamTitle='A - B';", QStringLiteral("StreamTitle='A - B';")},
    DecodeCase{"ZeroPaddingCut", raw("abc\0\0\0"), QStringLiteral("abc")},
    DecodeCase{"TextAfterZeroCut", raw("abc\0def"), QStringLiteral("abc")},
    DecodeCase{"AllZero", QByteArray(32, '\0'), QString()},
    DecodeCase{"Utf8Cyrillic", "Океан Ельзи - Обійми", QStringLiteral("Океан Ельзи - Обійми")},
    // "Океан Ельзи – Обійми" in Windows-1251, with its en dash.
    DecodeCase{"Windows1251Ukrainian", raw("\xce\xea\xe5\xe0\xed \xc5\xeb\xfc\xe7\xe8 \x96 \xce\xe1\xb3\xe9\xec\xe8"), QStringLiteral("Океан Ельзи – Обійми")},
    DecodeCase{"Windows1251UkrainianLettersCount", raw("\xaf\xb2\xaa x"), QStringLiteral("ЇІЄ x")},
    DecodeCase{"Windows1251GheWithUpturn", raw("\xa5\xe0\xe4\xe6\xe5\xf2 \xb4"), QStringLiteral("Ґаджет ґ")},
    DecodeCase{"Latin1Accents", raw("Caf\xe9 del Mar - Bj\xf6rk"), QStringLiteral("Café del Mar - Björk")},
    DecodeCase{"TwoCyrillicRangeBytesAreLatin1", raw("Sch\xf6\xf6n"), QStringLiteral("Schöön")},
    DecodeCase{"ThreeCyrillicRangeBytesAre1251", raw("x\xf6\xf6\xf6"), QStringLiteral("xццц")},
    DecodeCase{"UnassignedByteFallsToLatin1", raw("\xe0\xe1\xe2\x98"), QStringLiteral("àáâ\u0098")},
    DecodeCase{"BrokenUtf8IsNotUtf8", raw("\xd0\xbe\xd0"), QStringLiteral("Ð¾Ð")},
    DecodeCase{"OverlongUtf8IsNotUtf8", raw("\xc0\xaf"), QStringLiteral("À¯")}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// Our Windows-1251 table against the C library's.
TEST(ICYMetadataDecode, Windows1251MatchesTheSystemConverter)
{
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == iconv_t(-1))
        GTEST_SKIP() << "the C library has no CP1251 converter";
    for (int b = 0x80; b <= 0xFF; ++b) {
        // This byte has no character in Windows-1251 and would send the whole block to Latin-1.
        if (b == 0x98)
            continue;
        // Three Cyrillic letters first, so that the block is read as Windows-1251.
        QByteArray input = raw("\xc0\xc1\xc2");
        input += char(b);
        // Room enough: four characters of at most three UTF-8 bytes each need 12.
        QByteArray output(16, '\0');
        char *in = input.data();
        size_t inLeft = size_t(input.size());
        char *out = output.data();
        size_t outLeft = size_t(output.size());
        ASSERT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), size_t(-1)) << b;
        // iconv lowers outLeft by what it wrote: with 8 of 16 bytes left, the first 8 are the
        // text.
        output.truncate(output.size() - qsizetype(outLeft));
        EXPECT_EQ(decoded(input), QString::fromUtf8(output)) << "byte " << b;
    }
    iconv_close(converter);
}

// block holds what follows the length byte, with or without the zero padding.
struct FieldsCase {
    const char *name;
    QByteArray block;
    QHash<QString, QString> fields;
};

std::ostream &operator<<(std::ostream &out, const FieldsCase &c)
{
    return out << c.name;
}

class ICYMetadataFields : public testing::TestWithParam<FieldsCase> {};

TEST_P(ICYMetadataFields, SplitsTheBlock)
{
    EXPECT_EQ(ICYMetadata::fields(GetParam().block), GetParam().fields);
}

using Map = QHash<QString, QString>;

// A quote and semicolon end a value if just blanks or another field follow; otherwise they belong
// to it. In Rock';n'Roll the n starts no field, so the title goes on, and a name starting with a
// digit does not count as a field either. A missing last quote or semicolon is tolerated, and one
// trailing quote is removed, not two. Keys are trimmed and keep their letter case, values stay
// untrimmed, an empty key is skipped and a repeated key keeps its last value. Decoding comes
// first, as the Cyrillic title shows.
INSTANTIATE_TEST_SUITE_P(Table, ICYMetadataFields, testing::Values(
    FieldsCase{"StreamTitlePadded", padded("StreamTitle='Band - Song';"), Map{{"StreamTitle", "Band - Song"}}},
    FieldsCase{"TwoFields", "StreamTitle='A - B';StreamUrl='http://x/';", Map{{"StreamTitle", "A - B"}, {"StreamUrl", "http://x/"}}},
    FieldsCase{"ApostropheSemicolonInsideValue", "StreamTitle='Rock';n'Roll - Song';", Map{{"StreamTitle", "Rock';n'Roll - Song"}}},
    FieldsCase{"ValueEndsBeforeNextField", "StreamTitle='It';s';  StreamUrl='u';", Map{{"StreamTitle", "It';s"}, {"StreamUrl", "u"}}},
    FieldsCase{"TrailingBlanksEndValue", "StreamTitle='A';  \t", Map{{"StreamTitle", "A"}}},
    FieldsCase{"NoClosingSemicolon", "StreamTitle='Open ended'", Map{{"StreamTitle", "Open ended"}}},
    FieldsCase{"NoClosingQuote", "StreamTitle='Open ended", Map{{"StreamTitle", "Open ended"}}},
    FieldsCase{"OnlyOneTrailingQuoteRemoved", "StreamTitle='x''", Map{{"StreamTitle", "x'"}}},
    FieldsCase{"EmptyKeySkipped", "='nothing';StreamTitle='T';", Map{{"StreamTitle", "T"}}},
    FieldsCase{"KeyTrimmed", " ; StreamTitle ='T';", Map{{"StreamTitle", "T"}}},
    FieldsCase{"ValueNotTrimmed", "StreamTitle=' T ';", Map{{"StreamTitle", " T "}}},
    FieldsCase{"EmptyValue", "StreamTitle='';", Map{{"StreamTitle", ""}}},
    FieldsCase{"LaterValueReplaces", "a='1';a='2';", Map{{"a", "2"}}},
    FieldsCase{"KeepsKeyCase", "streamtitle='x';", Map{{"streamtitle", "x"}}},
    FieldsCase{"NoFieldAtAll", "just text", Map{}},
    FieldsCase{"AllZero", QByteArray(48, '\0'), Map{}},
    FieldsCase{"SurroundingWhiteSpace", "\n StreamTitle='x';\r\n", Map{{"StreamTitle", "x"}}},
    FieldsCase{"NextFieldNeedsLetters", "StreamTitle='a';1='b';", Map{{"StreamTitle", "a';1='b"}}},
    FieldsCase{"Windows1251Title", raw("StreamTitle='\xc3\xf3\xf0\xf2 - \xcf\xb3\xf1\xed\xff';\0\0"), Map{{"StreamTitle", "Гурт - Пісня"}}}),
    [](const testing::TestParamInfo<FieldsCase> &info) { return std::string(info.param.name); });

} // namespace
