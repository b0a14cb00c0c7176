/*
 * Checks the HLS functions from playlist text to chosen stream. HLS::parse turns a text and its
 * base address into a media or a master playlist, or refuses it; the helpers media() and master()
 * unwrap that result, so a refusal and the wrong kind both fail a test's first assertion. Later
 * tests take the parts alone: attribute lists, number reading, the choice among variants and
 * renditions, and small rules such as the start index. The tests share no state except the
 * constant base address.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Stream/HLS.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Resolving a relative address replaces the last path part: a.ts lands in live/, while a path with
// a leading slash starts again at the host.
const QUrl base(QStringLiteral("http://radio.example/live/index.m3u8"));

QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text));
}

// Gives nullopt both when parse refuses the text and when it finds a master playlist. A test that
// must prove a refusal therefore calls HLS::parse itself.
std::optional<HLS::MediaPlaylist> media(const QString &text, const QUrl &from = base)
{
    auto document = HLS::parse(text, from);
    if (!document || !std::holds_alternative<HLS::MediaPlaylist>(*document))
        return std::nullopt;
    return std::get<HLS::MediaPlaylist>(*document);
}

std::optional<HLS::MasterPlaylist> master(const QString &text, const QUrl &from = base)
{
    auto document = HLS::parse(text, from);
    if (!document || !std::holds_alternative<HLS::MasterPlaylist>(*document))
        return std::nullopt;
    return std::get<HLS::MasterPlaylist>(*document);
}

// ---- What kind of document a text is

enum class Kind { none, master, media };

// No name generator is passed for this table, so gtest numbers the cases and the name, which may
// hold blanks, appears in failure messages.
struct KindCase {
    const char *name;
    const char *text;
    Kind expected;
};

class DocumentKind : public testing::TestWithParam<KindCase> {};

TEST_P(DocumentKind, IsRecognised)
{
    const KindCase &c = GetParam();
    auto document = HLS::parse(QString::fromUtf8(c.text), base);
    Kind kind = Kind::none;
    if (document)
        kind = std::holds_alternative<HLS::MasterPlaylist>(*document) ? Kind::master : Kind::media;
    // Compared as int so that a failure prints plain numbers: 0 none, 1 master, 2 media.
    EXPECT_EQ(int(kind), int(c.expected)) << c.name;
}

// The first line that is not empty must start with the header, in any letter case and with any
// indent; a line of blanks is not empty, so it fails the text. A variant with an address makes a
// master playlist even beside media tags. Otherwise a segment, a target duration or a media
// sequence makes a media playlist, even when the duration is unreadable. An AUDIO rendition with a
// URI decides last, and where nothing fits the text is refused.
INSTANTIATE_TEST_SUITE_P(Table, DocumentKind, testing::Values(
    KindCase{"empty text", "", Kind::none},
    KindCase{"only line breaks", "\n\r\n\n", Kind::none},
    KindCase{"first line of spaces", "   \n#EXTM3U\n#EXT-X-TARGETDURATION:6\n", Kind::none},
    KindCase{"first line of a tab and a no-break space", "\t\u00A0\n#EXTM3U\n#EXTINF:1,\na.ts\n", Kind::none},
    KindCase{"other first line", "#EXTINF:1,\n#EXTM3U\na.ts\n", Kind::none},
    KindCase{"lower-case header after empty lines", "\n\n#extm3u\n#EXTINF:2,\na.ts\n", Kind::media},
    KindCase{"header with trailing text", "#EXTM3U anything\n#EXT-X-TARGETDURATION:4\n", Kind::media},
    KindCase{"indented header", "  \t#EXTM3U\n#EXTINF:2,\na.ts\n", Kind::media},
    KindCase{"header only", "#EXTM3U\n", Kind::none},
    KindCase{"plain M3U of addresses", "#EXTM3U\nhttp://a/b.mp3\n", Kind::none},
    KindCase{"media-sequence alone marks media", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:4\n", Kind::media},
    KindCase{"target duration alone marks media", "#EXTM3U\n#EXT-X-TARGETDURATION:x\n", Kind::media},
    KindCase{"endlist alone is not media", "#EXTM3U\n#EXT-X-ENDLIST\n", Kind::none},
    KindCase{"segments and renditions are media",
             "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n#EXTINF:2,\na.ts\n", Kind::media},
    KindCase{"variants win over media tags",
             "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n#EXTINF:2,\na.ts\n", Kind::master},
    KindCase{"renditions only", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n", Kind::master},
    KindCase{"video rendition only", "#EXTM3U\n#EXT-X-MEDIA:TYPE=VIDEO,URI=\"v.m3u8\"\n", Kind::none},
    KindCase{"audio rendition without URI", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,NAME=x\n", Kind::none},
    KindCase{"type is case-sensitive", "#EXTM3U\n#EXT-X-MEDIA:TYPE=audio,URI=a.m3u8\n", Kind::none},
    KindCase{"tag names in any case", "#EXTM3U\n#ext-x-stream-inf:BANDWIDTH=1\nv.m3u8\n", Kind::master},
    KindCase{"stream-inf without address", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", Kind::none}));

// Stricter than parse on one point: #EXTINF alone does not count here, because plain M3U lists of
// stations use it too, whereas parse accepts such a text as a media playlist.
TEST(HLSIsPlaylist, OnlyTextsWithAnHLSTag)
{
    const std::pair<const char *, bool> cases[] = {
        {"#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6,\na.ts\n", true},
        {"#extm3u\n#ext-x-stream-inf:BANDWIDTH=1\nv.m3u8\n", true},
        {"#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:1\n", true},
        {"#EXTM3U\n#EXTINF:-1,Radio\nhttp://a/b.mp3\n", false},
        {"[playlist]\nFile1=http://a/b\n", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(HLS::isPlaylist(QString::fromUtf8(text)), expected) << text;
}

// ---- Media playlists

TEST(HLSMedia, SegmentsResolveAgainstTheBaseWithDurationsAndSequences)
{
    // Covers the three address forms: relative, absolute path and full address. The unreadable
    // duration abc becomes 0 but still announces a segment, so the address after it is kept.
    const auto playlist = media(QStringLiteral(
        "#EXTM3U\r\n#EXT-X-VERSION:3\r\n\r\n#EXT-X-TARGETDURATION:10\r\n#EXT-X-MEDIA-SEQUENCE:100\r\n"
        "#EXTINF:9.96,Some Title\r\nseg100.ts\r\n\r\n#EXTINF:10,\r\n/abs/seg101.ts\r\n"
        "#EXTINF:abc\r\nhttps://cdn.example/seg102.ts?token=a%20b\r\n"));
    ASSERT_TRUE(playlist);
    EXPECT_EQ(playlist->targetDuration, 10);
    EXPECT_EQ(playlist->mediaSequence, 100);
    EXPECT_FALSE(playlist->ended);
    // The fields are address, duration, sequence and discontinuity; the sequence is the tag's
    // value plus the position, here 100, 101 and 102.
    const QList<HLS::Segment> expected{
        {url("http://radio.example/live/seg100.ts"), 9.96, 100, false},
        {url("http://radio.example/abs/seg101.ts"), 10, 101, false},
        {url("https://cdn.example/seg102.ts?token=a%20b"), 0, 102, false},
    };
    EXPECT_EQ(playlist->segments, expected);
}

TEST(HLSMedia, LineBreaksOfEveryKindSplitTheSame)
{
    const char *breaks[] = {"\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029", "\n\n\r\n"};
    const auto reference = media(QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:3.5,\na.ts\n#EXTINF:4,\nb.ts\n"));
    ASSERT_TRUE(reference);
    for (const char *lineBreak : breaks) {
        // Each | becomes the break under test. The line of two blanks and the tabs around b.ts
        // must vanish too, or the result would differ from the reference.
        QString text = QStringLiteral("#EXTM3U|#EXT-X-TARGETDURATION:4|#EXTINF:3.5,|a.ts|  |#EXTINF:4,|\tb.ts\t");
        text.replace(u'|', QString::fromUtf8(lineBreak));
        // The break is printed as hex because it would be invisible in the message.
        EXPECT_EQ(media(text), reference) << QByteArray(lineBreak).toHex().constData();
    }
}

TEST(HLSMedia, SequencesStartAtZeroWithoutTheTag)
{
    const auto playlist = media(QStringLiteral("#EXTM3U\n#EXTINF:2,\na.ts\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts\n"));
    ASSERT_TRUE(playlist);
    // Stops the test on a wrong count, since indexing past the end of a QList is not allowed.
    ASSERT_EQ(playlist->segments.size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(playlist->segments[i].sequence, i);
}

TEST(HLSMedia, AddressesWithoutDurationAreIgnored)
{
    const auto playlist = media(QStringLiteral(
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\nstray.ts\n#EXTINF:2,\na.ts\nsecond-after-one-extinf.ts\n#EXTINF:2,\nb.ts\n"));
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->segments.size(), 2);
    EXPECT_EQ(playlist->segments[0].url, url("http://radio.example/live/a.ts"));
    EXPECT_EQ(playlist->segments[1].url, url("http://radio.example/live/b.ts"));
    EXPECT_EQ(playlist->segments[1].sequence, 1);
}

// The unclosed bracket makes the address invalid. It still uses up its #EXTINF, so after.ts has no
// duration and is ignored as well. The discontinuity waits until a segment is really added and
// lands on c.ts, not on d.ts.
TEST(HLSMedia, AnUnreadableAddressDropsThePendingDurationButNotTheDiscontinuity)
{
    const auto playlist = media(QStringLiteral(
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-DISCONTINUITY\n#EXTINF:2,\nhttp://[bad\n"
        "after.ts\n#EXTINF:3,\nc.ts\n#EXTINF:3,\nd.ts\n"));
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->segments.size(), 2);
    EXPECT_EQ(playlist->segments[0].url, url("http://radio.example/live/c.ts"));
    EXPECT_TRUE(playlist->segments[0].discontinuity);
    EXPECT_FALSE(playlist->segments[1].discontinuity);
}

// The mark is cleared once a segment has taken it, so c.ts is plain again.
TEST(HLSMedia, DiscontinuityMarksOnlyTheNextSegment)
{
    const auto playlist = media(QStringLiteral(
        "#EXTM3U\n#EXTINF:2,\na.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:2,\nb.ts\n#EXTINF:2,\nc.ts\n"));
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->segments.size(), 3);
    EXPECT_FALSE(playlist->segments[0].discontinuity);
    EXPECT_TRUE(playlist->segments[1].discontinuity);
    EXPECT_FALSE(playlist->segments[2].discontinuity);
}

struct TargetCase {
    const char *name;
    const char *text;
    double expected;
};

class TargetDuration : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetDuration, FallsBackToTheLongestSegmentThenSix)
{
    const auto playlist = media(QString::fromUtf8(GetParam().text));
    ASSERT_TRUE(playlist) << GetParam().name;
    EXPECT_DOUBLE_EQ(playlist->targetDuration, GetParam().expected) << GetParam().name;
}

// A readable target above zero wins even over a longer segment: 8 stays 8 beside a segment of 10.
// Zero, negative or unreadable values count as missing, and the longest segment steps in, 7.5 out
// of 4, 7.5 and 3. Without segments the answer is 6. The hexadecimal 0x1p4 would be 16 to strtod,
// so that case shows that such forms are turned away.
INSTANTIATE_TEST_SUITE_P(Table, TargetDuration, testing::Values(
    TargetCase{"given", "#EXTM3U\n#EXT-X-TARGETDURATION:8\n#EXTINF:10,\na.ts\n", 8},
    TargetCase{"fraction", "#EXTM3U\n#EXT-X-TARGETDURATION:2.5\n", 2.5},
    TargetCase{"missing", "#EXTM3U\n#EXTINF:4,\na.ts\n#EXTINF:7.5,\nb.ts\n#EXTINF:3,\nc.ts\n", 7.5},
    TargetCase{"zero", "#EXTM3U\n#EXT-X-TARGETDURATION:0\n#EXTINF:4,\na.ts\n", 4},
    TargetCase{"negative", "#EXTM3U\n#EXT-X-TARGETDURATION:-3\n#EXTINF:4,\na.ts\n", 4},
    TargetCase{"infinite is not a number", "#EXTM3U\n#EXT-X-TARGETDURATION:inf\n#EXTINF:4,\na.ts\n", 4},
    TargetCase{"nan is not a number", "#EXTM3U\n#EXT-X-TARGETDURATION:nan\n#EXTINF:4,\na.ts\n", 4},
    TargetCase{"hexadecimal is not a number", "#EXTM3U\n#EXT-X-TARGETDURATION:0x1p4\n#EXTINF:4,\na.ts\n", 4},
    TargetCase{"no segments either", "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:3\n", 6},
    TargetCase{"last tag wins", "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXT-X-TARGETDURATION:5\n", 5}));

TEST(HLSMedia, FlagsForEndKeyAndMap)
{
    struct Case {
        const char *tags;
        bool ended, encrypted, fragmented;
    };
    // METHOD is compared with its letter case: NONE means no encryption, while none counts as an
    // unknown method and so as encrypted. A key tag without METHOD leaves the flag off. The map
    // tag sets its flag even without attributes.
    const Case cases[] = {
        {"", false, false, false},
        {"#EXT-X-ENDLIST\n", true, false, false},
        {"#EXT-X-KEY:METHOD=NONE\n", false, false, false},
        {"#EXT-X-KEY:METHOD=AES-128,URI=\"k.key\"\n", false, true, false},
        {"#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k.key\"\n", false, true, false},
        {"#EXT-X-KEY:METHOD=none\n", false, true, false},
        {"#EXT-X-KEY:URI=\"k.key\"\n", false, false, false},
        {"#EXT-X-MAP:URI=\"init.mp4\"\n", false, false, true},
        {"#ext-x-map\n#ext-x-endlist\n", true, false, true},
    };
    for (const Case &c : cases) {
        // The tags stand before the segment, so #EXT-X-ENDLIST must count although more lines
        // follow it.
        const auto playlist = media(QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:2\n") + QString::fromUtf8(c.tags)
                                    + QStringLiteral("#EXTINF:2,\na.ts\n"));
        ASSERT_TRUE(playlist) << c.tags;
        EXPECT_EQ(playlist->ended, c.ended) << c.tags;
        EXPECT_EQ(playlist->encrypted, c.encrypted) << c.tags;
        EXPECT_EQ(playlist->fragmentedMP4, c.fragmented) << c.tags;
    }
}

TEST(HLSMedia, SequencesThatWouldReachTheEndsOfTheRangeAreRefused)
{
    // Neither end of the qint64 range may become a segment's sequence. The whole document is
    // refused then, not just the segment, so counting up cannot overflow.
    const QString max = QString::number(std::numeric_limits<qint64>::max());
    const QString min = QString::number(std::numeric_limits<qint64>::min());
    EXPECT_FALSE(HLS::parse(QStringLiteral("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:%1\n#EXTINF:2,\na.ts\n").arg(max), base));
    EXPECT_FALSE(HLS::parse(QStringLiteral("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:%1\n#EXTINF:2,\na.ts\n").arg(min), base));
    // One below the top: the first segment fits, the second would reach the top.
    const QString nearMax = QString::number(std::numeric_limits<qint64>::max() - 1);
    // The one segment gets the largest value minus 1, which is still allowed.
    EXPECT_TRUE(media(QStringLiteral("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:%1\n#EXTINF:2,\na.ts\n").arg(nearMax)));
    EXPECT_FALSE(HLS::parse(
        QStringLiteral("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:%1\n#EXTINF:2,\na.ts\n#EXTINF:2,\nb.ts\n").arg(nearMax), base));
    // Out of range altogether: not a number, so 0.
    const auto big = media(QStringLiteral("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:9223372036854775808\n#EXTINF:2,\na.ts\n"));
    ASSERT_TRUE(big);
    // A number too large for qint64 is treated like a missing tag and the playlist survives,
    // unlike the largest value itself, which is readable and leads to refusal.
    EXPECT_EQ(big->mediaSequence, 0);
}

// ---- Master playlists

TEST(HLSMaster, VariantsWithBandwidthAndCodecs)
{
    // AVERAGE-BANDWIDTH goes before BANDWIDTH, so the first variant has 96000 and not 128000. If
    // the average is present but unreadable the result is 0, without falling back to the 128000
    // beside it. Quotes protect the comma inside CODECS.
    const auto playlist = master(QStringLiteral(
        "#EXTM3U\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=128000,AVERAGE-BANDWIDTH=96000,CODECS=\"mp4a.40.2\"\nlow/index.m3u8\n"
        "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=x,BANDWIDTH=128000\nhttp://other.example/x.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=256000,CODECS=\"avc1.4d401f,mp4a.40.2\",RESOLUTION=640x360\nvideo.m3u8\n"
        "#EXT-X-STREAM-INF:CODECS=\"\"\nnone.m3u8\n"));
    ASSERT_TRUE(playlist);
    // A missing CODECS is nullopt, but an empty one is an empty string; the second and the last
    // variant hold the two apart.
    const QList<HLS::Variant> expected{
        {url("http://radio.example/live/low/index.m3u8"), 96000, QStringLiteral("mp4a.40.2")},
        {url("http://other.example/x.m3u8"), 0, std::nullopt},
        {url("http://radio.example/live/video.m3u8"), 256000, QStringLiteral("avc1.4d401f,mp4a.40.2")},
        {url("http://radio.example/live/none.m3u8"), 0, QString()},
    };
    EXPECT_EQ(playlist->variants, expected);
    EXPECT_TRUE(playlist->audio.isEmpty());
}

// The second tag takes the place of the first, so v.m3u8 gets bandwidth 2. That address uses the
// tag up, and lonely.m3u8 adds no variant.
TEST(HLSMaster, AStreamInfReplacesAnEarlierOneAndKeepsAPendingDuration)
{
    const auto playlist = master(QStringLiteral(
        "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n#EXT-X-STREAM-INF:BANDWIDTH=2\nv.m3u8\nlonely.m3u8\n"));
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->variants.size(), 1);
    EXPECT_EQ(playlist->variants[0].bandwidth, 2);
}

TEST(HLSMaster, AudioRenditionsWithDefaultsFirst)
{
    // A rendition with DEFAULT=YES goes to the front, so the later default comes first: en, then
    // uk en, then uk en fr, then de uk en fr. The lower-case yes is no default. Blanks around an
    // address are trimmed, and an empty URI or another TYPE adds nothing.
    const auto playlist = master(QStringLiteral(
        "#EXTM3U\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"en\",URI=\"en.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"uk\",DEFAULT=YES,URI=\"uk.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"b\",NAME=\"fr\",DEFAULT=yes,URI=\"fr.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"b\",NAME=\"de\",DEFAULT=YES,URI=\"  de.m3u8 \"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,URI=\"\"\n"
        "#EXT-X-MEDIA:TYPE=SUBTITLES,URI=\"subs.m3u8\"\n"));
    ASSERT_TRUE(playlist);
    const QList<QUrl> expected{url("http://radio.example/live/de.m3u8"), url("http://radio.example/live/uk.m3u8"),
                               url("http://radio.example/live/en.m3u8"), url("http://radio.example/live/fr.m3u8")};
    EXPECT_EQ(playlist->audio, expected);
    EXPECT_TRUE(playlist->variants.isEmpty());
}

// ---- Attribute lists

struct AttributeCase {
    const char *text;
    QHash<QString, QString> expected;
};

class Attributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, ReadNamesAndValues)
{
    EXPECT_EQ(HLS::attributes(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Names are trimmed and put in upper case; values are trimmed even inside quotes. A comma ends a
// value unless it is quoted, and a quote left open runs to the end of the text. Before the equals
// sign a comma is simply dropped, so A,B=1 gives the name AB. Further equals signs belong to the
// value. A name at the end without a value gets an empty one, an entry without a name is skipped,
// and a repeated name keeps its last value.
INSTANTIATE_TEST_SUITE_P(Table, Attributes, testing::Values(
    AttributeCase{"", {}},
    AttributeCase{"BANDWIDTH=128000,CODECS=\"mp4a.40.2,mp4a.40.5\"",
                  {{"BANDWIDTH", "128000"}, {"CODECS", "mp4a.40.2,mp4a.40.5"}}},
    AttributeCase{"uri=\"a=b,c\",Name=Value", {{"URI", "a=b,c"}, {"NAME", "Value"}}},
    AttributeCase{"A,B=1", {{"AB", "1"}}},
    AttributeCase{" key = spaced value ,x=1", {{"KEY", "spaced value"}, {"X", "1"}}},
    AttributeCase{"X=1,X=2", {{"X", "2"}}},
    AttributeCase{"LAST", {{"LAST", ""}}},
    AttributeCase{"A=1,LAST", {{"A", "1"}, {"LAST", ""}}},
    AttributeCase{"A=\"unterminated,B=2", {{"A", "unterminated,B=2"}}},
    AttributeCase{"A=x\"y\"z", {{"A", "xyz"}}},
    AttributeCase{"=1,B=2", {{"B", "2"}}},
    AttributeCase{"A==1", {{"A", "=1"}}},
    AttributeCase{"A=\" padded \"", {{"A", "padded"}}},
    AttributeCase{",,,", {}}));

// ---- Numbers

struct NumberCase {
    const char *text;
    std::optional<double> expected;
};

class Doubles : public testing::TestWithParam<NumberCase> {};

TEST_P(Doubles, ReadInTheCLocale)
{
    // Compared exactly, not within a tolerance: the text must give the same double as the C++
    // literal.
    EXPECT_EQ(HLS::readDouble(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// The whole text must be one finite decimal number. Blanks, a second sign, a decimal comma, the
// words for infinity and NaN, hexadecimal, digits outside ASCII and the overflowing 1e999 give
// nullopt rather than a partial value such as 9 for 9,96.
INSTANTIATE_TEST_SUITE_P(Table, Doubles, testing::Values(
    NumberCase{"9.96", 9.96}, NumberCase{"10", 10.0}, NumberCase{"+2.5", 2.5}, NumberCase{"-1", -1.0},
    NumberCase{".5", 0.5}, NumberCase{"5.", 5.0}, NumberCase{"1e1", 10.0}, NumberCase{"1E-1", 0.1},
    NumberCase{"9,96", std::nullopt}, NumberCase{"", std::nullopt}, NumberCase{" 1", std::nullopt},
    NumberCase{"1 ", std::nullopt}, NumberCase{"inf", std::nullopt}, NumberCase{"-inf", std::nullopt},
    NumberCase{"INFINITY", std::nullopt}, NumberCase{"nan", std::nullopt}, NumberCase{"NaN(1)", std::nullopt},
    NumberCase{"0x10", std::nullopt}, NumberCase{"0x1p3", std::nullopt}, NumberCase{"1e999", std::nullopt},
    NumberCase{"++1", std::nullopt}, NumberCase{"+-1", std::nullopt}, NumberCase{"-+1", std::nullopt},
    NumberCase{"1.2.3", std::nullopt}, NumberCase{"abc", std::nullopt}, NumberCase{"\u0661", std::nullopt}));

struct IntegerCase {
    const char *text;
    std::optional<qint64> expected;
};

class Integers : public testing::TestWithParam<IntegerCase> {};

TEST_P(Integers, ReadAsDecimal)
{
    EXPECT_EQ(HLS::readInteger(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Both ends of the qint64 range are read, and one above the top gives nullopt instead of being
// clamped. A single sign is allowed but needs a digit after it; fractions and exponents are
// refused even when their value is whole, as in 1.0.
INSTANTIATE_TEST_SUITE_P(Table, Integers, testing::Values(
    IntegerCase{"0", 0}, IntegerCase{"128000", 128000}, IntegerCase{"+7", 7}, IntegerCase{"-7", -7},
    IntegerCase{"007", 7}, IntegerCase{"9223372036854775807", std::numeric_limits<qint64>::max()},
    IntegerCase{"-9223372036854775808", std::numeric_limits<qint64>::min()},
    IntegerCase{"9223372036854775808", std::nullopt}, IntegerCase{"", std::nullopt}, IntegerCase{"+", std::nullopt},
    IntegerCase{"-", std::nullopt}, IntegerCase{"+-1", std::nullopt}, IntegerCase{"--1", std::nullopt},
    IntegerCase{"1.0", std::nullopt}, IntegerCase{"1e3", std::nullopt}, IntegerCase{" 1", std::nullopt},
    IntegerCase{"0x10", std::nullopt}, IntegerCase{"x", std::nullopt}, IntegerCase{"\u0661", std::nullopt}));

// ---- Choosing a stream

HLS::Variant variant(const char *address, qint64 bandwidth, const char *codecs)
{
    // A null codecs stands for a missing attribute and becomes nullopt, which differs from an
    // empty string.
    return {url(address), bandwidth, codecs ? std::optional<QString>(QString::fromUtf8(codecs)) : std::nullopt};
}

struct ChoiceCase {
    const char *name;
    QList<HLS::Variant> variants;
    QList<QUrl> audio;
    const char *expected; // nullptr: none
};

class PreferredStream : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PreferredStream, Chooses)
{
    const ChoiceCase &c = GetParam();
    const auto chosen = HLS::preferredStream(c.variants, c.audio);
    if (!c.expected)
        EXPECT_FALSE(chosen) << c.name;
    else
        EXPECT_EQ(chosen, std::optional<QUrl>(url(c.expected))) << c.name;
}

// Audio-only variants come first: the highest bandwidth up to and including 512000, or, if all lie
// above, the lowest of them, so 640000 beats 800000. Without such variants the first rendition is
// taken, and without renditions the variant with the lowest bandwidth, video or not. Ties go to
// the earlier entry, as with the two at 400000. A missing CODECS counts as audio-only. Nothing to
// choose from gives nullopt.
INSTANTIATE_TEST_SUITE_P(Table, PreferredStream, testing::Values(
    ChoiceCase{"highest audio-only at most 512000",
               {variant("http://h/64", 64000, "mp4a.40.5"), variant("http://h/128", 128000, "mp4a.40.2"),
                variant("http://h/video", 1200000, "avc1.4d401f,mp4a.40.2")},
               {}, "http://h/128"},
    ChoiceCase{"exactly 512000 counts",
               {variant("http://h/512", 512000, "mp4a.40.2"), variant("http://h/513", 512001, "mp4a.40.2")},
               {}, "http://h/512"},
    ChoiceCase{"lowest of the audio-only above the cap",
               {variant("http://h/800", 800000, "mp4a.40.2"), variant("http://h/640", 640000, "mp4a.40.2")},
               {}, "http://h/640"},
    ChoiceCase{"equal bandwidths give the first",
               {variant("http://h/a", 128000, "mp4a.40.2"), variant("http://h/b", 128000, "mp4a.40.2")},
               {}, "http://h/a"},
    ChoiceCase{"equal bandwidths above the cap give the first",
               {variant("http://h/a", 900000, "mp3"), variant("http://h/b", 900000, "mp3")}, {}, "http://h/a"},
    ChoiceCase{"no CODECS counts as audio-only",
               {variant("http://h/video", 100000, "avc1.64001f,mp4a.40.2"), variant("http://h/plain", 300000, nullptr)},
               {}, "http://h/plain"},
    ChoiceCase{"audio-only variants beat renditions",
               {variant("http://h/flac", 900000, "fLaC"), variant("http://h/video", 100000, "avc1")},
               {url("http://h/rendition")}, "http://h/flac"},
    ChoiceCase{"only video variants and a rendition",
               {variant("http://h/v1", 500000, "avc1.4d401f,mp4a.40.2")},
               {url("http://h/rendition"), url("http://h/second")}, "http://h/rendition"},
    ChoiceCase{"only video variants: the lowest",
               {variant("http://h/v2", 900000, "avc1,mp4a.40.2"), variant("http://h/v1", 400000, "hvc1,mp4a.40.2"),
                variant("http://h/v3", 400000, "avc1")},
               {}, "http://h/v1"},
    ChoiceCase{"audio codec names in any case and with blanks",
               {variant("http://h/video", 10, "avc1"), variant("http://h/ac3", 20, " AC-3 , ec-3,opus,,mp3")},
               {}, "http://h/ac3"},
    ChoiceCase{"renditions only", {}, {url("http://h/r")}, "http://h/r"},
    ChoiceCase{"nothing", {}, {}, nullptr}));

TEST(HLSVariant, AudioOnlyByCodecs)
{
    struct Case {
        const char *codecs;
        bool audioOnly;
    };
    // Every entry must be a known audio codec. Empty entries are ignored, so a lone pair of commas
    // passes, but an entry of one blank is not empty and makes the list fail. Names must match in
    // full, apart from the part after the dot in mp4a: mp3x and mp4 are refused.
    const Case cases[] = {
        {nullptr, true}, {"", true}, {",,", true}, {"mp4a.40.2", true}, {"MP4A.40.5,mp4a.40.2", true},
        {"mp3", true}, {"ac-3", true}, {"ec-3", true}, {"opus", true}, {"flac", true}, {"fLaC", true},
        {"fla", true}, {"mp3, ", false}, {"mp4a.40.2,avc1.42e01e", false}, {"vorbis", false}, {"mp3x", false}, {"mp4", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(variant("http://h/", 0, c.codecs).isAudioOnly(), c.audioOnly) << (c.codecs ? c.codecs : "(none)");
}

// ---- Small rules

TEST(HLSRules, Kilobits)
{
    // Halves round up: 64500 gives 65 and 64499 gives 64. A bandwidth of zero or less gives
    // nullopt, while 1 to 499 give a real 0. The last case guards the top of the range, where
    // adding 500 before an integer division would overflow.
    const std::pair<qint64, std::optional<qint64>> cases[] = {
        {128000, 128}, {64500, 65}, {64499, 64}, {499, 0}, {500, 1}, {1, 0}, {0, std::nullopt}, {-5, std::nullopt},
        {std::numeric_limits<qint64>::max(), qint64(std::llround(double(std::numeric_limits<qint64>::max()) / 1000.0))},
    };
    for (const auto &[bandwidth, expected] : cases)
        EXPECT_EQ(HLS::kilobits(bandwidth), expected) << bandwidth;
}

TEST(HLSRules, StartIndexIsTheThirdFromTheEndOfALivePlaylist)
{
    // A live list starts three segments from its end, but not before 0: 6 segments give 3, 4 give
    // 1, 2 give 0. An ended list starts at 0. An empty list gives 0 too, so the result is no proof
    // that a segment exists there. The first element spells out std::tuple, and the bare lists
    // take their type from it.
    for (const auto &[count, ended, expected] : {std::tuple{0, false, 0}, {1, false, 0}, {2, false, 0}, {3, false, 0},
                                                 {4, false, 1}, {6, false, 3}, {6, true, 0}, {0, true, 0}}) {
        HLS::MediaPlaylist playlist;
        playlist.ended = ended;
        for (int i = 0; i < count; ++i)
            playlist.segments.append(HLS::Segment{url("http://h/s.ts"), 2, i, false});
        EXPECT_EQ(HLS::startIndex(playlist), expected) << count << (ended ? " ended" : " live");
    }
}

TEST(HLSRules, CodecFromCodecs)
{
    struct Case {
        const char *codecs;
        StreamCodec::Case expected;
    };
    // The first entry with a known codec decides, so ac-3,opus gives opus. For mp4a the part after
    // the dot matters: 40.34, 69 and 6B mean mp3, the others here aac. Letter case and outer
    // blanks do not count. ac-3 and ec-3 pass as audio-only above yet are unknown here.
    const Case cases[] = {
        {nullptr, StreamCodec::unknown}, {"", StreamCodec::unknown}, {"avc1.4d401f,mp4a.40.2", StreamCodec::aac},
        {"mp4a.40.34", StreamCodec::mp3}, {"MP4A.6B", StreamCodec::mp3}, {"mp4a.69", StreamCodec::mp3},
        {" mp3 ", StreamCodec::mp3}, {"mp4a.40.5", StreamCodec::aac}, {"mp4a", StreamCodec::aac},
        {"ac-3", StreamCodec::unknown}, {"ec-3,avc1", StreamCodec::unknown}, {"ac-3,opus", StreamCodec::opus},
        {"fla", StreamCodec::flac}, {"FLAC", StreamCodec::flac}, {"vorbis", StreamCodec::unknown},
        {"opus,mp4a.40.2", StreamCodec::opus},
    };
    for (const Case &c : cases) {
        const std::optional<QString> codecs = c.codecs ? std::optional<QString>(QString::fromUtf8(c.codecs)) : std::nullopt;
        EXPECT_EQ(HLS::codec(codecs).rawValue(), StreamCodec(c.expected).rawValue()) << (c.codecs ? c.codecs : "(none)");
    }
}

} // namespace
