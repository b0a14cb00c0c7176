/*
 * Drives the track lookup against a local HTTP server and a clock moved by hand, to pin which
 * titles cause a request, when it leaves and what the cache file keeps. The fixture points a
 * lookup at its own server, clock and temporary file, and answers come back through the event
 * loop. Calling advance moves both monotonic and wall time, for turns and delayed saves; shiftWall
 * moves wall time alone, for the age of entries. Tests with stored entries write the file before
 * making the lookup, and those about turns wait until the wait is pending before they advance.
 */
#include "Velumora/Model/Services/TrackLookup.h"

#include "ManualServiceClock.h"
#include "Platform/UserDefaults.h"
#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Metadata/JsonDate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

using namespace std::chrono_literals;
using Response = HttpFixture::Response;

namespace {

// Builds an answer in the search service's form. The album is derived from the title, so a test
// can tell which song an answer was for.
QByteArray answerFor(const QList<std::pair<QString, QString>> &songs)
{
    QJsonArray results;
    for (const auto &[artist, title] : songs)
        results.append(QJsonObject{{"artistName", artist}, {"trackName", title}, {"collectionName", "Album of " + title}});
    return QJsonDocument(QJsonObject{{"results", results}}).toJson(QJsonDocument::Compact);
}

// The answer for song 1, padded with blanks to `size` bytes.
QByteArray paddedAnswer(qint64 size)
{
    QByteArray answer = answerFor({{QStringLiteral("Artist 1"), QStringLiteral("Song 1")}});
    // The blanks go right after the opening brace, where JSON allows them, so the answer stays
    // valid and still matches; its size is the only thing left to refuse. The result has exactly
    // the size asked for, provided that is no less than the plain answer's.
    return answer.left(1) + QByteArray(size - answer.size(), ' ') + answer.mid(1);
}

// The service answers every search with the song it was asked for ("Artist N" "Song N").
Response echoSong(const HttpFixture::Request &request)
{
    const QUrlQuery query(QString::fromUtf8(request.query()));
    const QString term = query.queryItemValue("term", QUrl::FullyDecoded);
    // Splits the term where the title begins: in "Artist 1 Song 1" the blank is at index 8, which
    // leaves "Artist 1" before it and "Song 1" after it. It relies on titles in the form song()
    // gives them.
    const qsizetype split = term.indexOf(QLatin1String(" Song"));
    return Response::ok(answerFor({{term.left(split), term.mid(split + 1)}}), "application/json");
}

TrackInfo song(int n)
{
    return TrackInfo{QStringLiteral("Artist %1").arg(n), QStringLiteral("Song %1").arg(n)};
}

class TrackLookupTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
        ASSERT_TRUE(folder.isValid());
        // The default for each test; a later route for the same path takes its place.
        server.route("/search", HttpFixture::Handler(echoSong));
    }

    // Tests that aren't about turns pass a spacing of 0 ms, so their requests needn't wait for the
    // clock. The timeout runs in real time and is long by default, so that a slow machine doesn't
    // look like a failed request.
    std::unique_ptr<TrackLookup> makeLookup(std::chrono::milliseconds spacing = TrackLookup::Options{}.spacing,
                                            std::chrono::milliseconds timeout = 15s)
    {
        TrackLookup::Options options;
        options.file = file();
        options.endpoint = server.url("/search");
        options.country = QStringLiteral("UA");
        options.clock = &clock;
        options.timeout = timeout;
        options.spacing = spacing;
        return std::make_unique<TrackLookup>(options);
    }

    // Of these helpers only writeFile makes the Caches folder, so in a test that starts without a
    // file the lookup has to create it when it saves.
    QString file() const { return folder.filePath("Caches/Tracks.json"); }

    void writeFile(const QJsonObject &table)
    {
        QDir().mkpath(folder.filePath("Caches"));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(table).toJson(QJsonDocument::Compact));
    }

    // No file gives none, which lets a test wait for the first save; a file that isn't JSON gives
    // an empty object.
    std::optional<QJsonObject> readFile() const
    {
        QFile in(file());
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QJsonDocument::fromJson(in.readAll()).object();
    }

    // An entry without an album has no details key at all. That is how the file records an answer
    // without a match.
    static QJsonObject entry(const QDateTime &checked, const std::optional<QString> &album)
    {
        QJsonObject json{{"checked", JsonDate::write(checked, JsonDate::Form::referenceSeconds)}};
        if (album)
            json.insert("details", QJsonObject{{"album", *album}});
        return json;
    }

    // Asks and waits for the answer on this thread.
    struct Answer {
        bool arrived = false;
        std::optional<TrackDetails> details;
        // The thread the callback ran on, to show that answers come back to the one that asked.
        QThread *thread = nullptr;
    };
    std::shared_ptr<Answer> ask(TrackLookup &lookup, const TrackInfo &track)
    {
        // Shared with the callback, so an answer that comes after the test has let go of its copy
        // still has somewhere to go.
        auto answer = std::make_shared<Answer>();
        lookup.details(track, &receiver, [answer](std::optional<TrackDetails> details) {
            answer->arrived = true;
            answer->details = std::move(details);
            answer->thread = QThread::currentThread();
        });
        return answer;
    }
    std::optional<TrackDetails> askAndWait(TrackLookup &lookup, const TrackInfo &track)
    {
        auto answer = ask(lookup, track);
        // Waits by running events, since the callback can't arrive while this thread is blocked. A
        // failed request and an answer without a match both end as none here; lookUpAndWait keeps
        // them apart.
        EXPECT_TRUE(eventually([&] { return answer->arrived; }));
        return answer->details;
    }
    // The same, telling a failed request from an answer without a match.
    std::optional<TrackLookup::Answer> lookUpAndWait(TrackLookup &lookup, const TrackInfo &track)
    {
        auto answer = std::make_shared<std::optional<TrackLookup::Answer>>();
        lookup.lookUp(track, &receiver, [answer](TrackLookup::Answer arrived) { *answer = std::move(arrived); });
        EXPECT_TRUE(eventually([&] { return answer->has_value(); }));
        return *answer;
    }

    HttpFixture server;
    QTemporaryDir folder;
    ManualServiceClock clock;
    QObject receiver;
};

TEST_F(TrackLookupTest, SpacesRequestsWhileACachedTitleAnswersAtOnce)
{
    // A year old and stored as "Cached" "Song", yet asked for below as "cached" "SONG": a found
    // track doesn't expire, and the key ignores case.
    writeFile({{TrackLookup::lookupKey(TrackInfo{"Cached", "Song"}), entry(clock.now().addDays(-365), QStringLiteral("Kept"))}});
    QList<std::chrono::milliseconds> arrivals;
    // Guards arrivals, which the server's handler fills and the test reads.
    std::mutex arrivalsMutex;
    server.route("/search", HttpFixture::Handler([&](const HttpFixture::Request &request) {
                     std::lock_guard lock(arrivalsMutex);
                     arrivals.append(clock.monotonic());
                     return echoSong(request);
                 }));
    auto lookup = makeLookup();
    // Three questions at once take turns at 0, 3500 and 7000 ms; only the first leaves right away.
    auto first = ask(*lookup, song(1));
    auto second = ask(*lookup, song(2));
    auto third = ask(*lookup, song(3));
    ASSERT_TRUE(server.waitForRequests(1));
    // The two waiting lookups (beside the save of the first answer).
    ASSERT_TRUE(eventually([&] { return clock.pendingEnds().contains(3500ms) && clock.pendingEnds().contains(7000ms); }));

    // While two lookups wait their turn, a stored title answers without a request.
    auto cached = ask(*lookup, TrackInfo{"cached", "SONG"});
    ASSERT_TRUE(eventually([&] { return cached->arrived && first->arrived; }));
    ASSERT_TRUE(cached->details);
    EXPECT_EQ(cached->details->album, QStringLiteral("Kept"));
    EXPECT_EQ(cached->thread, QThread::currentThread());
    EXPECT_FALSE(second->arrived);

    // Stops one millisecond short of the turn. The 150 ms of real time after it give a request
    // that left too early the chance to reach the server and be counted.
    clock.advance(3499ms);
    runEventsFor(150);
    EXPECT_EQ(server.requestCount(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(eventually([&] { return second->arrived; }));
    clock.advance(3499ms);
    runEventsFor(150);
    EXPECT_EQ(server.requestCount(), 2);
    clock.advance(1ms);
    ASSERT_TRUE(server.waitForRequests(3));
    ASSERT_TRUE(eventually([&] { return third->arrived; }));

    std::lock_guard lock(arrivalsMutex);
    // These are readings of the manual clock, which starts at zero, so they are exact however slow
    // the machine is.
    EXPECT_EQ(arrivals, (QList<std::chrono::milliseconds>{0ms, 3500ms, 7000ms}));
    QStringList offsets;
    for (auto at : arrivals)
        offsets.append(QString::number(double(at.count()) / 1000.0, 'f', 1));
    std::printf("request offsets: %s\n", qPrintable(offsets.join(u' ')));
    for (const auto &answer : {first, second, third}) {
        ASSERT_TRUE(answer->details);
        EXPECT_TRUE(answer->details->album->startsWith(QLatin1String("Album of Song")));
    }
    EXPECT_EQ(third->details->album, QStringLiteral("Album of Song 3"));
    // Pins the whole query: blanks as %20, the order of the parameters and the country from the
    // options.
    EXPECT_EQ(server.requests()[0].target, QByteArray("/search?term=Artist%201%20Song%201&media=music&entity=song&limit=10&country=UA"));
    EXPECT_TRUE(server.requests()[0].header("User-Agent").value_or("").startsWith("Velumora/"));
}

struct FailureCase {
    const char *name;
    // A function, not a ready response, so the large padded answers are built when their case runs
    // and not while the table is registered.
    std::function<Response()> response;
};

std::ostream &operator<<(std::ostream &out, const FailureCase &c)
{
    return out << c.name;
}

class TrackLookupFailure : public TrackLookupTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(TrackLookupFailure, StoresNothingAndAsksAgainNextTime)
{
    server.route("/search", GetParam().response());
    // The short timeout is for the answer that stalls: nothing advances the manual clock here, so
    // real time has to end the request.
    auto lookup = makeLookup(TrackLookup::Options{}.spacing, 300ms);
    const std::optional<TrackLookup::Answer> failed = lookUpAndWait(*lookup, song(1));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->details);
    EXPECT_TRUE(failed->failed) << "told from an answer without a match";
    // A failure isn't tried again by itself; the next request comes from the next question.
    EXPECT_EQ(server.requestCount(), 1);

    server.route("/search", HttpFixture::Handler(echoSong));
    auto again = ask(*lookup, song(1));
    // The failed request used up its turn, so the second question waits out the spacing. It is the
    // only wait: a save would be pending too if the failure had been stored.
    ASSERT_TRUE(eventually([&] { return clock.pendingWaits() == 1; }));
    clock.advance(3500ms);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(eventually([&] { return again->arrived; }));
    ASSERT_TRUE(again->details);
    EXPECT_EQ(again->details->album, QStringLiteral("Album of Song 1"));
}

// A failure is more than a bad status. A page of HTML under 200, an answer without results, and a
// result with one field of the wrong type are refused whole, the last even though its artist and
// title match. The size limit must hold with a declared length and without one.
INSTANTIATE_TEST_SUITE_P(Table, TrackLookupFailure, testing::Values(
    FailureCase{"NotFound", [] { return Response::notFound(); }},
    FailureCase{"Unavailable", [] { return Response("HTTP/1.1 503 Service Unavailable").header("Content-Length", "0"); }},
    FailureCase{"TooManyRequests", [] { return Response("HTTP/1.1 429 Too Many Requests").header("Content-Length", "0"); }},
    FailureCase{"Stall", [] { return Response("HTTP/1.1 200 OK").header("Content-Type", "application/json").stall(); }},
    FailureCase{"HtmlUnderOk", [] { return Response::ok("<html>captive portal</html>", "text/html"); }},
    FailureCase{"WrongTypeInAResult", [] { return Response::ok(R"({"results":[{"artistName":"Artist 1","trackName":"Song 1","trackTimeMillis":"1"}]})", "application/json"); }},
    FailureCase{"NoResultsKey", [] { return Response::ok(R"({"resultCount":0})", "application/json"); }},
    // A matching answer, only larger than any the service gives: refused as it arrives.
    FailureCase{"OverTheLimitWithItsLength", [] { return Response::ok(paddedAnswer(TrackLookup::answerLimit + 1), "application/json"); }},
    FailureCase{"OverTheLimitWithoutItsLength",
                [] { return Response("HTTP/1.1 200 OK").header("Content-Type", "application/json").write(paddedAnswer(TrackLookup::answerLimit + 1)).close(); }},
    FailureCase{"Endless", [] { return Response("HTTP/1.1 200 OK").header("Content-Type", "application/json").write("{").repeat("        "); }}));

TEST_F(TrackLookupTest, AnswerWithoutAMatchIsRememberedForSevenDays)
{
    // The service answers, but with another song. That counts as no match, not as a failure, and
    // is remembered.
    server.route("/search", Response::ok(answerFor({{"Someone", "Else"}}), "application/json"));
    auto lookup = makeLookup(0ms);
    EXPECT_FALSE(askAndWait(*lookup, song(1)));
    EXPECT_FALSE(askAndWait(*lookup, TrackInfo{"ARTIST 1", "Sóng 1"})); // the same entry
    EXPECT_EQ(server.requestCount(), 1);
    // Answers, fresh or remembered, not failures.
    const std::optional<TrackLookup::Answer> remembered = lookUpAndWait(*lookup, song(1));
    ASSERT_TRUE(remembered);
    EXPECT_FALSE(remembered->details);
    EXPECT_FALSE(remembered->failed);

    // One second short of seven days the stored answer still holds; at exactly seven days the
    // title is asked for again, which makes the second request.
    clock.shiftWall(std::chrono::hours(24 * 7) - 1s);
    EXPECT_FALSE(askAndWait(*lookup, song(1)));
    EXPECT_EQ(server.requestCount(), 1);
    clock.shiftWall(1s);
    EXPECT_FALSE(askAndWait(*lookup, song(1)));
    EXPECT_EQ(server.requestCount(), 2);

    clock.advance(TrackLookup::saveDelay);
    ASSERT_TRUE(eventually([&] { return readFile().has_value(); }));
    const QJsonObject stored = readFile()->value(TrackLookup::lookupKey(song(1))).toObject();
    // The time of the check is all that is kept; a details key would make the entry a found track,
    // which doesn't expire.
    EXPECT_EQ(stored.keys(), QStringList{"checked"});
}

TEST_F(TrackLookupTest, StoredEntriesAnswerByTheirAge)
{
    const QDateTime now = clock.now();
    // Age matters for entries without a match: 6 days still answer, 8 days don't. One checked
    // tomorrow is asked for again too, or a clock set back would keep it alive beyond its seven
    // days. Songs 3 and 4 therefore make the two requests counted at the end.
    writeFile({
        {TrackLookup::lookupKey(song(1)), entry(now.addDays(-365), QStringLiteral("Old but found"))},
        {TrackLookup::lookupKey(song(2)), entry(now.addDays(-6), std::nullopt)},
        {TrackLookup::lookupKey(song(3)), entry(now.addDays(-8), std::nullopt)},
        {TrackLookup::lookupKey(song(4)), entry(now.addDays(1), std::nullopt)}, // the clock was set back
    });
    auto lookup = makeLookup(0ms);
    const std::optional<TrackDetails> found = askAndWait(*lookup, song(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->album, QStringLiteral("Old but found"));
    EXPECT_FALSE(askAndWait(*lookup, song(2)));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(askAndWait(*lookup, song(3)).value_or(TrackDetails()).album, QStringLiteral("Album of Song 3"));
    EXPECT_EQ(askAndWait(*lookup, song(4)).value_or(TrackDetails()).album, QStringLiteral("Album of Song 4"));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(TrackLookupTest, TrackWithoutArtistAsksNothingAndTakesNoTurn)
{
    auto lookup = makeLookup();
    EXPECT_FALSE(askAndWait(*lookup, TrackInfo{std::nullopt, "Jingle"}));
    auto first = ask(*lookup, song(1));
    ASSERT_TRUE(server.waitForRequests(1)); // not delayed by the title-only lookup
    ASSERT_TRUE(eventually([&] { return first->arrived; }));
    EXPECT_FALSE(askAndWait(*lookup, TrackInfo{std::nullopt, "Jingle"}));
    auto second = ask(*lookup, song(2));
    // Its turn comes 3.5 s after the first request (beside the save of the first answer).
    ASSERT_TRUE(eventually([&] { return clock.pendingEnds().contains(3500ms); }));
    // The first wait is the save, two seconds after the first answer was stored, and the second is
    // the turn of song 2. Had the jingle taken a turn, song 2 would be due at 7000 ms.
    EXPECT_EQ(clock.pendingEnds(), (QList<std::chrono::milliseconds>{2000ms, 3500ms}));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(TrackLookupTest, SpacingIgnoresTheWallClock)
{
    auto lookup = makeLookup();
    ASSERT_TRUE(askAndWait(*lookup, song(1)));
    // The wall clock goes back an hour, then forward a day: the next turn is still 3.5 s on.
    clock.shiftWall(-std::chrono::hours(1));
    auto second = ask(*lookup, song(2));
    ASSERT_TRUE(eventually([&] { return clock.pendingEnds().contains(3500ms); }));
    // This jump comes while the wait is already pending, the one before came ahead of the
    // question. A turn reckoned in wall time would come an hour late after the first and at once
    // after the second.
    clock.shiftWall(std::chrono::hours(25));
    clock.advance(3500ms);
    ASSERT_TRUE(eventually([&] { return second->arrived; }));
    EXPECT_TRUE(second->details);
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(TrackLookupTest, TenQuickStoresMakeOneWriteTwoSecondsAfterTheLast)
{
    auto lookup = makeLookup(0ms);
    for (int i = 1; i <= 10; ++i) {
        // Each store puts the save off again. Song i is stored at second i - 1 and the next
        // follows one second later, inside the two-second delay, so nothing is written before the
        // tenth at 9 s.
        ASSERT_TRUE(askAndWait(*lookup, song(i)));
        if (i < 10)
            clock.advance(1s);
        runEventsFor(20);
        EXPECT_FALSE(QFile::exists(file())) << "written after store " << i;
    }
    // The clock stood still after the tenth store, so the delay has its full two seconds to run;
    // the write is due on the last millisecond.
    clock.advance(1999ms);
    runEventsFor(100);
    EXPECT_FALSE(QFile::exists(file()));
    clock.advance(1ms);
    ASSERT_TRUE(eventually([&] { return readFile().has_value(); }));
    const QJsonObject table = *readFile();
    EXPECT_EQ(table.size(), 10);
    const QJsonObject tenth = table.value(TrackLookup::lookupKey(song(10))).toObject();
    EXPECT_EQ(tenth.value("details").toObject().value("album").toString(), QStringLiteral("Album of Song 10"));
    // The entry carries the time its answer was stored, two seconds before the save, not the time
    // of writing.
    EXPECT_DOUBLE_EQ(tenth.value("checked").toDouble(), JsonDate::referenceSeconds(clock.now().addMSecs(-2000)));
}

TEST_F(TrackLookupTest, StoringBeyondTheCapacityDropsTheOldest)
{
    // With song 1 added, 5000 entries are one too many and 6000 are 1001 too many. So key 0 goes
    // and key 1 stays in the first pass; in the second key 1000 goes and key 1001 stays.
    for (int size : {5000, 6000}) {
        SCOPED_TRACE(size);
        QFile::remove(file());
        QJsonObject table;
        // The entries are a second apart in the order of their numbers, which makes key 0 the
        // oldest. They have an album, so their 100 days don't expire them, and only the capacity
        // can remove them.
        const QDateTime start = clock.now().addDays(-100);
        for (int i = 0; i < size; ++i)
            table.insert(QStringLiteral("key %1").arg(i), entry(start.addSecs(i), QStringLiteral("A")));
        writeFile(table);
        auto lookup = makeLookup(0ms);
        ASSERT_TRUE(askAndWait(*lookup, song(1)));
        clock.advance(TrackLookup::saveDelay);
        // The file exists from the start here, so waiting for it to appear would prove nothing;
        // the new song's key shows that it was saved again.
        ASSERT_TRUE(eventually([&] { return readFile().value_or(QJsonObject()).contains(TrackLookup::lookupKey(song(1))); }));
        const QJsonObject saved = *readFile();
        EXPECT_EQ(saved.size(), 5000);
        const int dropped = size - 5000 + 1;
        EXPECT_FALSE(saved.contains(QStringLiteral("key %1").arg(dropped - 1)));
        EXPECT_TRUE(saved.contains(QStringLiteral("key %1").arg(dropped)));
    }
}

TEST_F(TrackLookupTest, AFileWithOneBadEntryStartsEmptyAndIsReplaced)
{
    // The second entry has no checked time. One entry that can't be read discards the whole table,
    // so the good entry for song 1 is lost with it and the song is asked for again.
    writeFile({{TrackLookup::lookupKey(song(1)), entry(clock.now(), QStringLiteral("Stored"))},
               {TrackLookup::lookupKey(song(2)), QJsonObject{{"details", QJsonObject{{"album", "No date"}}}}}});
    auto lookup = makeLookup(0ms);
    EXPECT_EQ(askAndWait(*lookup, song(1)).value_or(TrackDetails()).album, QStringLiteral("Album of Song 1"));
    EXPECT_EQ(server.requestCount(), 1);
    clock.advance(TrackLookup::saveDelay);
    // The save replaces the old file instead of adding to it, and only the new answer for song 1
    // is left.
    ASSERT_TRUE(eventually([&] { return readFile().value_or(QJsonObject()).size() == 1; }));
}

TEST_F(TrackLookupTest, EntriesSurviveARestart)
{
    {
        // The first lookup lives in its own scope and is destroyed once its file is there. The
        // second one shares nothing with it but that file, so the single request shows that the
        // answer came from there.
        auto lookup = makeLookup(0ms);
        ASSERT_TRUE(askAndWait(*lookup, song(1)));
        clock.advance(TrackLookup::saveDelay);
        ASSERT_TRUE(eventually([&] { return readFile().has_value(); }));
    }
    auto lookup = makeLookup(0ms);
    EXPECT_EQ(askAndWait(*lookup, song(1)).value_or(TrackDetails()).album, QStringLiteral("Album of Song 1"));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(TrackLookupTest, TheEndpointMayComeFromTheSettings)
{
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.json")));
    TrackLookup::Options options;
    options.file = QString();
    options.clock = &clock;
    // Without the setting the endpoint stays as the options had it.
    EXPECT_TRUE(TrackLookup::withSettings(defaults, options).endpoint.isEmpty()) << "the service's own without a setting";

    server.route("/other/search", HttpFixture::Handler(echoSong));
    // The blank in front stands for a carelessly typed setting; the address has to work all the
    // same.
    defaults.set(QLatin1String(TrackLookup::endpointKey), QStringLiteral(" ") + server.url(QStringLiteral("/other/search")).toString());
    TrackLookup lookup(TrackLookup::withSettings(defaults, options));
    const std::optional<TrackDetails> found = askAndWait(lookup, song(1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->album, QStringLiteral("Album of Song 1"));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].path(), QByteArray("/other/search"));
}

TEST_F(TrackLookupTest, NoAnswerReachesAReceiverThatIsGone)
{
    // The answer is held back for 300 ms, so that it arrives only after the receiver has been
    // destroyed.
    server.route("/search", Response::ok(answerFor({{"Artist 1", "Song 1"}}), "application/json").delayHead(300ms));
    auto lookup = makeLookup();
    bool called = false;
    {
        QObject shortLived;
        lookup->details(song(1), &shortLived, [&called](std::optional<TrackDetails>) { called = true; });
        // The request has to be on its way before the scope ends; otherwise the test would only
        // show that a lookup which never started stays silent.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    // Twice the server's delay, so the answer has had time to arrive before the test decides that
    // nobody was called.
    runEventsFor(600);
    EXPECT_FALSE(called);
}

} // namespace
