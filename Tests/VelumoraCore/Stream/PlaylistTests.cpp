/*
 * Checks the path from a playlist response to the addresses it offers: whether to collect the body
 * at all, which format the text has, and which stream addresses come out. Tables drive the first
 * three stages through looksLikePlaylist, kind and streams; later tests take the shared steps
 * apart, namely line splitting, address resolving and the item reader of each format. One test
 * runs streams and the import side's entries over the same text to hold both to the same
 * addresses. In the tables a null pointer means an absent value, which the small helpers turn into
 * nullopt.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/LibraryExchange/PlaylistFile.h"
#include "VelumoraCore/Stream/Playlist.h"
#include "VelumoraCore/Stream/PlaylistItem.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

using Playlist::Kind;

// Null becomes nullopt, but text that fails strict parsing still gives an engaged optional holding
// an invalid QUrl, so a mistyped address in a row is not reported here.
std::optional<QUrl> address(const char *text)
{
    if (!text)
        return std::nullopt;
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

// Keeps order and repeats, so a comparison covers both. The fully encoded form shows a wrongly
// decoded or doubly encoded address that a readable form could hide.
QStringList texts(const QList<QUrl> &urls)
{
    QStringList result;
    for (const QUrl &url : urls)
        result.append(url.toString(QUrl::FullyEncoded));
    return result;
}

// Gives words for failure messages and for the comparison itself. The switch has no default label,
// so a compiler that warns about unhandled enumerators can point here when Kind grows.
const char *name(std::optional<Kind> kind)
{
    if (!kind)
        return "none";
    switch (*kind) {
    case Kind::pls: return "pls";
    case Kind::m3u: return "m3u";
    case Kind::asx: return "asx";
    case Kind::xspf: return "xspf";
    case Kind::hls: return "hls";
    }
    return "?";
}

// ---- looksLikePlaylist

struct LooksCase {
    const char *url;
    const char *contentType; // nullptr: absent
    bool expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct.
// Streaming a null char pointer is undefined, hence the check.
void PrintTo(const LooksCase &c, std::ostream *out)
{
    *out << c.url << " " << (c.contentType ? c.contentType : "(none)");
}

class PlaylistLooksLike : public testing::TestWithParam<LooksCase> {};

TEST_P(PlaylistLooksLike, DecidesWhetherToCollect)
{
    const LooksCase &c = GetParam();
    // Absent and empty types stay distinct: nullptr leaves this at nullopt, while "" becomes an
    // engaged empty string. The table has rows for both.
    std::optional<QString> type;
    if (c.contentType)
        type = QString::fromUtf8(c.contentType);
    // The url of a row must not be null here, because the optional is dereferenced without a
    // check.
    EXPECT_EQ(Playlist::looksLikePlaylist(*address(c.url), type), c.expected)
        << c.url << " " << (c.contentType ? c.contentType : "(none)");
}

// Type and extension are alternatives, and either is enough: "audio/mpeg" with .m3u is collected,
// and so is "text/html" with .PLS. Both are compared without regard to case. The extension is that
// of the last path component, so ?token=1, #top and trailing slashes do not hide it, while the
// directory in /m3u/live does not count.
INSTANTIATE_TEST_SUITE_P(Table, PlaylistLooksLike, testing::Values(
    LooksCase{"http://h/live", "Audio/X-MPEGURL; charset=utf-8", true},
    LooksCase{"http://h/live.m3u", "audio/mpeg", true},
    LooksCase{"http://h/live.mp3", "audio/mpeg", false},
    LooksCase{"http://h/live.m3u8", nullptr, true},
    LooksCase{"http://h/live.m3u8", "", true},
    LooksCase{"http://h/live", "", false},
    LooksCase{"http://h/live", nullptr, false},
    LooksCase{"http://h/x", "audio/x-scpls", true},
    LooksCase{"http://h/x", "audio/scpls", true},
    LooksCase{"http://h/x", "audio/mpegurl", true},
    LooksCase{"http://h/x", "application/x-mpegURL", true},
    LooksCase{"http://h/x", "application/vnd.apple.mpegurl", true},
    LooksCase{"http://h/x", "video/x-ms-asf", true},
    LooksCase{"http://h/x", "audio/x-ms-asx", true},
    LooksCase{"http://h/x", "application/xspf+xml", true},
    // Prefixes only: a type that merely mentions a playlist type is not one.
    LooksCase{"http://h/x", "text/plain; audio/x-scpls", false},
    LooksCase{"http://h/x", "text/html", false},
    LooksCase{"http://h/x.PLS", "text/html", true},
    LooksCase{"http://h/x.wax", nullptr, true},
    LooksCase{"http://h/x.xspf?token=1", nullptr, true},
    LooksCase{"http://h/x.asx#top", nullptr, true},
    LooksCase{"http://h/m3u/live", nullptr, false},
    // A trailing slash does not hide the last component's extension.
    LooksCase{"http://h/live.m3u/", nullptr, true},
    LooksCase{"http://h/live.pls//", nullptr, true},
    LooksCase{"http://h/live.mp3/", nullptr, false},
    LooksCase{"http://h/", nullptr, false}));

// ---- kind

struct KindCase {
    const char *text;
    // nullptr leaves the text alone to decide.
    const char *url;
    std::optional<Kind> expected;
};

void PrintTo(const KindCase &c, std::ostream *out)
{
    *out << QString::fromUtf8(c.text).left(40).toStdString();
}

class PlaylistKind : public testing::TestWithParam<KindCase> {};

TEST_P(PlaylistKind, ClassifiesTheText)
{
    const KindCase &c = GetParam();
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(name(Playlist::kind(QString::fromUtf8(c.text), address(c.url))), name(c.expected))
        << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, PlaylistKind, testing::Values(
    KindCase{"#EXTM3U\n#EXT-X-TARGETDURATION:10\nseg1.ts\n", nullptr, Kind::hls},
    KindCase{"#extm3u\n#ext-x-targetDuration:10\n", nullptr, Kind::hls},
    KindCase{"  #EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=64000\r\nlow.m3u8\r\n", nullptr, Kind::hls},
    KindCase{"#EXTM3U\u2028#EXT-X-MEDIA-SEQUENCE:7", nullptr, Kind::hls},
    KindCase{"#EXTM3U\n#EXTINF:-1,Jazz\nhttp://h/jazz\n", nullptr, Kind::m3u},
    KindCase{"#EXTM3U\n", "http://h/x.pls", Kind::m3u},
    // The HLS tags count only after an M3U header.
    KindCase{"#EXT-X-TARGETDURATION:10\nhttp://h/seg.ts", nullptr, Kind::m3u},
    KindCase{"\n\n  [Playlist]\nFile1=http://h/a\n", nullptr, Kind::pls},
    KindCase{"NumberOfEntries=1\nFile1=http://h/a", nullptr, Kind::pls},
    KindCase{"NumberOfEntries=1\r\nFile1=http://h/a", nullptr, Kind::pls},
    KindCase{"file1=stream.mp3", nullptr, Kind::pls},
    KindCase{"<ASX version=\"3.0\"><entry/></ASX>", nullptr, Kind::asx},
    KindCase{"<?xml version=\"1.0\"?>\n<asx version=\"3.0\">", nullptr, Kind::asx},
    KindCase{"<?xml version=\"1.0\"?>\n<asxversion>", nullptr, std::nullopt},
    KindCase{"<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">", nullptr, Kind::xspf},
    // A playlist element without the XSPF name, but with an address: the line test makes it M3U.
    KindCase{"<playlist><location>http://h/a</location></playlist>", nullptr, Kind::m3u},
    KindCase{"http://h/live", nullptr, Kind::m3u},
    KindCase{"some words\u2029icy://h/live", nullptr, Kind::m3u},
    KindCase{"stream.mp3", nullptr, std::nullopt},
    KindCase{"stream.mp3", "http://h/list.WAX", Kind::asx},
    KindCase{"stream.mp3", "http://h/list.asx", Kind::asx},
    KindCase{"stream.mp3", "http://h/list.pls", Kind::pls},
    KindCase{"stream.mp3", "http://h/list.pls/", Kind::pls},
    KindCase{"stream.mp3", "http://h/list.M3U", Kind::m3u},
    KindCase{"stream.mp3", "http://h/list.m3u8", Kind::m3u},
    KindCase{"stream.mp3", "http://h/list.xspf", Kind::xspf},
    KindCase{"stream.mp3", "http://h/list.mp3", std::nullopt},
    KindCase{"", nullptr, std::nullopt},
    KindCase{" \n\t\r ", "http://h/x.txt", std::nullopt}));

// ---- streams

struct StreamsCase {
    const char *label;
    const char *text;
    // Relative entries are resolved against this; with nullptr they are dropped.
    const char *base;
    // In output order, repeats already removed, and spelled as texts() writes them, for example
    // with a lower-case scheme.
    std::vector<const char *> expected;
};

void PrintTo(const StreamsCase &c, std::ostream *out)
{
    *out << c.label;
}

class PlaylistStreams : public testing::TestWithParam<StreamsCase> {};

TEST_P(PlaylistStreams, ListsTheAddresses)
{
    const StreamsCase &c = GetParam();
    QStringList expected;
    for (const char *url : c.expected)
        expected.append(QString::fromUtf8(url));
    EXPECT_EQ(texts(Playlist::streams(QString::fromUtf8(c.text), address(c.base))), expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Table, PlaylistStreams, testing::Values(
    StreamsCase{"hls gives nothing", "#EXTM3U\n#EXT-X-TARGETDURATION:10\nhttp://h/seg1.ts\n", "http://h/live.m3u8", {}},
    StreamsCase{"unknown text gives nothing", "hello", "http://h/x", {}},
    StreamsCase{"pls in line order, not by number",
        "[playlist]\nFile2=http://h/two\nFile1=http://h/one\nNumberOfEntries=2\n", nullptr,
        {"http://h/two", "http://h/one"}},
    StreamsCase{"pls blanks around the sign, relative to the base",
        "[playlist]\nFile1 = stream.mp3\n", "http://h/radio/list.pls", {"http://h/radio/stream.mp3"}},
    StreamsCase{"pls leading signs dropped", "[playlist]\n==File1=http://h/a\n", nullptr, {"http://h/a"}},
    StreamsCase{"pls key in capitals, value keeps later signs",
        "[playlist]\nFILE1=http://h/a?x=1&y=2\nTitle1=A\nLength1=-1\nVersion=2", nullptr, {"http://h/a?x=1&y=2"}},
    StreamsCase{"pls relative without base", "[playlist]\nFile1=a.mp3\nFile2=/b.mp3\n", nullptr, {}},
    StreamsCase{"pls empty value and missing sign",
        "[playlist]\nFile1=\nFile2\nFile3=http://h/c\n", nullptr, {"http://h/c"}},
    StreamsCase{"pls relative against a local file", "[playlist]\nFile1=a.mp3\nFile2=http://h/b\n",
        "file:///home/u/list.pls", {"http://h/b"}},
    StreamsCase{"pls CR LF", "[playlist]\r\nFile1=http://h/a\r\nFile2=http://h/b\r\n", nullptr,
        {"http://h/a", "http://h/b"}},
    StreamsCase{"m3u title line and one address", "#EXTM3U\n#EXTINF:-1,Jazz\nhttp://h/jazz\n", nullptr,
        {"http://h/jazz"}},
    StreamsCase{"m3u repeats once, first place kept",
        "http://h/a\nhttp://h/b\nhttp://h/a\n", nullptr, {"http://h/a", "http://h/b"}},
    StreamsCase{"m3u schemes", "#EXTM3U\nmms://h/x\nrtsp://h/y\nICY://h/z\nftp://h/f\nhttps://h/s\n", nullptr,
        {"icy://h/z", "https://h/s"}},
    StreamsCase{"m3u host and port without scheme", "#EXTM3U\nexample.com:8000/live\n", "http://b/list.m3u", {}},
    StreamsCase{"m3u escaped ampersand", "http://h/s?a=1&amp;b=2\n", nullptr, {"http://h/s?a=1&b=2"}},
    StreamsCase{"m3u blanks and tabs around, comments", "#EXTM3U\n\t http://h/a \t\n # note\n", nullptr,
        {"http://h/a"}},
    StreamsCase{"m3u every line break",
        "http://h/a\rhttp://h/b\u0085http://h/c\u2028http://h/d\u2029http://h/e\fhttp://h/f\vhttp://h/g\r\nhttp://h/h",
        nullptr,
        {"http://h/a", "http://h/b", "http://h/c", "http://h/d", "http://h/e", "http://h/f", "http://h/g",
         "http://h/h"}},
    StreamsCase{"m3u relative entries", "#EXTM3U\nlive.aac\n//mirror.example/live\n../up.mp3\n",
        "http://h/radio/list.m3u",
        {"http://h/radio/live.aac", "http://mirror.example/live", "http://h/up.mp3"}},
    StreamsCase{"m3u blank inside an address", "#EXTM3U\nhttp://h/a b\nhttp://h/c\n", nullptr, {"http://h/c"}},
    StreamsCase{"html error page",
        "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>\n"
        "<body><a href=\"http://h/\">Home</a></body></html>\n",
        "http://h/list.m3u", {}},
    StreamsCase{"asx refs in order, quotes of either kind, attribute in capitals",
        "<asx version=\"3.0\"><entry><title>A</title><ref href='http://h/a'/>\n<REF HREF=\"http://h/b\" />"
        "</entry><entryref href=\"http://h/c\"/><refx href=\"http://h/d\"/><ref class=\"x\" href=\"mms://h/e\"/>"
        "<ref href=\"http://h/a\"/></asx>",
        nullptr, {"http://h/a", "http://h/b"}},
    StreamsCase{"asx relative ref", "<ASX version=\"3\"><entry><ref href=\"low.mp3\"/></entry></ASX>",
        "http://h/x/list.asx", {"http://h/x/low.mp3"}},
    StreamsCase{"xspf locations",
        "<?xml version=\"1.0\"?><playlist xmlns=\"http://xspf.org/ns/0/\"><trackList>"
        "<track><location>\n  http://h/a?x=1&amp;y=2 \n</location></track>"
        "<track><LOCATION>http://h/b</LOCATION></track><track><location></location></track>"
        "</trackList></playlist>",
        nullptr, {"http://h/a?x=1&y=2", "http://h/b"}}));

// ---- line splitting and the steps it shares

TEST(Playlist, LinesCutAtEveryBreakAndDropEmptyOnes)
{
    struct Case {
        const char *text;
        QStringList expected;
    };
    // Dropping empty lines is what makes CR LF act as one break. Blanks survive, so " a " and a
    // lone tab come back unchanged and trimming is left to a later step.
    const Case cases[] = {
        {"", {}},
        {"\n\r\n\r", {}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\rb\n\nc", {"a", "b", "c"}},
        {"a\u0085b\u2028c\u2029d\ve\ff", {"a", "b", "c", "d", "e", "f"}},
        {" a \n\t", {" a ", "\t"}},
        // Tabs and other separators are not line breaks.
        {"a\tb\u00a0c", {"a\tb\u00a0c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Playlist::lines(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Playlist, ResolveRefusesWhatIsNoStream)
{
    // A valid http base is passed to most of the refusals below, so they cannot be explained by a
    // missing base.
    const std::optional<QUrl> base = address("http://h/dir/list.pls");
    EXPECT_EQ(Playlist::resolve(QStringLiteral("  \n "), base), std::nullopt);
    // The entity is decoded first, leaving "&", which is relative and has no base.
    EXPECT_EQ(Playlist::resolve(QStringLiteral("&amp;"), std::nullopt), std::nullopt);
    EXPECT_EQ(Playlist::resolve(QStringLiteral("data:audio/mpeg,abc"), base), std::nullopt);
    EXPECT_EQ(Playlist::resolve(QStringLiteral("file:///etc/passwd"), base), std::nullopt);
    // The entry names no scheme, but joined to a local base it becomes a file address, so the
    // scheme has to be checked after resolving, not before.
    EXPECT_EQ(Playlist::resolve(QStringLiteral("/etc/passwd"), address("file:///home/u/a.m3u")), std::nullopt);
    EXPECT_EQ(Playlist::resolve(QStringLiteral("http://h/a\"b"), base), std::nullopt);
    // A leading slash replaces the whole path of the base, so "dir" is gone.
    EXPECT_EQ(Playlist::resolve(QStringLiteral("/live"), base), address("http://h/live"));
    // A scheme without a host passes here; the connection refuses it.
    EXPECT_EQ(Playlist::resolve(QStringLiteral("http:live"), std::nullopt), address("http:live"));
}

// ---- the one reader of each format, which the stream side and the file import side share

TEST(PlaylistItems, EachFormatGivesItsAddressesWithTitlesNumbersAndGroups)
{
    using Item = PlaylistItem;
    const auto some = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    struct Case {
        const char *label;
        // Passed straight to items, so a wrong guess by kind cannot affect these rows.
        Kind kind;
        const char *text;
        QList<Item> expected;
    };
    // Addresses stay raw at this stage: "rel.mp3" and "c.mp3" are not resolved. The number comes
    // from the key, so File2 gives 2 and Filex gives none yet is still listed, and Title2 finds
    // File2 even from the line above. An empty title becomes nullopt, not "". The group is the
    // position for M3U and PLS, but in ASX the index of the entry: both refs of the first entry
    // have group 0 and share its title, and the next entry has group 1.
    const Case cases[] = {
        {"m3u: a title belongs to the next address line only", Kind::m3u,
         "#EXTM3U\n#EXTINF:-1, Jazz \n http://h/a \nhttp://h/b\n#EXTINF:-1,\nrel.mp3\n",
         {Item{"http://h/a", some("Jazz"), std::nullopt, 0}, Item{"http://h/b", std::nullopt, std::nullopt, 1},
          Item{"rel.mp3", std::nullopt, std::nullopt, 2}}},
        {"pls: line order kept, numbers and titles carried, a title line may come first", Kind::pls,
         "[playlist]\nTitle2=Two\nFile2=http://h/two\nFile1 = http://h/one\nFilex=http://h/x\nTitle1=\n",
         {Item{"http://h/two", some("Two"), 2, 0}, Item{"http://h/one", std::nullopt, 1, 1},
          Item{"http://h/x", std::nullopt, std::nullopt, 2}}},
        {"asx: refs grouped by entry, refs outside an entry are none", Kind::asx,
         "<asx><ref href=\"http://h/out\"/><entry><title>A &amp; B</title><ref href=\"http://h/a\"/>"
         "<ref href='http://h/b'/></entry><entry><ref href=\"c.mp3\"/></entry></asx>",
         {Item{"http://h/a", some("A & B"), std::nullopt, 0}, Item{"http://h/b", some("A & B"), std::nullopt, 0},
          Item{"c.mp3", std::nullopt, std::nullopt, 1}}},
        // The playlist's own <location> says where the list lives; it is no stream.
        {"xspf: locations of tracks only, entities decoded", Kind::xspf,
         "<playlist xmlns=\"http://xspf.org/ns/0/\"><location>http://h/list.xspf</location><trackList>"
         "<track><title>T</title><location>http://h/a?x=1&amp;y=2</location></track></trackList></playlist>",
         {Item{"http://h/a?x=1&y=2", some("T"), std::nullopt, 0}}},
        {"hls: segments are no stations", Kind::hls, "#EXTM3U\n#EXT-X-TARGETDURATION:10\nseg.ts\n", {}},
    };
    for (const Case &c : cases) {
        const QList<Item> got = Playlist::items(QString::fromUtf8(c.text), c.kind);
        // Must be fatal, because the loop below indexes expected by the size of got. It also ends
        // the test, so later formats are not checked after a wrong count.
        ASSERT_EQ(got.size(), c.expected.size()) << c.label;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got.at(i).address, c.expected.at(i).address) << c.label << " #" << i;
            EXPECT_EQ(got.at(i).title, c.expected.at(i).title) << c.label << " #" << i;
            EXPECT_EQ(got.at(i).number, c.expected.at(i).number) << c.label << " #" << i;
            EXPECT_EQ(got.at(i).group, c.expected.at(i).group) << c.label << " #" << i;
        }
    }
}

TEST(PlaylistItems, BothSidesReadTheSameAddressesOfOneFile)
{
    // The stream side plays what the import side would store, save for its own resolving rules.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?><playlist xmlns=\"http://xspf.org/ns/0/\"><location>http://h/self.xspf</location>"
        "<trackList><track><location>http://h/a</location><location>http://h/b</location></track>"
        "<track><location>http://h/c</location></track></trackList></playlist>");
    QStringList imported;
    // An entry can hold several addresses, as the first track here does, so the groups are
    // flattened to compare with the plain list of streams.
    for (const PlaylistEntry &entry : Playlist::entries(text))
        for (const QUrl &url : entry.urls)
            imported.append(url.toString());
    // The left side is fully encoded and the right side is not. They agree because these addresses
    // have nothing to escape; one with escaped characters could differ in spelling alone.
    EXPECT_EQ(texts(Playlist::streams(text)), imported);
    // Guards against both readers being wrong in the same way, for example both returning nothing
    // or both listing self.xspf.
    EXPECT_EQ(imported, (QStringList{"http://h/a", "http://h/b", "http://h/c"}));
}

TEST(Playlist, ExtensionsAreTheSixMarkers)
{
    // A set comparison, so order is free, but the spelling is fixed: lower case and without the
    // dot.
    EXPECT_EQ(Playlist::extensions(),
              (QSet<QString>{"pls", "m3u", "m3u8", "asx", "wax", "xspf"}));
}

} // namespace
