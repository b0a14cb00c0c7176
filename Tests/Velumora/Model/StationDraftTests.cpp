/*
 * Checks the editable form of a station on its way in and out. A draft starts blank, from an
 * address or from an existing station; its text fields are then changed, validStreams() and
 * canSave() judge them, and station() turns them back into a record. Given the old station,
 * station() keeps what the draft does not carry; given none, it makes a new one with its own id.
 * Most tests are tables whose rows are independent, since each builds a fresh draft.
 */
#include "Support/QtPrinters.h"
#include "Velumora/Model/StationDraft.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<QUrl> &urls)
{
    QStringList out;
    for (const QUrl &url : urls)
        out.append(url.toString());
    return out;
}

StationDraft withLines(const QStringList &lines)
{
    StationDraft draft;
    draft.streams = lines;
    return draft;
}

TEST(StationDraftTest, ValidStreams)
{
    // Lines are trimmed, then kept if they parse, have a host and use an accepted scheme. Repeats
    // are found by the trimmed text and not by the parsed address, so two spellings of a host both
    // stay although they end up equal. Qt's tolerant parsing would turn the inner blank into %20,
    // so that row holds only with a stricter parse.
    const struct {
        const char *name;
        QStringList lines;
        QStringList valid;
    } cases[] = {
        {"blank, padded http, ftp", {"", "  http://radio.example/live \n", "ftp://radio.example/live"}, {"http://radio.example/live"}},
        {"same trimmed text twice", {"http://a.example/x", " http://a.example/x "}, {"http://a.example/x"}},
        {"host case differs", {"http://A.example/x", "http://a.example/x"}, {"http://a.example/x", "http://a.example/x"}},
        {"no scheme", {"radio.example/live"}, {}},
        {"http without host", {"http:///live"}, {}},
        {"icy and https", {"icy://r.example:8000/m", "HTTPS://r.example/m"}, {"icy://r.example:8000/m", "https://r.example/m"}},
        {"inner blank does not parse", {"http://r.example/a b"}, {}},
        {"no lines", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(withLines(c.lines).validStreams()), c.valid) << c.name;
}

TEST(StationDraftTest, CanSave)
{
    // Both halves are needed: a name that is not blank after trimming, and at least one line that
    // validStreams() accepts.
    const struct {
        const char *name;
        QString stationName;
        QStringList lines;
        bool canSave;
    } cases[] = {
        {"blank name", " \t\n", {"http://r.example/"}, false},
        {"name and stream", " R ", {"http://r.example/"}, true},
        {"name without a valid stream", "R", {"", "ftp://r.example/"}, false},
        {"empty", "", {""}, false},
    };
    for (const auto &c : cases) {
        StationDraft draft = withLines(c.lines);
        draft.name = c.stationName;
        EXPECT_EQ(draft.canSave(), c.canSave) << c.name;
    }
}

TEST(StationDraftTest, BlankAndAddressDrafts)
{
    const QUuid folder = QUuid::createUuid();
    const StationDraft blank(folder);
    // A blank draft has one empty line to type into, unlike editing a station without streams,
    // which gives no lines.
    EXPECT_EQ(blank.streams, QStringList{QString()});
    EXPECT_TRUE(blank.name.isEmpty());
    EXPECT_EQ(blank.folder, folder);
    EXPECT_FALSE(blank.stationID);
    // Two drafts made alike must still be told apart by their ids.
    EXPECT_NE(StationDraft().id, StationDraft().id);

    const StationDraft fromURL(std::nullopt, QUrl(QStringLiteral("http://stream.example.org:8000/live.mp3")));
    EXPECT_EQ(fromURL.streams, QStringList{QStringLiteral("http://stream.example.org:8000/live.mp3")});
    // The suggested name is the host alone, without port or path; an address with no host, as
    // below, suggests nothing.
    EXPECT_EQ(fromURL.name, QStringLiteral("stream.example.org"));

    const StationDraft hostless(std::nullopt, QUrl(QStringLiteral("file:///tmp/x.m3u")));
    EXPECT_TRUE(hostless.name.isEmpty());
}

TEST(StationDraftTest, EditingAStation)
{
    // Language, codec, bitrate and the featured mark are filled in so that losing any of them on
    // saving would make the final comparison fail.
    Station station;
    station.id = QStringLiteral("own:abc");
    station.name = QStringLiteral("Хвиля");
    station.streams = {QUrl(QStringLiteral("http://a.example/1")), QUrl(QStringLiteral("https://b.example/2"))};
    station.homepage = QUrl(QStringLiteral("https://hvylia.example/"));
    station.countryCode = QStringLiteral("UA");
    station.tags = {QStringLiteral("rock"), QStringLiteral("indie")};
    station.logo = QUrl(QStringLiteral("https://hvylia.example/logo.png"));
    station.languageCode = QStringLiteral("uk");
    station.codec = QStringLiteral("MP3");
    station.bitrate = 128;
    station.featured = true;

    const StationDraft draft = StationDraft::editing(station);
    EXPECT_EQ(draft.stationID, station.id);
    EXPECT_EQ(draft.streams, (QStringList{"http://a.example/1", "https://b.example/2"}));
    EXPECT_EQ(draft.homepage, QStringLiteral("https://hvylia.example/"));
    EXPECT_EQ(draft.genre, QStringLiteral("rock"));
    EXPECT_FALSE(draft.folder);

    // Saving untouched keeps what the editor does not show and only the first tag.
    Station expected = station;
    // The draft holds a single genre, taken from the first tag, so "indie" does not survive a
    // save.
    expected.tags = {QStringLiteral("rock")};
    EXPECT_EQ(draft.station(station), expected);

    Station bare;
    bare.id = QStringLiteral("x");
    const StationDraft none = StationDraft::editing(bare);
    EXPECT_TRUE(none.streams.isEmpty());
    EXPECT_TRUE(none.homepage.isEmpty());
    EXPECT_FALSE(none.genre);
}

TEST(StationDraftTest, Homepages)
{
    const struct {
        const char *typed;
        std::optional<QString> saved;
    } cases[] = {
        {"radio.example", QStringLiteral("https://radio.example")},
        {"  radio.example/about ", QStringLiteral("https://radio.example/about")},
        {"ftp://radio.example/", QStringLiteral("ftp://radio.example/")},
        {"http://radio.example", QStringLiteral("http://radio.example")},
        {" \n ", std::nullopt},
        {"", std::nullopt},
        {"bad host^", std::nullopt},
    };
    Station old;
    old.id = QStringLiteral("own:1");
    // Each row starts from a station that has a homepage, so an empty result proves the old one
    // was cleared and not kept.
    old.homepage = QUrl(QStringLiteral("https://old.example/"));
    for (const auto &c : cases) {
        StationDraft draft = StationDraft::editing(old);
        draft.homepage = QString::fromUtf8(c.typed);
        const Station saved = draft.station(old);
        if (c.saved)
            EXPECT_EQ(saved.homepage, QUrl(*c.saved)) << c.typed;
        else
            EXPECT_FALSE(saved.homepage) << c.typed;
    }
}

TEST(StationDraftTest, SavingANewDraft)
{
    StationDraft draft;
    draft.name = QStringLiteral("  Нова  ");
    // Padding is trimmed on saving, and the line that is no address is dropped without stopping
    // the save.
    draft.streams = {QStringLiteral(" http://n.example/s "), QStringLiteral("nonsense")};
    draft.countryCode = QStringLiteral("PL");
    const Station station = draft.station(std::nullopt);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^own:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(station.id)
                    .hasMatch())
        << station.id.toStdString();
    EXPECT_EQ(station.name, QStringLiteral("Нова"));
    EXPECT_EQ(station.streams, QList<QUrl>{QUrl(QStringLiteral("http://n.example/s"))});
    EXPECT_EQ(station.countryCode, QStringLiteral("PL"));
    EXPECT_TRUE(station.tags.isEmpty());
    EXPECT_FALSE(station.logo);
    EXPECT_FALSE(station.featured);
    // Each call without an old station makes a new id, so saving one draft twice this way gives
    // two stations.
    EXPECT_NE(draft.station(std::nullopt).id, station.id);
}

} // namespace
