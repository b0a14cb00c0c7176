/*
 * Checks how the head of an HTTP or ICY response is recognised in raw bytes and which facts are
 * read from its headers. Parse rows go through run, which flattens the nested result of
 * ResponseHead::parse into a Result, and through expected, which builds the same form from the
 * row, so one comparison covers outcome, fields and body offset. Those rows are used twice, with
 * the whole input and with input growing by one byte, because an early answer must agree with the
 * final one unless a row says otherwise. Fact rows build a small response around their header
 * lines and then query the parsed head.
 */
#include "Support/Bytes.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Stream/ResponseHead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The order is tied to the names array in PrintTo, which is indexed by these values.
enum class Outcome { pending, tooLong, notAResponse, head };

struct Header {
    QByteArray name;
    QByteArray value;
};

struct ParseCase {
    const char *name;
    QByteArray bytes;
    Outcome outcome;
    // This and the next three fields are used only for Outcome::head; expected ignores them
    // otherwise.
    const char *protocol = "";
    qint64 status = 0;
    qsizetype bodyOffset = 0;
    std::vector<Header> headers = {}; // every header of the head, exactly
    qsizetype limit = 16384;
    // When the bytes arrive one at a time and the outcome differs from the whole input's.
    std::optional<Outcome> byteByByte = std::nullopt;
};

std::ostream &operator<<(std::ostream &out, const ParseCase &c)
{
    return out << c.name;
}

// What a parse gave, in a form that compares and prints.
struct Result {
    Outcome outcome = Outcome::pending;
    // Stays at its default unless the outcome is head. The comparison below covers it in every
    // case, so a leftover value would make two equal refusals differ.
    ResponseHead::Parsed parsed;

    bool operator==(const Result &) const = default;
};

// parse answers in two layers: an error means the bytes can never become a head, and an empty
// optional means more bytes are needed. Both layers are turned into a single Outcome here.
Result run(QByteArrayView bytes, qsizetype limit)
{
    auto parsed = ResponseHead::parse(bytes, limit);
    // Whatever error is not tooLong counts as notAResponse, so a new error code would be reported
    // under that name.
    if (!parsed)
        return {parsed.error() == ResponseHead::ParseError::tooLong ? Outcome::tooLong : Outcome::notAResponse, {}};
    if (!parsed->has_value())
        return {Outcome::pending, {}};
    // The first star opens the expected value, the second the optional; both were checked above.
    return {Outcome::head, **parsed};
}

Result expected(const ParseCase &c)
{
    Result result{c.outcome, {}};
    if (c.outcome == Outcome::head) {
        result.parsed.head.protocolName = QString::fromUtf8(c.protocol);
        result.parsed.head.statusCode = c.status;
        // Rows must give names in the form the parser stores them, in lower case. For a repeated
        // header a row lists just the value that wins.
        for (const Header &h : c.headers)
            result.parsed.head.headers.insert(QString::fromUtf8(h.name), QString::fromUtf8(h.value));
        result.parsed.bodyOffset = c.bodyOffset;
    }
    return result;
}

void PrintTo(const Result &r, std::ostream *out)
{
    // Indexed by the numeric value of Outcome, so both lists must change together.
    static const char *names[] = {"pending", "tooLong", "notAResponse", "head"};
    *out << names[int(r.outcome)];
    if (r.outcome == Outcome::head) {
        *out << " " << r.parsed.head.protocolName.toStdString() << " " << r.parsed.head.statusCode << " body@" << r.parsed.bodyOffset << " {";
        for (auto it = r.parsed.head.headers.cbegin(); it != r.parsed.head.headers.cend(); ++it)
            *out << it.key().toStdString() << "=" << it.value().toStdString() << ";";
        *out << "}";
    }
}

// size is the total length including the prefix and must not be smaller than it. filled(20, ...)
// with a 17-byte status line adds three letters.
QByteArray filled(qsizetype size, const QByteArray &prefix)
{
    QByteArray bytes = prefix;
    bytes.append(QByteArray(size - prefix.size(), 'x'));
    return bytes;
}

const std::vector<ParseCase> &parseCases()
{
    // bodyOffset is the index just past the terminator: in the first row 17 bytes of status line,
    // 26 of header and 2 of empty line make 45. LF CR ends the head only if another LF follows, so
    // "\n\rA: 1\n\n" goes on to offset 23. With limit 16384 the search window is 16388 bytes: a
    // head of 16384 plus four terminator bytes just fits, one byte more is tooLong. Exactly 16384
    // bytes without an end are still pending.
    static const std::vector<ParseCase> cases = {
        {"CrLfCrLf", raw("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\nBODY"), Outcome::head, "HTTP/1.0", 200, 45, {{"content-type", "audio/mpeg"}}},
        {"LfLf", raw("HTTP/1.1 200 OK\nicy-metaint: 8192\n\nBODY"), Outcome::head, "HTTP/1.1", 200, 35, {{"icy-metaint", "8192"}}},
        {"LfCrLf", raw("ICY 200 OK\nicy-name: X\n\r\nBODY"), Outcome::head, "ICY", 200, 25, {{"icy-name", "X"}}},
        {"CrLfLf", raw("ICY 200 OK\r\nicy-br: 128\r\n\nBODY"), Outcome::head, "ICY", 200, 26, {{"icy-br", "128"}}},
        {"StatusLineOnly", raw("HTTP/1.0 404 Not Found\r\n\r\n"), Outcome::head, "HTTP/1.0", 404, 26},
        {"NoReasonPhrase", raw("HTTP/1.0 302\r\nLocation: /b\r\n\r\n"), Outcome::head, "HTTP/1.0", 302, 30, {{"location", "/b"}}},
        {"ReasonWithSpaces", raw("HTTP/1.0   200   Very   OK\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 30},
        {"SignedCode", raw("HTTP/1.0 +200 OK\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 20},
        {"FirstHeaderWins", raw("HTTP/1.0 200 OK\r\nContent-Type: audio/aac\r\ncontent-type: text/html\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 69,
         {{"content-type", "audio/aac"}}},
        {"NamesAnyCaseValuesTrimmed", raw("HTTP/1.0 200 OK\r\nICY-MetaInt:\t 16000 \t\r\nX-A:b:c\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 51,
         {{"icy-metaint", "16000"}, {"x-a", "b:c"}}},
        {"LineWithoutColonSkipped", raw("HTTP/1.0 200 OK\r\nnonsense\r\nA: 1\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 35, {{"a", "1"}}},
        {"EmptyValue", raw("HTTP/1.0 200 OK\r\nicy-name:\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 30, {{"icy-name", ""}}},
        {"LfCrWithoutLfGoesOn", raw("HTTP/1.0 200 OK\n\rA: 1\n\n"), Outcome::head, "HTTP/1.0", 200, 23, {{"a", "1"}}},
        {"InvalidUtf8Replaced", raw("HTTP/1.0 200 OK\r\nicy-name: \xff\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 32, {{"icy-name", "\xef\xbf\xbd"}}},
        {"ThreeBytesPending", raw("HTT"), Outcome::pending},
        {"ThreeOtherBytesPending", raw("<ht"), Outcome::pending},
        {"IncompleteHeadPending", raw("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n"), Outcome::pending},
        {"IcyPrefixPending", raw("ICY 200"), Outcome::pending},
        {"HtmlPage", raw("<html><body>hello</body></html>"), Outcome::notAResponse},
        {"LowerCaseHttpPrefix", raw("http/1.0 200 OK"), Outcome::notAResponse},
        {"LowerCaseIcyHead", raw("icy 200 OK\r\n\r\n"), Outcome::notAResponse},
        {"OneWordStatusLine", raw("HTTP/1.0\r\n\r\n"), Outcome::notAResponse},
        {"NonNumericCode", raw("HTTP/1.0 OK\r\n\r\n"), Outcome::notAResponse},
        {"CodeWithLetters", raw("HTTP/1.0 20x OK\r\n\r\n"), Outcome::notAResponse},
        {"CodeBeyond64Bits", raw("HTTP/1.0 99999999999999999999 OK\r\n\r\n"), Outcome::notAResponse},
        {"HttpWithoutSlash", raw("HTTPS 200 OK\r\n\r\n"), Outcome::notAResponse},
        {"IcyWithSuffix", raw("ICYX 200 OK\r\n\r\n"), Outcome::notAResponse},
        {"EmptyHead", raw("\r\n\r\n"), Outcome::notAResponse},
        {"LimitWithoutEndPending", filled(16384, "HTTP/1.0 200 OK\r\n"), Outcome::pending},
        {"LimitPlusOneTooLong", filled(16385, "HTTP/1.0 200 OK\r\n"), Outcome::tooLong},
        // Found only when the terminator comes with the head: its first byte alone already makes
        // more than the limit without an end.
        {"HeadOfLimitFound", filled(16384, "HTTP/1.0 200 OK\r\nX: ") + raw("\r\n\r\n"), Outcome::head, "HTTP/1.0", 200, 16388,
         {{"x", QByteArray(16384 - 20, 'x')}}, 16384, Outcome::tooLong},
        {"HeadEndBeyondWindow", filled(16385, "HTTP/1.0 200 OK\r\nX: ") + raw("\r\n\r\n"), Outcome::tooLong},
        {"SmallLimit", raw("HTTP/1.0 200 OK\r\n\r\n"), Outcome::tooLong, "", 0, 0, {}, 8},
    };
    return cases;
}

class ResponseHeadParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ResponseHeadParse, Whole)
{
    const ParseCase &c = GetParam();
    // A non-head row compares the outcome and two default heads, so it also shows that nothing was
    // filled in.
    EXPECT_EQ(run(c.bytes, c.limit), expected(c));
}

// The connection parses again after each read with all bytes so far: the first answer that is not
// "more bytes" must be the answer for the whole input.
TEST_P(ResponseHeadParse, OneByteAtATime)
{
    const ParseCase &c = GetParam();
    // Starts as pending, which is also the right final answer for rows whose bytes never settle
    // the matter.
    Result decided;
    for (qsizetype n = 1; n <= c.bytes.size(); ++n) {
        // A view of the first n bytes: the parser begins anew at byte 0 in each round and keeps
        // nothing from the one before.
        decided = run(QByteArrayView(c.bytes).first(n), c.limit);
        // The first decision stands. For a complete head that comes before the body bytes arrive,
        // and bodyOffset must already be right.
        if (decided.outcome != Outcome::pending)
            break;
    }
    // Just the outcome is compared, since the row's other fields describe the whole input.
    if (c.byteByByte)
        EXPECT_EQ(decided.outcome, *c.byteByByte);
    else
        EXPECT_EQ(decided, expected(c));
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Table, ResponseHeadParse, testing::ValuesIn(parseCases()),
                         [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(ResponseHeadParse, NotAResponseIsKnownAfterFourBytes)
{
    // Three bytes stay pending even when they fit no known prefix; the fourth settles it. "HTTP"
    // may still become a response, so it waits.
    EXPECT_EQ(run("<ht", 16384).outcome, Outcome::pending);
    EXPECT_EQ(run("<htm", 16384).outcome, Outcome::notAResponse);
    EXPECT_EQ(run("HTTP", 16384).outcome, Outcome::pending);
}

TEST(ResponseHeadParse, ReadsNoFurtherThanLimitPlusFour)
{
    // A terminator that starts inside the window but ends past it is not seen.
    QByteArray bytes = filled(20, "HTTP/1.0 200 OK\r\n");
    // 20 + 4 = 24 bytes in total. Limit 18 gives a window of 22, which cuts the terminator in
    // half, and 24 is over the limit, so the result is tooLong. Limit 20 gives a window of exactly
    // 24.
    bytes += raw("\r\n\r\n");
    EXPECT_EQ(run(bytes, 18).outcome, Outcome::tooLong);
    EXPECT_EQ(run(bytes, 20).outcome, Outcome::head);
}

struct FactCase {
    const char *name;
    QByteArray headLines; // header lines after the status line, each ending in CR LF
    // Rows are filled by position, so these fields must keep their order; a new one belongs at the
    // end. A default means that the fact is absent, and a row spells out values up to the last one
    // that differs.
    qint64 status = 200;
    std::optional<qint64> metaInterval = std::nullopt;
    std::optional<QString> contentType = std::nullopt;
    bool redirect = false;
    std::optional<QString> location = std::nullopt;
    bool chunked = false;
    std::optional<QString> stationName = std::nullopt;
    std::optional<qint64> bitrate = std::nullopt;
};

std::ostream &operator<<(std::ostream &out, const FactCase &c)
{
    return out << c.name;
}

class ResponseHeadFacts : public testing::TestWithParam<FactCase> {};

TEST_P(ResponseHeadFacts, AreDerivedFromHeaders)
{
    const FactCase &c = GetParam();
    // The header lines bring their own CR LF, so the final one forms the empty line that ends the
    // head. With no header lines it follows the status line directly.
    const QByteArray bytes = "HTTP/1.0 " + QByteArray::number(c.status) + " X\r\n" + c.headLines + "\r\n";
    auto parsed = ResponseHead::parse(bytes, 16384);
    // Checks both layers and must be fatal, because the next line dereferences them.
    ASSERT_TRUE(parsed && parsed->has_value());
    // Refers into parsed, which therefore has to stay alive until the last check.
    const ResponseHead &head = (*parsed)->head;
    // Each row checks all seven facts, so a header that wrongly affects a second fact fails as
    // well.
    EXPECT_EQ(head.metaInterval(), c.metaInterval);
    EXPECT_EQ(head.contentType(), c.contentType);
    EXPECT_EQ(head.isRedirect(), c.redirect);
    EXPECT_EQ(head.location(), c.location);
    EXPECT_EQ(head.isChunked(), c.chunked);
    EXPECT_EQ(head.stationName(), c.stationName);
    EXPECT_EQ(head.bitrate(), c.bitrate);
}

// The meta interval must be a whole number above zero, while icy-br takes 0 and -1 as they are.
// From ",, 96 ,128" the empty pieces are passed over and 96 is used. If icy-br gives no number,
// the items of ice-audio-info are tried in turn: "bitrate= 128" is refused for its blank, then
// "ice-bitrate=64" gives 64. Placeholder station names are compared whole, so "no name" is dropped
// but "No Name Radio" stays. Status 304 is no redirect, yet its location is still reported.
INSTANTIATE_TEST_SUITE_P(Table, ResponseHeadFacts, testing::Values(
    FactCase{"Nothing", ""},
    FactCase{"MetaInterval", "icy-metaint: 16000\r\n", 200, 16000},
    FactCase{"MetaIntervalSpacesAround", "icy-metaint:   16000  \r\n", 200, 16000},
    FactCase{"MetaIntervalSigned", "icy-metaint: +8192\r\n", 200, 8192},
    FactCase{"MetaIntervalZero", "icy-metaint: 0\r\n"},
    FactCase{"MetaIntervalNegative", "icy-metaint: -5\r\n"},
    FactCase{"MetaIntervalLetters", "icy-metaint: abc\r\n"},
    FactCase{"MetaIntervalEmpty", "icy-metaint:\r\n"},
    FactCase{"MetaIntervalInnerSpace", "icy-metaint: 16 000\r\n"},
    FactCase{"ContentTypeLowered", "Content-Type: Audio/MPEG; Charset=UTF-8\r\n", 200, std::nullopt, QStringLiteral("audio/mpeg; charset=utf-8")},
    FactCase{"Redirect301", "Location: http://a/b\r\n", 301, std::nullopt, std::nullopt, true, QStringLiteral("http://a/b")},
    FactCase{"Redirect302", "", 302, std::nullopt, std::nullopt, true},
    FactCase{"Redirect303", "", 303, std::nullopt, std::nullopt, true},
    FactCase{"Redirect307", "", 307, std::nullopt, std::nullopt, true},
    FactCase{"Redirect308", "location: /x y\r\n", 308, std::nullopt, std::nullopt, true, QStringLiteral("/x y")},
    FactCase{"NotModifiedIsNoRedirect", "Location: /x\r\n", 304, std::nullopt, std::nullopt, false, QStringLiteral("/x")},
    FactCase{"Chunked", "Transfer-Encoding: gzip, Chunked\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, true},
    FactCase{"NotChunked", "Transfer-Encoding: identity\r\n"},
    FactCase{"StationName", "icy-name:  Radio Kyiv \r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, QStringLiteral("Radio Kyiv")},
    FactCase{"StationNamePlaceholder", "icy-name:  UNSPECIFIED name \r\n"},
    FactCase{"StationNamePlaceholderRadioName", "icy-name: Radio Name\r\n"},
    FactCase{"StationNamePlaceholderShout", "icy-name: My Shout Stream\r\n"},
    FactCase{"StationNamePlaceholderNoName", "icy-name: no name\r\n"},
    FactCase{"StationNameEmpty", "icy-name: \t \r\n"},
    FactCase{"StationNameContainingPlaceholder", "icy-name: No Name Radio\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, QStringLiteral("No Name Radio")},
    FactCase{"BitrateIcy", "icy-br: 128\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, std::nullopt, 128},
    FactCase{"BitrateIcyTwoNumbers", "icy-br: 128,64\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, std::nullopt, 128},
    FactCase{"BitrateIcyLeadingCommas", "icy-br: ,, 96 ,128\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, std::nullopt, 96},
    FactCase{"BitrateIcyAnyValue", "icy-br: -1\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, std::nullopt, -1},
    FactCase{"BitrateIcyZero", "icy-br: 0\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false, std::nullopt, 0},
    FactCase{"BitrateFallsBackToAudioInfo", "icy-br: fast\r\nice-audio-info: ice-samplerate=44100;ice-bitrate=128;ice-channels=2\r\n", 200,
             std::nullopt, std::nullopt, false, std::nullopt, false, std::nullopt, 128},
    FactCase{"BitrateAudioInfoKeyAnyCase", "ice-audio-info: channels=2; Bitrate=192\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false,
             std::nullopt, 192},
    FactCase{"BitrateAudioInfoSpaceAfterEquals", "ice-audio-info: bitrate= 128\r\n"},
    FactCase{"BitrateAudioInfoSkipsSpacedItem", "ice-audio-info: bitrate= 128;ice-bitrate=64\r\n", 200, std::nullopt, std::nullopt, false,
             std::nullopt, false, std::nullopt, 64},
    FactCase{"BitrateAudioInfoLeadingEquals", "ice-audio-info: ==bitrate=128\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false,
             std::nullopt, 128},
    FactCase{"BitrateAudioInfoSecondEqualsStays", "ice-audio-info: bitrate==128\r\n"},
    FactCase{"BitrateAudioInfoNoValue", "ice-audio-info: bitrate=;samplerate=44100\r\n"},
    FactCase{"BitrateIcyEmptyFallsBack", "icy-br: ,\r\nice-audio-info: bitrate=32\r\n", 200, std::nullopt, std::nullopt, false, std::nullopt, false,
             std::nullopt, 32}),
    [](const testing::TestParamInfo<FactCase> &info) { return std::string(info.param.name); });

TEST(ResponseHead, EqualityTakesAllFields)
{
    // The one header makes the map non-empty, so equality is tested on real content and not on two
    // empty maps.
    const ResponseHead a{QStringLiteral("ICY"), 200, {{QStringLiteral("icy-br"), QStringLiteral("128")}}};
    ResponseHead b = a;
    EXPECT_EQ(a, b);
    b.headers.insert(QStringLiteral("icy-name"), QStringLiteral("X"));
    EXPECT_NE(a, b);
    // b is reset before each change, so every inequality rests on a single differing field.
    b = a;
    b.protocolName = QStringLiteral("HTTP/1.0");
    EXPECT_NE(a, b);
    b = a;
    b.statusCode = 404;
    EXPECT_NE(a, b);
}

} // namespace
