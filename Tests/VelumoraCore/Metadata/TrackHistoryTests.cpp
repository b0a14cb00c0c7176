/*
 * Checks the play history, a list with the newest entry first. Through begin a title either
 * reopens the newest entry, which returns nothing, or becomes a new entry, which is returned and
 * closes the one still running; end closes the running entry without starting another. The
 * remaining tests cover edits by identifier, interval queries and artist ranking over that list,
 * and its JSON forms, where one bad entry makes the whole document unreadable. Times are mostly
 * offsets in seconds from one fixed moment.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Metadata/TrackHistory.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

// Stands outside the unnamed namespace so that GoogleTest can find it through the namespace of its
// argument.
void PrintTo(const TrackHistory::ArtistRow &row, std::ostream *out)
{
    *out << '(' << row.name.toStdString() << ", " << row.plays << ')';
}

namespace {

// Has no fraction of a second, which matters because the iso8601 reader refuses fractions and the
// round trips compare entries exactly.
const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(18, 4, 5), QTimeZone::utc());

TrackInfo both(const QString &artist, const QString &title)
{
    return TrackInfo{artist, title};
}

// The artist is absent here, which is not the same as an empty one: an empty artist still brings
// the dash into the display text.
TrackInfo titleOnly(const QString &title)
{
    return TrackInfo{std::nullopt, title};
}

// The fields stand in the order artwork, appleMusic, album, duration.
const TrackDetails albumOnly{std::nullopt, std::nullopt, QStringLiteral("Album"), std::nullopt};
const TrackDetails otherAlbum{std::nullopt, std::nullopt, QStringLiteral("Other"), std::nullopt};

// Passes on the result of begin: the new entry, or nothing when the newest entry was reopened.
// Callers that need a new entry must therefore use a title that differs from the newest one.
std::optional<PlayedTrack> beginAt(TrackHistory &history, const TrackInfo &track, const QString &station, qint64 seconds,
                                   const std::optional<TrackDetails> &details = std::nullopt)
{
    return history.begin(track, station, QStringLiteral("Name of ") + station, t0.addSecs(seconds), PlayedTrack::Source::stream, details);
}

// The newest entry ran from 0 to 100 s on station "a" with this track.
struct ReopenCase {
    const char *name;
    TrackInfo first;
    TrackInfo second;
    QString secondStation;
    qint64 secondAt; // seconds after the first entry's end at 100 s; negative for a running entry
    bool reopens;
};

std::ostream &operator<<(std::ostream &out, const ReopenCase &c)
{
    return out << c.name;
}

class TrackHistoryReopen : public testing::TestWithParam<ReopenCase> {};

TEST_P(TrackHistoryReopen, ReopensOnlyTheSameTitleOnTheSameStationSoonAfter)
{
    const ReopenCase &c = GetParam();
    TrackHistory history;
    const std::optional<PlayedTrack> first = beginAt(history, c.first, QStringLiteral("a"), 0);
    ASSERT_TRUE(first);
    if (c.secondAt >= 0)
        history.end(t0.addSecs(100));
    // With a negative offset the first entry is left running and the second title arrives at 50 s.
    // Otherwise the offset counts from the end at 100 s, so 899 means 999 s after the start.
    const qint64 at = c.secondAt >= 0 ? 100 + c.secondAt : 50;
    const std::optional<PlayedTrack> second = beginAt(history, c.second, c.secondStation, at);
    if (c.reopens) {
        // An empty result is how begin reports a reopening.
        EXPECT_FALSE(second);
        ASSERT_EQ(history.tracks.size(), 1);
        ASSERT_TRUE(history.current());
        EXPECT_EQ(history.current()->id, first->id);
        EXPECT_EQ(history.current()->started, t0);
        // The first spelling stays, even when the second title differs in case, accents or blanks.
        EXPECT_EQ(history.current()->title, c.first.title);
    } else {
        ASSERT_TRUE(second);
        ASSERT_EQ(history.tracks.size(), 2);
        EXPECT_EQ(history.current(), second);
        EXPECT_NE(second->id, first->id);
        // A running entry is closed at the moment its successor starts, here 50 s; one that had
        // already ended keeps its end at 100 s.
        EXPECT_EQ(history.tracks[1].ended, t0.addSecs(c.secondAt >= 0 ? 100 : 50));
    }
}

// A pause of 899 seconds reopens and one of 900 does not. Texts are compared as displayed, so
// artist A with title T equals a lone title "A — T", but an empty artist leaves a dash that a lone
// title lacks. Letter case, accents and full-width forms are ignored. Blanks, tabs and no-break
// spaces are trimmed from the ends, while line breaks are kept and make the titles differ. A
// change of station or title adds an entry even without a pause.
INSTANTIATE_TEST_SUITE_P(Table, TrackHistoryReopen, testing::Values(
    ReopenCase{"RunningSameTitle", both("A", "T"), both("A", "T"), "a", -1, true},
    ReopenCase{"After899Seconds", both("A", "T"), both("A", "T"), "a", 899, true},
    ReopenCase{"After900Seconds", both("A", "T"), both("A", "T"), "a", 900, false},
    ReopenCase{"AtOnceAfterEnd", both("A", "T"), both("A", "T"), "a", 0, true},
    ReopenCase{"OtherStation", both("A", "T"), both("A", "T"), "b", 1, false},
    ReopenCase{"OtherStationWhileRunning", both("A", "T"), both("A", "T"), "b", -1, false},
    ReopenCase{"OtherTitle", both("A", "T"), both("A", "U"), "a", 1, false},
    ReopenCase{"OtherTitleWhileRunning", both("A", "T"), both("A", "U"), "a", -1, false},
    ReopenCase{"LetterCase", both("Океан Ельзи", "Обійми"), both("ОКЕАН ЕЛЬЗИ", "обійми"), "a", 10, true},
    ReopenCase{"Accents", both("Beyoncé", "Déjà Vu"), both("Beyonce", "Deja Vu"), "a", 10, true},
    ReopenCase{"Width", both("ABC", "Song"), both(QStringLiteral("\uFF21\uFF22\uFF23"), "Song"), "a", 10, true},
    ReopenCase{"BlanksAndTabsAtEnds", both("A", "T"), both(" \tA", "T \t"), "a", 10, true},
    ReopenCase{"NoBreakSpaceAtEnd", both("A", "T"), both("A", QStringLiteral("T\u00A0")), "a", 10, true},
    ReopenCase{"LineBreakAtEndKeepsApart", both("A", "T"), both("A", "T\n"), "a", 10, false},
    ReopenCase{"LineBreakAtStartKeepsApart", both("A", "T"), both("\nA", "T"), "a", 10, false},
    ReopenCase{"ArtistAndTitleMatchTheirDisplay", both("A", "T"), titleOnly(QStringLiteral("A \u2014 T")), "a", 10, true},
    ReopenCase{"EmptyArtistIsNotAbsent", both("", "T"), titleOnly("T"), "a", 10, false}));

TEST(TrackHistory, ReopeningKeepsTheEntryAndFillsOnlyMissingDetails)
{
    TrackHistory history;
    const auto first = history.begin(both("A", "T"), QStringLiteral("a"), QStringLiteral("Old name"), t0, PlayedTrack::Source::shazam, std::nullopt);
    ASSERT_TRUE(first);
    history.end(t0.addSecs(60));
    // Differs from the first call in letter case, station name, source and details, so the checks
    // below show which of these a reopening takes over: only the details, because the entry had
    // none.
    EXPECT_FALSE(history.begin(both("a", "t"), QStringLiteral("a"), QStringLiteral("New name"), t0.addSecs(70), PlayedTrack::Source::stream, albumOnly));
    PlayedTrack reopened = history.tracks.front();
    EXPECT_EQ(reopened.id, first->id);
    EXPECT_EQ(reopened.artist, QStringLiteral("A"));
    EXPECT_EQ(reopened.title, QStringLiteral("T"));
    EXPECT_EQ(reopened.stationName, QStringLiteral("Old name"));
    EXPECT_EQ(reopened.started, t0);
    EXPECT_EQ(reopened.source, PlayedTrack::Source::shazam);
    // Reopening removes the end, so the ten seconds of pause become part of the entry.
    EXPECT_FALSE(reopened.ended);
    EXPECT_EQ(reopened.details, albumOnly);

    history.end(t0.addSecs(80));
    EXPECT_FALSE(history.begin(both("A", "T"), QStringLiteral("a"), QStringLiteral("x"), t0.addSecs(90), PlayedTrack::Source::stream, otherAlbum));
    // Details already present are not replaced by those of a later reopening.
    EXPECT_EQ(history.tracks.front().details, albumOnly);
}

TEST(TrackHistory, NewEntryTakesEverythingGiven)
{
    TrackHistory history;
    const auto entry = history.begin(both("A", "T"), QStringLiteral("s1"), QStringLiteral("Station"), t0, PlayedTrack::Source::shazam, albumOnly);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->id.isNull());
    EXPECT_EQ(entry->artist, QStringLiteral("A"));
    EXPECT_EQ(entry->title, QStringLiteral("T"));
    EXPECT_EQ(entry->stationID, QStringLiteral("s1"));
    EXPECT_EQ(entry->stationName, QStringLiteral("Station"));
    EXPECT_EQ(entry->started, t0);
    EXPECT_FALSE(entry->ended);
    EXPECT_EQ(entry->source, PlayedTrack::Source::shazam);
    EXPECT_EQ(entry->details, albumOnly);
    // The returned copy equals the stored entry in full, identifier included.
    EXPECT_EQ(history.tracks, QList<PlayedTrack>{*entry});
}

TEST(TrackHistory, AddingBeyondTheLimitDropsTheOldest)
{
    TrackHistory history;
    // Each number is a new title, so no call reopens and the list fills up to the limit exactly.
    for (qint64 i = 0; i < TrackHistory::limit; ++i)
        ASSERT_TRUE(beginAt(history, titleOnly(QString::number(i)), QStringLiteral("a"), i));
    ASSERT_EQ(history.tracks.size(), 3000);
    // Title i sits at index 2999 - i, so index 2998 holds title "1". The next addition pushes out
    // title "0" and leaves this one at the back.
    const QUuid secondOldest = history.tracks[2998].id;
    ASSERT_TRUE(beginAt(history, titleOnly(QStringLiteral("new")), QStringLiteral("a"), 5000));
    ASSERT_EQ(history.tracks.size(), 3000);
    EXPECT_EQ(history.tracks.back().id, secondOldest);
    EXPECT_EQ(history.tracks.front().title, QStringLiteral("new"));
}

TEST(TrackHistory, LongerStoredHistoryIsReadWholeAndCutAtTheNextNewEntry)
{
    QJsonArray entries;
    // Builds more entries than the limit, newest first as the list expects: each starts ten
    // seconds before the previous one and lasts five.
    for (int i = 0; i < 3500; ++i) {
        PlayedTrack track(QUuid::createUuid(), titleOnly(QString::number(i)), QStringLiteral("a"), QStringLiteral("A"),
                          t0.addSecs(-i * 10), PlayedTrack::Source::stream, std::nullopt);
        track.ended = track.started.addSecs(5);
        entries.append(track.toJson(JsonDate::Form::iso8601));
    }
    auto history = TrackHistory::fromJson(QJsonObject{{"tracks", entries}});
    ASSERT_TRUE(history);
    // Reading does not apply the limit, so nothing stored is lost merely by loading it.
    EXPECT_EQ(history->tracks.size(), 3500);
    // Reopening adds nothing, so it cuts nothing.
    EXPECT_FALSE(history->begin(titleOnly("0"), QStringLiteral("a"), QStringLiteral("A"), t0.addSecs(10), PlayedTrack::Source::stream, std::nullopt));
    EXPECT_EQ(history->tracks.size(), 3500);
    ASSERT_TRUE(history->begin(titleOnly("new"), QStringLiteral("a"), QStringLiteral("A"), t0.addSecs(20), PlayedTrack::Source::stream, std::nullopt));
    ASSERT_EQ(history->tracks.size(), 3000);
    // The new entry takes one of the 3000 places and titles "0" to "2998" take the other 2999, so
    // 501 old entries go at once.
    EXPECT_EQ(history->tracks.back().title, QStringLiteral("2998"));
}

TEST(TrackHistory, EndClosesOnlyTheRunningNewestEntryAndNeverBeforeItsStart)
{
    TrackHistory history;
    history.end(t0); // empty: nothing happens
    EXPECT_TRUE(history.tracks.isEmpty());
    EXPECT_FALSE(history.current());

    beginAt(history, titleOnly("T"), QStringLiteral("a"), 100);
    history.end(t0.addSecs(40));
    // The end is raised to the start, since 40 s lies before 100 s. The entry then counts as ended
    // with zero seconds heard, not with a negative time.
    EXPECT_EQ(history.tracks.front().ended, t0.addSecs(100));
    EXPECT_EQ(history.tracks.front().heard(t0.addSecs(1000)), 0.0);
    EXPECT_FALSE(history.current());

    history.end(t0.addSecs(500)); // already ended: stays
    EXPECT_EQ(history.tracks.front().ended, t0.addSecs(100));
}

TEST(TrackHistory, HeardCountsToTheEndOrToNow)
{
    PlayedTrack track(QUuid::createUuid(), titleOnly("T"), "a", "A", t0, PlayedTrack::Source::stream, std::nullopt);
    EXPECT_EQ(track.heard(t0.addSecs(30)), 30.0);
    EXPECT_EQ(track.heard(t0.addMSecs(90500)), 90.5);
    // A current time before the start gives zero, not -30.
    EXPECT_EQ(track.heard(t0.addSecs(-30)), 0.0);
    track.ended = t0.addSecs(45);
    // Once an end is set the current time no longer matters, even if it lies before that end.
    EXPECT_EQ(track.heard(t0.addSecs(30)), 45.0);
    EXPECT_EQ(track.heard(t0.addSecs(3000)), 45.0);
}

TEST(TrackHistory, DisplayAndInfo)
{
    PlayedTrack track(QUuid::createUuid(), both("A", "T"), "a", "A", t0, PlayedTrack::Source::stream, std::nullopt);
    EXPECT_EQ(track.display(), QStringLiteral("A \u2014 T"));
    EXPECT_EQ(track.info(), both("A", "T"));
    // The optional still holds a value, an empty text, so the dash stays. Only the reset below
    // takes it away.
    track.artist = QString();
    EXPECT_EQ(track.display(), QStringLiteral(" \u2014 T"));
    track.artist.reset();
    EXPECT_EQ(track.display(), QStringLiteral("T"));
}

TEST(TrackHistory, SetDetailsRemoveAndClear)
{
    TrackHistory history;
    const auto a = beginAt(history, titleOnly("1"), "a", 0);
    const auto b = beginAt(history, titleOnly("2"), "a", 10);
    const auto c = beginAt(history, titleOnly("3"), "a", 20);
    // Newest first, the list is c, b, a, which puts b at index 1.
    history.setDetails(albumOnly, b->id);
    EXPECT_EQ(history.tracks[1].details, albumOnly);
    history.setDetails(otherAlbum, b->id);
    // Unlike a reopening, setDetails replaces details that are already there.
    EXPECT_EQ(history.tracks[1].details, otherAlbum);
    const TrackHistory before = history;
    // An unknown identifier changes nothing, and remove below skips one in the same way.
    history.setDetails(albumOnly, QUuid::createUuid());
    EXPECT_EQ(history, before);

    history.remove({a->id, c->id, QUuid::createUuid()});
    ASSERT_EQ(history.tracks.size(), 1);
    EXPECT_EQ(history.tracks.front().id, b->id);
    EXPECT_FALSE(history.current()); // b was closed by c's begin
    history.clear();
    EXPECT_TRUE(history.tracks.isEmpty());
}

TEST(TrackHistory, TracksInAnIntervalIncludeBothEnds)
{
    TrackHistory history;
    // Each entry ends where the next begins, so the one started at 0 runs until 10 and touches the
    // interval's start. It is still left out below, which shows that the start time decides and
    // not an overlap.
    for (qint64 s : {0, 10, 20, 30, 40})
        beginAt(history, titleOnly(QString::number(s)), "a", s);
    QStringList titles;
    for (const PlayedTrack &track : history.tracksIn({t0.addSecs(10), t0.addSecs(30)}))
        titles.append(track.title);
    EXPECT_EQ(titles, (QStringList{"30", "20", "10"}));
}

TEST(TrackHistory, TopArtistsGroupFoldedNamesAndSortByPlaysThenCodePoints)
{
    TrackHistory history;
    qint64 s = 0;
    // Using the running second as the title keeps repeated artists from reopening an entry, so
    // each call counts as one play.
    const auto play = [&](const std::optional<QString> &artist) {
        history.begin(TrackInfo{artist, QString::number(s)}, "a", "A", t0.addSecs(s), PlayedTrack::Source::stream, std::nullopt);
        s += 10;
    };
    play(QStringLiteral("zed"));
    play(QStringLiteral("Beyonce"));
    play(QStringLiteral("abba"));
    play(std::nullopt);
    play(QStringLiteral("Abba"));
    play(QStringLiteral("BEYONCÉ"));
    play(QStringLiteral("Zed"));
    play(std::nullopt);
    play(QStringLiteral("Beyoncé")); // newest of its group
    const DateInterval everything{t0, t0.addSecs(1000)};
    const QList<TrackHistory::ArtistRow> rows = history.topArtists(everything, 10);
    // Spellings that differ only in case or accents form one group, shown in the spelling of its
    // newest play. Abba and Zed tie at two plays and are ordered by name. The two entries without
    // an artist form no row.
    const QList<TrackHistory::ArtistRow> expected{{QStringLiteral("Beyoncé"), 3}, {QStringLiteral("Abba"), 2}, {QStringLiteral("Zed"), 2}};
    EXPECT_EQ(rows, expected);
    // The limit cuts the list after sorting, so the most played artist remains.
    EXPECT_EQ(history.topArtists(everything, 1), expected.first(1));
    EXPECT_TRUE(history.topArtists(everything, 0).isEmpty());
    // Only the interval counts: the newest "Beyoncé" and "Zed" fall outside.
    const QList<TrackHistory::ArtistRow> early = history.topArtists({t0, t0.addSecs(50)}, 10);
    // Up to 50 s, both bounds included, the newest Beyoncé play is the one in capitals and only
    // the lower-case zed has been heard. Names and counts both come from the interval alone.
    const QList<TrackHistory::ArtistRow> expectedEarly{{QStringLiteral("Abba"), 2}, {QStringLiteral("BEYONCÉ"), 2}, {QStringLiteral("zed"), 1}};
    EXPECT_EQ(early, expectedEarly);
}

TEST(TrackHistory, EqualPlaysPutAnUpperCaseInitialFirst)
{
    TrackHistory history;
    history.begin(both("beta", "1"), "a", "A", t0, PlayedTrack::Source::stream, std::nullopt);
    history.begin(both("Gamma", "2"), "a", "A", t0.addSecs(1), PlayedTrack::Source::stream, std::nullopt);
    // G is U+0047 and b is U+0062, so Gamma comes first although the alphabet puts beta before it.
    const QList<TrackHistory::ArtistRow> expected{{QStringLiteral("Gamma"), 1}, {QStringLiteral("beta"), 1}};
    EXPECT_EQ(history.topArtists({t0, t0.addSecs(5)}, 5), expected);
}

// JSON form

PlayedTrack fullEntry()
{
    // Every optional field is filled, the identifier is given in lower case, and the texts contain
    // slashes and Cyrillic letters, so the written form below shows how each is treated.
    PlayedTrack track(QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")), both("A/B", "T"), "st/1", "Ст",
                      t0, PlayedTrack::Source::shazam,
                      TrackDetails{QUrl("https://is1.example/a/600x600bb.jpg"), QUrl("https://music.example/song?i=1"), QStringLiteral("LP"), 212.5});
    // 200 seconds after 18:04:05 is 18:07:25, the end expected in the written text.
    track.ended = t0.addSecs(200);
    return track;
}

TEST(TrackHistoryJson, WritesSortedKeysUpperCaseIdsAndWholeSecondDates)
{
    TrackHistory history;
    // Set directly instead of through begin, which would give the entry an identifier unknown to
    // the test.
    history.tracks = {fullEntry()};
    const QByteArray written = QJsonDocument(history.toJson()).toJson(QJsonDocument::Indented);
    // The comparison is byte for byte: keys in alphabetical order, four blanks per level, slashes
    // not escaped, Cyrillic as plain UTF-8 and a line break at the end. Qt's indented output
    // defines this layout.
    const QByteArray expected = R"({
    "tracks": [
        {
            "artist": "A/B",
            "details": {
                "album": "LP",
                "appleMusic": "https://music.example/song?i=1",
                "artwork": "https://is1.example/a/600x600bb.jpg",
                "duration": 212.5
            },
            "ended": "2025-03-01T18:07:25Z",
            "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
            "source": "shazam",
            "started": "2025-03-01T18:04:05Z",
            "stationID": "st/1",
            "stationName": "Ст",
            "title": "T"
        }
    ]
}
)";
    EXPECT_EQ(written, expected);
    auto read = TrackHistory::fromData(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, history);
}

TEST(TrackHistoryJson, AbsentFieldsAreLeftOutAndReadBack)
{
    TrackHistory history;
    history.begin(titleOnly("T"), "a", "A", t0, PlayedTrack::Source::stream, std::nullopt);
    const QJsonObject entry = history.toJson().value("tracks").toArray().at(0).toObject();
    // Missing artist, details and ended are left out altogether, not written as null, although the
    // reader accepts null for them too.
    EXPECT_EQ(entry.keys(), (QStringList{"id", "source", "started", "stationID", "stationName", "title"}));
    EXPECT_EQ(TrackHistory().toJson(), (QJsonObject{{"tracks", QJsonArray()}}));
    auto read = TrackHistory::fromJson(history.toJson());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, history);
}

struct FileCase {
    const char *name;
    const char *entry; // one entry object, spliced into {"tracks": [...]}
    bool reads;
};

std::ostream &operator<<(std::ostream &out, const FileCase &c)
{
    return out << c.name;
}

class TrackHistoryFile : public testing::TestWithParam<FileCase> {};

TEST_P(TrackHistoryFile, ReadsAllOrNothing)
{
    const FileCase &c = GetParam();
    // A valid entry always comes first, so a refused case proves that one bad entry discards the
    // good one as well.
    const QByteArray good = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"T","stationID":"a","stationName":"A","started":"2025-03-01T18:04:05Z","source":"stream"})";
    const QByteArray data = QByteArray(R"({"tracks":[)") + good + "," + c.entry + "]}";
    auto history = TrackHistory::fromData(data);
    // On a mismatch the reader's own error message is printed, but only if there is an error to
    // ask for it.
    EXPECT_EQ(history.has_value(), c.reads) << (history ? "" : history.error().message().toStdString());
    if (history) {
        EXPECT_EQ(history->tracks.size(), 2);
    }
}

// Joins adjacent string literals, so the argument must itself be a literal. The fixed part already
// ends in a comma; the argument starts directly with its first member.
#define ENTRY(extra) R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","title":"T","stationID":"a","stationName":"A",)" extra "}"

// Optional members may be null or absent, required ones may be neither. Dates need a zone, as Z or
// an offset, and may not carry a fraction. Source names match by exact case, and an identifier is
// refused in braces. Values are not converted, so a number is no artist and text is no duration.
// NullStationName gives the station name twice, since the macro already has one, and expects the
// later null to count.
INSTANTIATE_TEST_SUITE_P(Table, TrackHistoryFile, testing::Values(
    FileCase{"Minimal", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"shazam")"), true},
    FileCase{"NullOptionalsAndUnknownKeys", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","artist":null,"ended":null,"details":null,"rating":5)"), true},
    FileCase{"DetailsWithAlbumOnly", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","details":{"album":"X"})"), true},
    FileCase{"DateWithOffset", ENTRY(R"("started":"2025-03-01T20:04:05+02:00","source":"stream")"), true},
    FileCase{"UnknownSource", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"radio")"), false},
    FileCase{"SourceInCapitals", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"Stream")"), false},
    FileCase{"MissingStarted", ENTRY(R"("source":"stream")"), false},
    FileCase{"NullStarted", ENTRY(R"("started":null,"source":"stream")"), false},
    FileCase{"StartedWithFraction", ENTRY(R"("started":"2025-03-01T18:04:05.250Z","source":"stream")"), false},
    FileCase{"StartedWithoutZone", ENTRY(R"("started":"2025-03-01T18:04:05","source":"stream")"), false},
    FileCase{"StartedAsNumber", ENTRY(R"("started":762545045,"source":"stream")"), false},
    FileCase{"EndedNotADate", ENTRY(R"("started":"2025-03-01T18:04:05Z","ended":"soon","source":"stream")"), false},
    FileCase{"ArtistAsNumber", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","artist":7)"), false},
    FileCase{"DurationAsText", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","details":{"duration":"212"})"), false},
    FileCase{"ArtworkNotAnAddress", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","details":{"artwork":"http://bad host/"})"), false},
    FileCase{"DetailsNotAnObject", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","details":"x")"), false},
    FileCase{"IdNotAUuid", R"({"id":"not-a-uuid","title":"T","stationID":"a","stationName":"A","started":"2025-03-01T18:04:05Z","source":"stream"})", false},
    FileCase{"IdInBraces", R"({"id":"{7C9E6679-7425-40DE-944B-E07FC1F90AE7}","title":"T","stationID":"a","stationName":"A","started":"2025-03-01T18:04:05Z","source":"stream"})", false},
    FileCase{"MissingTitle", R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","stationID":"a","stationName":"A","started":"2025-03-01T18:04:05Z","source":"stream"})", false},
    FileCase{"NullStationName", ENTRY(R"("started":"2025-03-01T18:04:05Z","source":"stream","stationName":null)"), false},
    FileCase{"EntryNotAnObject", R"("entry")", false}));

#undef ENTRY

TEST(TrackHistoryJson, RejectsADocumentWithoutTracksOrNotJson)
{
    // The tracks member is required and must be an array. An empty array is a valid history, as
    // the last line shows, while empty input is not.
    EXPECT_FALSE(TrackHistory::fromData(R"({})"));
    EXPECT_FALSE(TrackHistory::fromData(R"({"tracks":{}})"));
    EXPECT_FALSE(TrackHistory::fromData(R"([])"));
    EXPECT_FALSE(TrackHistory::fromData("{\"tracks\": ["));
    EXPECT_FALSE(TrackHistory::fromData(QByteArray()));
    EXPECT_TRUE(TrackHistory::fromData(R"({"tracks":[]})"));
}

TEST(TrackHistoryJson, ALowerCaseIdReadsAndIsWrittenInUpperCase)
{
    auto read = PlayedTrack::fromJson(QJsonDocument::fromJson(R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"T","stationID":"a","stationName":"A","started":"2025-03-01T18:04:05Z","source":"stream"})").object(), JsonDate::Form::iso8601);
    ASSERT_TRUE(read);
    // The case of the stored text is not kept: the identifier is read as a value and written
    // afresh in capitals.
    EXPECT_EQ(read->toJson(JsonDate::Form::iso8601).value("id").toString(), QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
}

TEST(TrackHistoryJson, QueueFormWritesSecondsSince2001)
{
    const PlayedTrack track = fullEntry();
    const QJsonObject json = track.toJson(JsonDate::Form::referenceSeconds);
    // From 1 January 2001 to 1 March 2025 there are 8825 days, or 762480000 seconds; 18:04:05 adds
    // 65045.
    EXPECT_EQ(json.value("started").toDouble(), 762545045.0);
    auto read = PlayedTrack::fromJson(json, JsonDate::Form::referenceSeconds);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, track);
    // The two forms are not interchangeable: a reader told to expect seconds refuses date text,
    // just as the file reader refuses a number.
    EXPECT_FALSE(PlayedTrack::fromJson(track.toJson(JsonDate::Form::iso8601), JsonDate::Form::referenceSeconds));
}

TEST(PlayedTrackSource, TextsBothWays)
{
    EXPECT_EQ(PlayedTrack::sourceFromText("stream"), PlayedTrack::Source::stream);
    EXPECT_EQ(PlayedTrack::sourceFromText("shazam"), PlayedTrack::Source::shazam);
    // Unknown text, including a different letter case, gives no value and does not fall back to a
    // default source.
    EXPECT_FALSE(PlayedTrack::sourceFromText("Shazam"));
    EXPECT_FALSE(PlayedTrack::sourceFromText(""));
    EXPECT_EQ(PlayedTrack::sourceText(PlayedTrack::Source::stream), QStringLiteral("stream"));
    EXPECT_EQ(PlayedTrack::sourceText(PlayedTrack::Source::shazam), QStringLiteral("shazam"));
}

TEST(TrackDetails, EqualityAndHashCoverAllFourFields)
{
    const TrackDetails full{QUrl("https://a/1"), QUrl("https://b/2"), QStringLiteral("LP"), 10.0};
    TrackDetails other = full;
    // Equal values must hash alike, otherwise Qt's hash containers could not find them.
    EXPECT_EQ(qHash(other), qHash(full));
    other.duration.reset();
    EXPECT_NE(other, full);
    // Restores the copy so that the next comparison differs in the album alone.
    other = full;
    other.album = QString();
    EXPECT_NE(other, full);
    EXPECT_EQ(TrackDetails(), TrackDetails());
}

} // namespace
