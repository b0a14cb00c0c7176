/*
 * Checks ChunkedDecoder, which takes the body out of HTTP chunked transfer coding, through feed()
 * and isFinished(). One table of inputs goes through three tests: whole, byte by byte, and cut in
 * two, and the joined output and final state must agree each time. Every run gets a fresh decoder,
 * because a decoder carries its position in the input from one call to the next. Separate tests
 * cover an empty read, input after the end and a long body.
 */
#include "Support/Bytes.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Stream/ChunkedDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// finished is also expected after a size line that cannot be read, so it means that decoding has
// stopped, not that the body arrived complete.
struct ChunkCase {
    const char *name;
    QByteArray input;
    QByteArray output;
    bool finished;
};

std::ostream &operator<<(std::ostream &out, const ChunkCase &c)
{
    return out << c.name;
}

const std::vector<ChunkCase> &chunkCases()
{
    // Sizes are hexadecimal: 1A announces 26 bytes. The two bytes after the data are skipped
    // unchecked, so after abcXY the next size is 4. A size line may hold 1024 characters: 1023
    // zeros and a 5 pass, one more zero stops the decoder, and so an endless line cannot grow
    // without limit.
    static const std::vector<ChunkCase> cases = {
        {"OneChunk", raw("5\r\nhello\r\n0\r\n\r\n"), "hello", true},
        {"TwoChunks", raw("5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"), "hello world", true},
        {"HexSizeWithExtension", raw("1A;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n"), "abcdefghijklmnopqrstuvwxyz", true},
        {"LowerAndUpperHex", raw("a\r\n0123456789\r\nB\r\nabcdefghijk\r\n0\r\n"), "0123456789abcdefghijk", true},
        {"PlusSign", raw("+3\r\nabc\r\n"), "abc", false},
        {"BlanksAroundSize", raw(" \t3 \t\r\nabc\r\n"), "abc", false},
        {"LeadingSemicolons", raw(";;3;x\r\nabc\r\n"), "abc", false},
        {"BareLineFeeds", raw("3\nabc\r\n2\nde\r\n0\n"), "abcde", true},
        {"CarriageReturnsInsideSizeIgnored", raw("\r1\r0\r\n0123456789abcdef\r\n"), "0123456789abcdef", false},
        {"BytesAfterDataSkippedWhateverTheyAre", raw("3\r\nabcXY4\r\ndefg\r\n"), "abcdefg", false},
        {"DataMayHoldLineBreaks", raw("4\r\n\r\n\r\n\r\n"), "\r\n\r\n", false},
        {"TrailersDropped", raw("3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n5\r\nextra\r\n"), "abc", true},
        {"NotHex", raw("xyz\r\nabc\r\n"), "", true},
        {"EmptyLine", raw("\r\nabc"), "", true},
        {"OnlyExtension", raw(";ext\r\nabc"), "", true},
        {"Negative", raw("-3\r\nabc"), "", true},
        {"SignOnly", raw("+\r\nabc"), "", true},
        {"InnerBlank", raw("1 0\r\nabc"), "", true},
        {"Largest64Bit", raw("7fffffffffffffff\r\nabc"), "abc", false},
        {"Beyond64Bit", raw("8000000000000000\r\nabc"), "", true},
        {"FarBeyond64Bit", raw("10000000000000000000\r\nabc"), "", true},
        {"IncompleteChunk", raw("a\r\nabc"), "abc", false},
        {"SizeLineAtBound", QByteArray(1023, '0') + "5\r\nhello\r\n", "hello", false},
        {"SizeLineOverBound", QByteArray(1024, '0') + "5\r\nhello\r\n", "", true},
        {"EndlessSizeLine", QByteArray(100000, 'f'), "", true},
    };
    return cases;
}

class ChunkedDecoderTable : public testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkedDecoderTable, Whole)
{
    const ChunkCase &c = GetParam();
    ChunkedDecoder decoder;
    EXPECT_EQ(decoder.feed(c.input), c.output);
    EXPECT_EQ(decoder.isFinished(), c.finished);
}

// The cuts fall inside size lines, data and line breaks, so half-read state must survive between
// calls.
TEST_P(ChunkedDecoderTable, OneByteAtATime)
{
    const ChunkCase &c = GetParam();
    ChunkedDecoder decoder;
    QByteArray output;
    for (char byte : c.input)
        output += decoder.feed(QByteArrayView(&byte, 1));
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(decoder.isFinished(), c.finished);
}

TEST_P(ChunkedDecoderTable, SplitAtEveryPosition)
{
    const ChunkCase &c = GetParam();
    // Long inputs are split at a spread of positions, short ones at every position.
    const qsizetype step = std::max<qsizetype>(1, c.input.size() / 512);
    // Inputs under 1024 bytes get step 1, so the cuts at 0 and at the full size both occur and one
    // half is empty. The 100000-byte line gets step 195.
    for (qsizetype at = 0; at <= c.input.size(); at += step) {
        ChunkedDecoder decoder;
        QByteArray output = decoder.feed(QByteArrayView(c.input).first(at));
        output += decoder.feed(QByteArrayView(c.input).sliced(at));
        EXPECT_EQ(output, c.output) << "split at " << at;
        EXPECT_EQ(decoder.isFinished(), c.finished) << "split at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ChunkedDecoderTable, testing::ValuesIn(chunkCases()),
                         [](const testing::TestParamInfo<ChunkCase> &info) { return std::string(info.param.name); });

TEST(ChunkedDecoder, NewDecoderIsNotFinished)
{
    ChunkedDecoder decoder;
    EXPECT_FALSE(decoder.isFinished());
    EXPECT_TRUE(decoder.feed({}).isEmpty());
    EXPECT_FALSE(decoder.isFinished());
}

TEST(ChunkedDecoder, NothingAfterTheLastChunk)
{
    ChunkedDecoder decoder;
    EXPECT_EQ(decoder.feed(raw("2\r\nab\r\n0\r\n")), "ab");
    ASSERT_TRUE(decoder.isFinished());
    EXPECT_TRUE(decoder.feed(raw("2\r\ncd\r\n")).isEmpty());
}

// A large chunk delivered over many reads, as a server sends a long body.
TEST(ChunkedDecoder, LargeChunkOverManyReads)
{
    QByteArray body(300000, '\0');
    // 7 is odd, so the pattern runs through all 256 byte values, line feeds and digits included;
    // data must not be taken for size lines.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char(i * 7 + 3);
    const QByteArray input = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    ChunkedDecoder decoder;
    QByteArray output;
    // The input of 300014 bytes gives 73 reads of 4093 and a last one of 1225, which std::min
    // keeps inside the array.
    for (qsizetype p = 0; p < input.size(); p += 4093)
        output += decoder.feed(QByteArrayView(input).sliced(p, std::min<qsizetype>(4093, input.size() - p)));
    EXPECT_EQ(output, body);
    EXPECT_TRUE(decoder.isFinished());
}

} // namespace
