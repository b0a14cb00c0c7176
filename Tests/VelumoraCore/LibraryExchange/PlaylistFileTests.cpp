/*
 * Checks how station lists in several playlist formats become entries of a title and stream
 * addresses, and how stations are written back as M3U. Bytes pass through Playlist::fileText to
 * text, then through Playlist::entries with an optional base address, which also joins
 * neighbouring entries of one title. The tables hold plain literals; entriesOf turns them into
 * PlaylistEntry lists, so a single comparison covers titles, addresses and their order. Later
 * tests call the single steps directly, then feed exported text back into the reader, so that
 * writer and reader must agree on line breaks and commas.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/LibraryExchange/PlaylistFile.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into the unnamed
// namespace below, so this overload stays outside it. Quotes keep an empty title apart from a
// missing one in a failure message.
void PrintTo(const PlaylistEntry &entry, std::ostream *out)
{
    *out << "{" << (entry.title ? '"' + entry.title->toStdString() + '"' : std::string("no title")) << ":";
    // The encoded form is plain ASCII, so a failure message reads the same whatever encoding the
    // terminal uses.
    for (const QUrl &url : entry.urls)
        *out << " " << url.toString(QUrl::FullyEncoded).toStdString();
    *out << "}";
}

namespace {

// One wanted entry, written with UTF-8 literals to keep the tables short. Order counts: entries
// and the addresses inside them are compared position by position.
struct Expected {
    const char *title; // nullptr: none
    std::vector<const char *> urls;
};

// Builds the wanted list without calling the code under test, so a mistake in the readers cannot
// slip into both sides of a comparison. Nothing is merged or dropped here: two rows with one title
// stay two entries, which is what lets the merging tests use this for their input as well.
QList<PlaylistEntry> entriesOf(const std::vector<Expected> &expected)
{
    QList<PlaylistEntry> result;
    for (const Expected &e : expected) {
        PlaylistEntry entry;
        // A null title leaves the optional unset. Assigning an empty string instead would make a
        // different value, and comparisons with untitled entries would fail.
        if (e.title)
            entry.title = QString::fromUtf8(e.title);
        // Strict mode does not repair a malformed address; it yields an empty QUrl, so a typo in a
        // table shows up as a mismatch rather than being quietly corrected.
        for (const char *url : e.urls)
            entry.urls.append(QUrl(QString::fromUtf8(url), QUrl::StrictMode));
        result.append(entry);
    }
    return result;
}

// VELUMORA_TESTS_DIR has to be a string literal, since it is joined to the path by literal
// concatenation at compile time. Names are taken as Latin-1, so fixture files need names within
// that range.
QString fixturePath(const char *name)
{
    return QStringLiteral(VELUMORA_TESTS_DIR "/VelumoraCore/Fixtures/Playlists/") + QLatin1String(name);
}

// ---- one fixture file per format, read as the import reads it: bytes, text, entries

struct FixtureCase {
    const char *file;
    std::vector<Expected> expected;
};

// Without this, GoogleTest would print the parameter as raw bytes. It may live in the unnamed
// namespace because FixtureCase does too, and lookup follows the type.
void PrintTo(const FixtureCase &c, std::ostream *out)
{
    *out << c.file;
}

class PlaylistFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(PlaylistFixture, ReadsTheEntries)
{
    const FixtureCase &c = GetParam();
    QFile file(fixturePath(c.file));
    // Stops the case when the fixture cannot be opened. Going on would read no bytes, and the
    // cases that expect an empty list could then pass without their file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    const QString text = Playlist::fileText(file.readAll());
    // The base is the file's own address, as a file: URL. That matters for live.m3u8: an HLS text
    // becomes one entry of its base when the base is a web address, while a local base gives no
    // entry.
    EXPECT_EQ(Playlist::entries(text, QUrl::fromLocalFile(file.fileName())), entriesOf(c.expected)) << c.file;
}

// Each case becomes a test of its own, numbered by position, so plain.m3u is ReadsTheEntries/0. A
// case inserted in the middle shifts the numbers of those after it, and with them any filter that
// names a number. The expected lists describe the result after merging: "Mirror Station" is one
// entry with two addresses, while untitled repeats remain separate.
INSTANTIATE_TEST_SUITE_P(Files, PlaylistFixture, testing::Values(
    // CR LF; a comment, relative entries and another scheme dropped; untitled repeats stay apart.
    FixtureCase{"plain.m3u", {
        {nullptr, {"http://radio.example.com:8000/live.mp3"}},
        {nullptr, {"icy://icy.example.com/stream"}},
        {nullptr, {"http://radio.example.com:8000/live.mp3"}}}},
    // A UTF-8 byte-order mark; titles with commas, a comment between a title and its address, a
    // refused address that takes its title along, and a station written once per mirror.
    FixtureCase{"extended.m3u", {
        {"Jazz, Blues and Soul", {"http://jazz.example.com/live"}},
        {"Радіо Промінь", {"https://promin.example.ua/aac?bitrate=64&format=aac"}},
        {nullptr, {"http://untitled.example.com/a"}},
        {nullptr, {"http://notitle.example.com/b"}},
        {"Mirror Station", {"http://m1.example.com/s", "http://m2.example.com/s"}}}},
    // Windows-1251 bytes and lone CR line ends.
    FixtureCase{"cyrillic-1251.m3u", {
        {"Хіт FM", {"http://hitfm.example.ua/live"}},
        {"Люкс ФМ — Київ", {"http://lux.example.ua/mp3"}}}},
    // Out of order, gaps, capitals, a relative file, an orphan title and a malformed key.
    FixtureCase{"stations.pls", {
        {"First", {"http://one.example.com/stream"}},
        {"Second", {"http://two.example.com/stream"}},
        {nullptr, {"http://four.example.com/s"}},
        {nullptr, {"http://six.example.com/s"}}}},
    // UTF-16 little-endian with a byte-order mark.
    FixtureCase{"utf16.pls", {
        {"Радіо Юнікод", {"http://utf16.example.com/live"}}}},
    FixtureCase{"stations.asx", {
        {"Rock & Roll", {"http://rock.example.com/main", "http://rock.example.com/backup"}},
        {nullptr, {"http://plain.example.com/a?x=1&y=2"}}}},
    FixtureCase{"stations.xspf", {
        {"Drum & Bass <24/7>", {"http://dnb.example.com/live?a=1&b=2", "http://dnb2.example.com/live"}},
        {nullptr, {"https://cdata.example.com/s"}}}},
    // The same source twice gives two entries; local paths are dropped.
    FixtureCase{"stations.wpl", {
        {nullptr, {"http://wpl.example.com/one"}},
        {nullptr, {"http://wpl.example.com/one"}},
        {nullptr, {"https://wpl.example.com/two?x=1&y=2"}}}},
    FixtureCase{"stations.smil", {
        {nullptr, {"icy://smil.example.com/live"}}}},
    // A local HLS playlist is nothing the engine could play.
    FixtureCase{"live.m3u8", {}},
    FixtureCase{"error-page.m3u", {}}));

// ---- texts

struct TextCase {
    const char *label;
    // Ends at the first NUL, since it is converted from a plain C string.
    const char *text;
    // Serves in two ways: an HLS text turns into this address, and the extension can settle the
    // format, as list.pls does for a text whose section is [x] rather than [playlist].
    const char *base; // nullptr: none
    std::vector<Expected> expected;
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.label;
}

class PlaylistEntries : public testing::TestWithParam<TextCase> {};

TEST_P(PlaylistEntries, ReadsTheText)
{
    const TextCase &c = GetParam();
    // Stays unset for a null base, which is different from passing an empty address.
    std::optional<QUrl> base;
    if (c.base)
        base = QUrl(QString::fromUtf8(c.base), QUrl::StrictMode);
    EXPECT_EQ(Playlist::entries(QString::fromUtf8(c.text), base), entriesOf(c.expected)) << c.label;
}

// PLS keys are compared as numbers: File1 and File01 are both 1, so the last line wins and
// zero-one replaces new, while -1, 1, +2 come out in that order. Suffixes, spaces and values too
// large for the number type drop the line. Entities are decoded in one pass, so &amp;lt; ends as
// &lt; and not as <, and the numeric &#38; is left as written. The format is chosen before entries
// are read: <smil/> followed by a good M3U address still gives nothing.
INSTANTIATE_TEST_SUITE_P(Table, PlaylistEntries, testing::Values(
    TextCase{"extinf without comma or with nothing after it",
        "#EXTM3U\n#EXTINF:-1\nhttp://h/a\n#EXTINF:-1,\nhttp://h/b\n#EXTINF:-1, \t\nhttp://h/c\n", nullptr,
        {{nullptr, {"http://h/a"}}, {nullptr, {"http://h/b"}}, {nullptr, {"http://h/c"}}}},
    TextCase{"title applies to one address line",
        "#EXTM3U\n#EXTINF:-1,One\nhttp://h/a\nhttp://h/b\n", nullptr,
        {{"One", {"http://h/a"}}, {nullptr, {"http://h/b"}}}},
    TextCase{"everything after the first comma",
        "#EXTM3U\n#EXTINF:-1,,Leading comma\nhttp://h/a\n", nullptr, {{",Leading comma", {"http://h/a"}}}},
    TextCase{"address without host", "#EXTM3U\nhttp:///a\nhttp:b\nhttp://h/c\n", nullptr,
        {{nullptr, {"http://h/c"}}}},
    TextCase{"relative m3u entries dropped whatever the base", "#EXTM3U\na.mp3\n//h/b\n", "http://h/list.m3u", {}},
    TextCase{"pls by number, each with its own title",
        "[playlist]\nFile2=http://h/two\nTitle2=Two\nFile1=http://h/one\nTitle1=One\n", nullptr,
        {{"One", {"http://h/one"}}, {"Two", {"http://h/two"}}}},
    TextCase{"pls gaps and an orphan title",
        "[playlist]\nFile3=http://h/three\nFile1=http://h/one\nTitle2=Two\n", nullptr,
        {{nullptr, {"http://h/one"}}, {nullptr, {"http://h/three"}}}},
    TextCase{"pls later lines replace earlier ones of the same number",
        "[playlist]\nFile1=http://h/old\nFile1=http://h/new\nTitle1=Old\nTitle1=New\nFile01=http://h/zero-one\n",
        nullptr, {{"New", {"http://h/zero-one"}}}},
    TextCase{"pls signed numbers sort before", "[playlist]\nFile1=http://h/one\nFile-1=http://h/minus\nFile+2=http://h/plus\n",
        nullptr, {{nullptr, {"http://h/minus"}}, {nullptr, {"http://h/one"}}, {nullptr, {"http://h/plus"}}}},
    TextCase{"pls numbers that are not decimal",
        "[playlist]\nFile1x=http://h/x\nFile=http://h/y\nFile 1=http://h/z\nFile99999999999999999999=http://h/big\nFile1=http://h/ok\n",
        nullptr, {{nullptr, {"http://h/ok"}}}},
    TextCase{"pls title merge of neighbours",
        "[playlist]\nFile1=http://h/a\nTitle1=Same\nFile2=http://h/b\nTitle2=Same\n", nullptr,
        {{"Same", {"http://h/a", "http://h/b"}}}},
    TextCase{"asx entry without refs gives nothing, ref outside an entry is not read",
        "<asx version=\"3.0\"><entry><title>Empty</title></entry><ref href=\"http://h/x\"/></asx>", nullptr, {}},
    TextCase{"asx ref without href passed over",
        "<asx version=\"3.0\"><entry><ref/><ref href=\"http://h/a\"/></entry></asx>", nullptr,
        {{nullptr, {"http://h/a"}}}},
    TextCase{"xspf title entities, escaped entity stays escaped",
        "<playlist xmlns=\"http://xspf.org/ns/0/\"><track><title>A &amp;lt; B &quot;x&quot; &apos;y&apos; &#38;</title>"
        "<location>http://h/a</location></track></playlist>",
        nullptr, {{"A &lt; B \"x\" 'y' &#38;", {"http://h/a"}}}},
    TextCase{"xspf track without usable location",
        "<playlist xmlns=\"http://xspf.org/ns/0/\"><track><title>T</title></track></playlist>", nullptr, {}},
    TextCase{"media tags without a smil element",
        "<body><media src=\"http://h/a\"/><media src=\"http://h/b\"></media></body>", nullptr,
        {{nullptr, {"http://h/a"}}, {nullptr, {"http://h/b"}}}},
    TextCase{"smil decides even when nothing is usable", "<smil/>\n#EXTM3U\nhttp://h/a\n", nullptr, {}},
    TextCase{"hls with a web base is one entry of the base",
        "#EXTM3U\n#EXT-X-TARGETDURATION:6\nseg1.ts\n", "https://h/live/index.m3u8",
        {{nullptr, {"https://h/live/index.m3u8"}}}},
    TextCase{"hls without a base", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n", nullptr, {}},
    TextCase{"hls with a stream base of another scheme", "#EXTM3U\n#EXT-X-TARGETDURATION:6\n", "icy://h/live.m3u8", {}},
    TextCase{"extension decides for a text without markers",
        "[x]\nFile1=http://h/a\n", "http://h/list.pls", {{nullptr, {"http://h/a"}}}},
    TextCase{"nothing recognised", "just words", nullptr, {}}));

// ---- merging

TEST(PlaylistFile, MergesOnlyNeighboursWithTheSameTitle)
{
    // Input and result are both built by entriesOf, so a row shows exactly what merging changed.
    struct Case {
        const char *label;
        std::vector<Expected> input;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"mirrors of one station",
            {{"Radio A", {"http://h/1"}}, {"Radio A", {"http://h/2"}}, {"Radio A", {"http://h/1"}}},
            {{"Radio A", {"http://h/1", "http://h/2"}}}},
        {"another title between",
            {{"Radio A", {"http://h/1"}}, {"Radio B", {"http://h/2"}}, {"Radio A", {"http://h/3"}}},
            {{"Radio A", {"http://h/1"}}, {"Radio B", {"http://h/2"}}, {"Radio A", {"http://h/3"}}}},
        {"untitled never merge",
            {{nullptr, {"http://h/1"}}, {nullptr, {"http://h/1"}}},
            {{nullptr, {"http://h/1"}}, {nullptr, {"http://h/1"}}}},
        {"titles compare exactly",
            {{"radio a", {"http://h/1"}}, {"Radio A", {"http://h/2"}}},
            {{"radio a", {"http://h/1"}}, {"Radio A", {"http://h/2"}}}},
        {"a repeat inside the new entry stays",
            {{"A", {"http://h/1"}}, {"A", {"http://h/2", "http://h/2", "http://h/1"}}},
            {{"A", {"http://h/1", "http://h/2", "http://h/2"}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Playlist::merged(entriesOf(c.input)), entriesOf(c.expected)) << c.label;
}

// Tens of thousands of mirror lines under one title: all merge, in order, repeats dropped. Before
// merging kept a set of the held addresses this took about a minute; the time is measured by
// Benchmarks/PlaylistImportBenchmark, this checks the result on the same shape.
TEST(PlaylistFile, MergingOneTitleOverManyAddressLinesKeepsEveryAddressOnce)
{
    constexpr int addresses = 40000;
    QString text = QStringLiteral("#EXTM3U\n");
    for (int i = 0; i < addresses; ++i)
        text += QStringLiteral("#EXTINF:-1,Радіо\nhttp://h%1.example/live\n").arg(i % (addresses / 2));
    const QList<PlaylistEntry> entries = Playlist::entries(text);
    // Ends the test on a wrong count, since first() must not be called on an empty list.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().title, std::optional<QString>(QStringLiteral("Радіо")));
    // Also guards the loop below: at(i) requires an index inside the list.
    ASSERT_EQ(entries.first().urls.size(), addresses / 2);
    // Samples 21 positions, 0, 997 up to 19940, which is enough to show that first-use order was
    // kept without 20000 checks.
    for (int i = 0; i < addresses / 2; i += 997)
        EXPECT_EQ(entries.first().urls.at(i), QUrl(QStringLiteral("http://h%1.example/live").arg(i))) << i;
}

TEST(PlaylistFile, MergingAfterAnotherTitleStartsAFreshSetOfAddresses)
{
    const QList<PlaylistEntry> input = entriesOf({{"A", {"http://h/1"}}, {"A", {"http://h/2"}}, {"B", {"http://h/1"}},
                                                  {"B", {"http://h/1", "http://h/3"}}, {"A", {"http://h/2"}}, {"A", {"http://h/1"}}});
    EXPECT_EQ(Playlist::merged(input),
              entriesOf({{"A", {"http://h/1", "http://h/2"}}, {"B", {"http://h/1", "http://h/3"}}, {"A", {"http://h/2", "http://h/1"}}}));
}

// The readers compile their patterns once for the process, not once per block or tag.
TEST(PlaylistFile, XmlReadersCompileNoPatternPerBlock)
{
    // Both occurrences of %1 are filled by the one arg call. The number in the title keeps
    // neighbours different; with equal titles they would merge into one entry and the counts below
    // would fail.
    const auto xspf = [](int tracks) {
        QString text = QStringLiteral("<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>");
        for (int i = 0; i < tracks; ++i)
            text += QStringLiteral("<track><title>T%1</title><location>http://h/%1</location></track>").arg(i);
        return text + QStringLiteral("</trackList></playlist>");
    };
    // Two refs per entry still give one entry with two addresses, so the result size equals the
    // number of entries, not of refs.
    const auto asx = [](int entries) {
        QString text = QStringLiteral("<asx version=\"3.0\">");
        for (int i = 0; i < entries; ++i)
            text += QStringLiteral("<entry><title>T%1</title><ref href=\"http://h/%1\"/><ref href=\"http://m/%1\"/></entry>").arg(i);
        return text + QStringLiteral("</asx>");
    };
    // The media tags carry no title, and untitled entries are not merged, hence two entries.
    const QString smil = QStringLiteral("<smil><body><seq><media src=\"http://h/1\"/><media src=\"http://h/2\"/></seq></body></smil>");
    // The first reads compile what the readers need.
    ASSERT_EQ(Playlist::entries(xspf(1)).size(), 1);
    ASSERT_EQ(Playlist::entries(asx(1)).size(), 1);
    ASSERT_EQ(Playlist::entries(smil).size(), 2);
    // Taken after one read of each format, because patterns are compiled on first use. Other tests
    // in the same process may have raised the count already, so only the difference means
    // anything, not the number itself.
    const qint64 compiled = Playlist::compiledPatternCount();
    EXPECT_EQ(Playlist::entries(xspf(300)).size(), 300);
    EXPECT_EQ(Playlist::entries(asx(300)).size(), 300);
    EXPECT_EQ(Playlist::entries(smil).size(), 2);
    // 600 more blocks have been read by now. A pattern built inside a per-block or per-tag step
    // would have raised the count.
    EXPECT_EQ(Playlist::compiledPatternCount(), compiled);
}

// ---- file text

TEST(PlaylistFile, FileTextFollowsTheByteOrderMarkElseUtf8ElseASingleByteEncoding)
{
    const QString ukrainian = QStringLiteral("Радіо Ґалаґан");
    // The encoders write no byte-order mark by default, so the table below puts the marks in front
    // by hand.
    const QByteArray utf16le = QStringEncoder(QStringConverter::Utf16LE)(ukrainian);
    const QByteArray utf16be = QStringEncoder(QStringConverter::Utf16BE)(ukrainian);
    const QByteArray utf32le = QStringEncoder(QStringConverter::Utf32LE)(ukrainian);
    const QByteArray cp1251 = QStringEncoder("windows-1251")(ukrainian);
    // Windows-1251 takes one byte per character: 13 characters must give 13 bytes, where UTF-8
    // needs 25. This stops the test if the encoder did not convert the text, before rows built on
    // it fail for a misleading reason.
    ASSERT_EQ(cp1251.size(), ukrainian.size());
    struct Case {
        const char *label;
        QByteArray bytes;
        QString expected;
    };
    // The UTF-32 mark needs its explicit length of 4, as a C string would end at its first zero
    // byte and leave FF FE, the UTF-16 mark. Since one mark begins with the other, the longer one
    // has to be tested first. Without a mark, the choice weighs valid UTF-8 sequences against
    // invalid bytes: one of each still counts as UTF-8, while a lone high byte with no valid
    // sequence falls to a single-byte encoding.
    const Case cases[] = {
        {"empty", QByteArray(), QString()},
        {"plain UTF-8", ukrainian.toUtf8(), ukrainian},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + ukrainian.toUtf8(), ukrainian},
        {"only a mark", QByteArray("\xEF\xBB\xBF"), QString()},
        {"UTF-16 LE with a mark", QByteArray("\xFF\xFE") + utf16le, ukrainian},
        {"UTF-16 BE with a mark", QByteArray("\xFE\xFF") + utf16be, ukrainian},
        {"UTF-32 LE with a mark", QByteArray("\xFF\xFE\x00\x00", 4) + utf32le, ukrainian},
        {"Windows-1251", cp1251, ukrainian},
        // Too little Cyrillic to be Windows-1251: read as Latin-1.
        {"Latin-1", QByteArray("Caf\xE9 del Mar"), QStringLiteral("Café del Mar")},
        {"Latin-1 with two high bytes", QByteArray("Se\xF1or \xC0 la"), QStringLiteral("Señor À la")},
        // One stray byte in a UTF-8 file: still UTF-8, the byte replaced.
        {"UTF-8 with a stray byte", ukrainian.toUtf8() + QByteArray(" \xFF ") + QStringLiteral("Київ").toUtf8(),
         ukrainian + QStringLiteral(" \uFFFD Київ")},
        {"UTF-8 cut in the middle of a letter", ukrainian.toUtf8() + QByteArray("\xD0"), ukrainian + QChar(0xFFFD)},
        {"one valid letter and one stray byte", QByteArray("Caf\xC3\xA9 \xE9t"), QStringLiteral("Café \uFFFDt")},
        // A Windows-1251 text can hold a valid UTF-8 pair by chance ("Ві" is C2 B3); its many
        // invalid bytes keep it Windows-1251.
        {"Windows-1251 with a chance UTF-8 pair", QStringEncoder("windows-1251")(QStringLiteral("Радіо Вінниця")),
         QStringLiteral("Радіо Вінниця")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Playlist::fileText(c.bytes), c.expected) << c.label;
}

// ---- the steps the readers share

TEST(PlaylistFile, ResolveEntryKeepsOnlyAbsoluteStreamAddressesWithAHost)
{
    struct Case {
        const char *text;
        const char *expected; // nullptr: refused
    };
    const Case cases[] = {
        {"  http://h/a  ", "http://h/a"},
        {"\nICY://H/a", "icy://h/a"},
        {"https://h/a?x=1&amp;y=2", "https://h/a?x=1&y=2"},
        {"http://h/a b", nullptr},
        {"relative.mp3", nullptr},
        {"//h/a", nullptr},
        {"http:///a", nullptr},
        {"http:a", nullptr},
        {"rtsp://h/a", nullptr},
        {"file:///etc/passwd", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> url = Playlist::resolveEntry(QString::fromUtf8(c.text));
        if (c.expected) {
            // Ends the test here on a refused address, because reading through an empty optional
            // is undefined.
            ASSERT_TRUE(url.has_value()) << c.text;
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.text;
        } else {
            EXPECT_FALSE(url.has_value()) << c.text;
        }
    }
}

TEST(PlaylistFile, XmlStepsFindBlocksAttributesAndTexts)
{
    // Holds near misses on purpose: mixed case in opening and closing tags, an attribute, the
    // longer name entryref, and an entry that closes itself.
    const QString text = QStringLiteral(
        "<Entry a='1'>one\n<b/></entry><entry>two</ENTRY><entryref>no</entryref><entry/><Media src=\"x\"/>");
    // With false, the inner text of each pair is returned; <entryref> does not match and <entry/>
    // gives nothing, not an empty string.
    EXPECT_EQ(Playlist::blocks(text, QStringLiteral("entry"), false), (QStringList{"one\n<b/>", "two"}));
    // With true, the self-closing tag itself is returned, so its attributes can still be read from
    // it.
    EXPECT_EQ(Playlist::blocks(text, QStringLiteral("media"), true), QStringList{"<Media src=\"x\"/>"});
    // The first match wins, whatever its case, quote style or the spaces around the equals sign.
    EXPECT_EQ(Playlist::attribute(QStringLiteral("src"), QStringLiteral("<m SRC = 'a b' src=\"c\">")),
              std::optional<QString>(QStringLiteral("a b")));
    // The name must match whole: datasrc ends in src but is another attribute.
    EXPECT_EQ(Playlist::attribute(QStringLiteral("src"), QStringLiteral("<m datasrc=\"a\">")), std::nullopt);
    // An empty value is reported like a missing attribute, so callers need one test for both.
    EXPECT_EQ(Playlist::attribute(QStringLiteral("src"), QStringLiteral("<m src=\"\">")), std::nullopt);
    // Texts are trimmed and decoded; an empty element and one with nested markup are left out of
    // the list.
    EXPECT_EQ(Playlist::elementTexts(QStringLiteral("title"),
                                     QStringLiteral("<title>\n  A &amp; B  </title><title></title><title><b>x</b></title>")),
              QStringList{"A & B"});
}

// ---- export

Station station(const QString &name, const QStringList &streams)
{
    Station result;
    result.id = QStringLiteral("own:") + name;
    result.name = name;
    for (const QString &stream : streams)
        result.streams.append(QUrl(stream, QUrl::StrictMode));
    return result;
}

TEST(PlaylistFile, M3uWritesATitleAndAnAddressPerStream)
{
    EXPECT_EQ(Playlist::m3u({}), QStringLiteral("#EXTM3U\n"));
    // A station without streams adds no title line, since a title left without an address could
    // attach itself to the next station's address.
    EXPECT_EQ(Playlist::m3u({station(QStringLiteral("Silent"), {})}), QStringLiteral("#EXTM3U\n"));
    EXPECT_EQ(Playlist::m3u({station(QStringLiteral("Two\nLines"), {"http://h/a", "https://h/b?x=1&y=%20"}),
                             station(QStringLiteral("Радіо"), {"icy://h:8000/c"})}),
              QStringLiteral("#EXTM3U\n"
                             "#EXTINF:-1,Two Lines\nhttp://h/a\n"
                             "#EXTINF:-1,Two Lines\nhttps://h/b?x=1&y=%20\n"
                             "#EXTINF:-1,Радіо\nicy://h:8000/c\n"));
}

// A name holding any character the reader splits lines at must not come back as an extra entry.
TEST(PlaylistFile, M3uRoundTripKeepsEachStationOnItsOwnEntry)
{
    // Besides line breaks, the list has a tab, NUL and other control characters. Each is added as
    // a QChar, so NUL stays inside the name and does not end it.
    const char16_t breaks[] = {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029', u'\t', u'\0', u'\x1b', u'\x7f', u'\u009b'};
    for (const char16_t c : breaks) {
        const QString name = QStringLiteral("Bad") + QChar(c) + QStringLiteral("http://evil.example.com/x");
        const QList<Station> stations{
            station(name, {"http://h/a", "http://mirror.h/a"}),
            station(QStringLiteral("Next, with a comma"), {"https://h/next"}),
        };
        // The export repeats the title for both streams of the first station, and merging on the
        // way back joins them, so two stations return as two entries and not three.
        const QList<PlaylistEntry> back = Playlist::entries(Playlist::m3u(stations), std::nullopt);
        // The character turns into one space, and the rest of the name stays part of the title.
        // The comma in the second name survives because a title runs from the first comma to the
        // end of the line.
        const QList<PlaylistEntry> expected{
            {QStringLiteral("Bad http://evil.example.com/x"), {QUrl("http://h/a"), QUrl("http://mirror.h/a")}},
            {QStringLiteral("Next, with a comma"), {QUrl("https://h/next")}},
        };
        // The cast prints the code as a hexadecimal number, such as 2028, since most of these
        // characters would be invisible in the message.
        EXPECT_EQ(back, expected) << "character U+" << std::hex << static_cast<int>(c);
    }
}

TEST(PlaylistFile, M3uTitleKeepsOrdinaryText)
{
    EXPECT_EQ(Playlist::m3uTitle(QStringLiteral("Jazz, Blues & Soul — 24/7 ★")), QStringLiteral("Jazz, Blues & Soul — 24/7 ★"));
    // Each character is replaced by itself, so a CR LF pair leaves two spaces, not one.
    EXPECT_EQ(Playlist::m3uTitle(QStringLiteral("a\r\nb")), QStringLiteral("a  b"));
}

} // namespace
