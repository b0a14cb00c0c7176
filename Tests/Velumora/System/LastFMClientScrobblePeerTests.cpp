/*
 * Takes a connected client through the life of a scrobble: trackEnded decides whether a played
 * track counts, an accepted track joins a queue that can be mirrored to a file, and a walk sends
 * the queue oldest first, one request per track. The tests compare up to three views of the same
 * tracks: the client's waiting list, the titles in the file and the requests the service recorded.
 * An answer has to be set up before the event that starts a walk, which is a successful connect or
 * an accepted track. Checks that nothing more happens run events for a short while first, so a
 * stray request has time to show.
 */
#include "Velumora/System/LastFMClientHarness.h"

#include <QDirIterator>
#include <QTest>

// The scrobble rule, the queue on disk and the send walk, against the scripted service on a bus
// without a secret store (the session lives in memory). Each test runs in a process of its own.
namespace {

using State = LastFMClient::State;

// Feeds tracks of chosen length and listening time to trackEnded and reads the verdicts off the
// queue. The client is connected first because a disconnected one queues nothing, whatever the
// rule says.
TEST_F(LastFMClientTest, TheScrobbleRule)
{
    // With a known length over 30 s the limit is half of it, capped at 240 s: 400 s needs 200,
    // while 600 s needs 240 and not 300. Without a usable length the limit depends on how the
    // track ended: 120 s when it finished, 240 s when it was stopped. A length of 0 must take this
    // second path, or it would be refused as too short. In the last row the start lies 500 s after
    // the end.
    const struct {
        const char *what;
        double heard;
        std::optional<double> duration;
        bool finished;
        bool accepted;
    } cases[] = {
        {"30 s long: never", 1000, 30.0, true, false},
        {"30.5 s long: half is 15.25", 15.25, 30.5, false, true},
        {"30.5 s long: just under half", 15.24, 30.5, true, false},
        {"600 s long: at most 240", 240, 600.0, false, true},
        {"600 s long: 239.9 is short", 239.9, 600.0, true, false},
        {"400 s long: half is 200", 200, 400.0, true, true},
        {"400 s long: 199 is short", 199, 400.0, true, false},
        {"no length, finished: 120", 120, std::nullopt, true, true},
        {"no length, finished: 119.9", 119.9, std::nullopt, true, false},
        {"no length, stopped: 120 is short", 120, std::nullopt, false, false},
        {"no length, stopped: 240", 240, std::nullopt, false, true},
        {"length 0 counts as none", 120, 0.0, true, true},
        {"a negative length counts as none", 200, -5.0, false, false},
        {"an end before the start is 0 s", -500, std::nullopt, true, false},
    };
    auto client = makeClient();
    connectClient(*client);
    // Every walk stops at once and keeps the queue, so the queue shows what was accepted.
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::error(11, "Service Offline"));
    QStringList expected;
    // The description doubles as the track title, so a mismatch in the lists below names the
    // failing case. The expected list grows in the order of the calls, which also pins the order
    // of the queue.
    for (const auto &c : cases) {
        client->trackEnded(track(QString::fromUtf8(c.what), c.heard, c.duration), c.finished);
        if (c.accepted)
            expected << QString::fromUtf8(c.what);
    }
    EXPECT_EQ(titles(client->waiting()), expected);
    EXPECT_EQ(savedTitles(), QStringList()) << "no queue file was given";

    // A track without an artist is never queued; a running one counts up to now.
    client->trackEnded(track(QStringLiteral("no artist"), 1000, std::nullopt, std::nullopt), true);
    // Start and clock are 130 s apart and there is no end, so the client has to measure against
    // the injected clock. 130 s passes the 120 s limit of a finished track without a length; taken
    // as 0 s, the track would be missing from the queue.
    PlayedTrack running = track(QStringLiteral("running"), 0);
    running.started = now.addSecs(-130);
    running.ended.reset();
    client->trackEnded(running, true);
    expected << QStringLiteral("running");
    EXPECT_EQ(titles(client->waiting()), expected);
}

// Both tracks were heard for 300 s and finished, which the scrobble rule accepts, so only the
// missing connection or the switch can keep them out.
TEST_F(LastFMClientTest, NothingIsQueuedWhenOffOrNotConnected)
{
    auto client = makeClient(queuePath());
    client->trackEnded(track(QStringLiteral("disconnected"), 300), true);
    EXPECT_TRUE(client->waiting().isEmpty());

    connectClient(*client);
    client->setIsScrobbling(false);
    client->trackEnded(track(QStringLiteral("off"), 300), true);
    client->nowPlaying(track(QStringLiteral("off"), 1));
    // Requests go out through the event loop, so empty call lists prove something only after
    // events have run.
    QTest::qWait(50);
    EXPECT_TRUE(client->waiting().isEmpty());
    EXPECT_TRUE(service.calls(QStringLiteral("track.updateNowPlaying")).isEmpty());
    EXPECT_TRUE(service.calls(QStringLiteral("track.scrobble")).isEmpty());
    // Refused tracks must not cause a save either: the file would come into being with the first
    // one.
    EXPECT_FALSE(QFile::exists(queuePath()));
}

// Error 9 ends the session when it answers a scrobble, as the send walk test shows. As the answer
// to an announcement it must leave the client connected.
TEST_F(LastFMClientTest, NowPlayingIsAnnouncedAndItsAnswerIgnored)
{
    auto client = makeClient();
    connectClient(*client);
    service.setFallback(QStringLiteral("track.updateNowPlaying"), LastFMService::error(9, "Invalid session key"));
    // Has no artist and must send nothing. The call count of 1 below covers it, since a request
    // for this track would make it 2.
    client->nowPlaying(track(QStringLiteral("no artist"), 1, std::nullopt, std::nullopt));
    // The length is given so that the track has details at all; without one the harness leaves
    // them empty and the album could not be set.
    PlayedTrack playing = track(QStringLiteral("Song"), 1, 200.5);
    playing.details->album = QStringLiteral("Album");
    client->nowPlaying(playing);
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.updateNowPlaying"), 1));
    QTest::qWait(50);
    const auto calls = service.calls(QStringLiteral("track.updateNowPlaying"));
    ASSERT_EQ(calls.size(), 1);
    // The whole parameter map is compared, so an extra parameter fails as well as a missing one.
    // The length goes out in whole seconds, 200.5 as 200. The signature is copied from the
    // recorded call, so this comparison checks that it is present and not that it is right.
    const LastFMService::Parameters expected{{"method", "track.updateNowPlaying"}, {"api_key", "api-key-1"},
                                             {"sk", "sk-SECRET-1"}, {"artist", "Artist"}, {"track", "Song"},
                                             {"album", "Album"}, {"duration", "200"}, {"format", "json"},
                                             {"api_sig", calls[0].parameters.value("api_sig")}};
    EXPECT_EQ(calls[0].parameters, expected);
    EXPECT_EQ(client->state(), State::connected(QStringLiteral("listener")));
}

// The client has to recognise an entry it has already accepted even when the entry comes back with
// a later end. Copies of one entry are used because each call of track() makes a new id.
TEST_F(LastFMClientTest, AReopenedEntryIsAcceptedOnce)
{
    auto client = makeClient();
    connectClient(*client);
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::accepted());
    PlayedTrack entry = track(QStringLiteral("Song"), 200);
    client->trackEnded(entry, true);
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), 1));
    // Paused, reopened within 15 minutes and ended again: same id, same start, longer.
    entry.ended = now.addSecs(600);
    // The entry now spans 800 s and passes the rule with either value of the finished flag, so
    // only the memory of the earlier acceptance can stop it.
    client->trackEnded(entry, true);
    client->trackEnded(entry, false);
    QTest::qWait(100);
    EXPECT_EQ(scrobbledTitles(), QStringList{"Song"});
    EXPECT_TRUE(client->waiting().isEmpty());
}

// The limit of 200 applies when a track is added, not when the file is read or a walk fails, and
// the oldest entries are the ones to go.
TEST_F(LastFMClientTest, TheQueueKeepsTheNewest200)
{
    QList<PlayedTrack> stored;
    for (int i = 0; i < 250; ++i)
        stored << track(QStringLiteral("stored %1").arg(i), 300);
    writeQueueFile(stored);
    auto client = makeClient(queuePath());
    // Read whole; trimmed only at the next append.
    EXPECT_EQ(client->waitingCount(), 250);

    // Every walk stops at its first request and keeps the queue.
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::dropped());
    connectClient(*client);
    // Waiting for the request shows that the walk has begun, so the unchanged count after it
    // covers loading, connecting and sending.
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), 1));
    EXPECT_EQ(client->waitingCount(), 250);
    client->trackEnded(track(QStringLiteral("new"), 300), true);
    ASSERT_EQ(client->waitingCount(), 200);
    // 250 stored tracks and a new one make 251, so the first 51 go, "stored 0" to "stored 50". The
    // file is read straight after the call, which requires trackEnded to save before it returns.
    EXPECT_EQ(client->waiting().first().title, QStringLiteral("stored 51"));
    EXPECT_EQ(client->waiting().last().title, QStringLiteral("new"));
    const QStringList saved = savedTitles();
    ASSERT_EQ(saved.size(), 200);
    EXPECT_EQ(saved.first(), QStringLiteral("stored 51"));
}

// Each case writes A, B and C to the file, starts a client on it and lets the connect set off the
// walk. An answer has one of three effects: the track leaves the queue and the walk goes on, the
// walk stops with the track still queued, or the session ends as well.
TEST_F(LastFMClientTest, TheSendWalk)
{
    using R = HttpFixture::Response;
    const auto error = [](int code) { return LastFMService::error(code, "Refused"); };
    // What was sent and what is left can overlap, because a track whose request failed stays
    // queued. In the third case A is accepted, B is refused with error 6 and dropped, and C loses
    // its connection: all three were sent and C is left.
    const struct {
        const char *what;
        QList<R> answers; // for A, B, C in order
        QStringList left; // what stays queued
        QStringList sent;
        bool disconnects = false;
    } cases[] = {
        {"all accepted", {LastFMService::accepted(), LastFMService::accepted(), LastFMService::accepted()}, {}, {"A", "B", "C"}},
        {"ignored counts as handled", {LastFMService::ignored(), LastFMService::accepted(), LastFMService::ignored()}, {}, {"A", "B", "C"}},
        {"a refused track is dropped and the walk goes on", {LastFMService::accepted(), error(6), LastFMService::dropped()},
         {"C"}, {"A", "B", "C"}},
        {"a dropped connection first removes nothing", {LastFMService::dropped()}, {"A", "B", "C"}, {"A"}},
        {"an unreadable answer stops the walk", {LastFMService::accepted(), LastFMService::json("<html>", "HTTP/1.1 502 Bad Gateway")},
         {"B", "C"}, {"A", "B"}},
        {"a session refused mid-walk", {LastFMService::accepted(), error(9)}, {"B", "C"}, {"A", "B"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(queuePath());
        // The file has to be complete before the client is made, as the client loads it on
        // construction.
        writeQueueFile({track("A", 300), track("B", 300), track("C", 300)});
        auto client = makeClient(queuePath());
        // The service outlives the cases and keeps its record of calls, so each case looks only at
        // those after this mark.
        const qsizetype before = service.calls(QStringLiteral("track.scrobble")).size();
        service.script(QStringLiteral("track.scrobble"), c.answers);
        connectClient(*client);
        // This wait comes before the one on the queue because a walk that removes nothing leaves
        // the queue as it was: there the second condition holds before any request is made.
        ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), before + c.sent.size()));
        ASSERT_TRUE(PeerTools::waitFor([&] { return savedTitles() == c.left && titles(client->waiting()) == c.left; },
                                       10000))
            << savedTitles().join(u',').toStdString();
        // Gives a walk that should have stopped the time to send one more track, which the
        // comparison of sent titles would catch.
        QTest::qWait(100);
        EXPECT_EQ(titles(client->waiting()), c.left);
        EXPECT_EQ(scrobbledTitles().mid(before), c.sent);
        EXPECT_EQ(client->state().kind, c.disconnects ? LastFMClient::StateCase::disconnected
                                                      : LastFMClient::StateCase::connected);
    }
}

// Codes that say nothing against the track stop the walk and keep the rest: one bad key must not
// empty the queue.
TEST_F(LastFMClientTest, TemporaryAndKeyErrorsKeepTheQueue)
{
    // A is accepted and B gets the code, so B and C must stay, C must not be requested and the
    // session must survive. Error 6, which drops the track, and error 9, which ends the session,
    // are left to the send walk test.
    for (const int code : {4, 8, 10, 11, 13, 16, 26, 29}) {
        SCOPED_TRACE(code);
        QFile::remove(queuePath());
        writeQueueFile({track("A", 300), track("B", 300), track("C", 300)});
        auto client = makeClient(queuePath());
        const qsizetype before = service.calls(QStringLiteral("track.scrobble")).size();
        service.script(QStringLiteral("track.scrobble"), {LastFMService::accepted(), LastFMService::error(code, "No")});
        connectClient(*client);
        ASSERT_TRUE(PeerTools::waitFor([&] { return savedTitles() == QStringList{"B", "C"}; }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(titles(client->waiting()), (QStringList{"B", "C"}));
        EXPECT_EQ(scrobbledTitles().mid(before), (QStringList{"A", "B"}));
        EXPECT_EQ(client->state(), State::connected(QStringLiteral("listener")));
    }
}

// trackEnded refuses a track without an artist, so the entry is written to the file directly. It
// must neither block B behind it nor stay in the queue for good.
TEST_F(LastFMClientTest, ATrackWithoutArtistInTheFileIsDroppedWithoutARequest)
{
    writeQueueFile({track("A", 300, std::nullopt, std::nullopt), track("B", 300)});
    auto client = makeClient(queuePath());
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::accepted());
    connectClient(*client);
    ASSERT_TRUE(PeerTools::waitFor([&] { return client->waiting().isEmpty(); }, 10000));
    EXPECT_EQ(scrobbledTitles(), QStringList{"B"});
}

// A request to send while a walk runs marks "send again": every track goes out exactly once.
TEST_F(LastFMClientTest, OneWalkAtATime)
{
    auto client = makeClient(queuePath());
    connectClient(*client);
    // Each answer takes 100 ms and the tracks come about 20 ms apart, so B, C and D normally
    // arrive while A is still unanswered. A second walk started then would send A again.
    service.setFallback(QStringLiteral("track.scrobble"),
                        LastFMService::accepted().delayHead(std::chrono::milliseconds(100)));
    for (const char *title : {"A", "B", "C", "D"}) {
        client->trackEnded(track(QString::fromLatin1(title), 300), true);
        QTest::qWait(20);
    }
    ASSERT_TRUE(PeerTools::waitFor([&] { return client->waiting().isEmpty(); }, 10000));
    // Longer than two delayed answers, so a walk started once too often would have sent its
    // request by now.
    QTest::qWait(250);
    EXPECT_EQ(scrobbledTitles(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(savedTitles(), QStringList());
}

TEST_F(LastFMClientTest, DisconnectKeepsTheQueueForTheNextConnect)
{
    auto client = makeClient(queuePath());
    connectClient(*client);
    service.script(QStringLiteral("track.scrobble"), {LastFMService::dropped()});
    client->trackEnded(track("A", 300), true);
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), 1));
    // The next connect makes requests of its own, which must not be caught up in the teardown of
    // the dropped one.
    ASSERT_TRUE(waitUntilIdle(*client));
    client->disconnect();
    EXPECT_EQ(client->state(), State::disconnected());
    EXPECT_EQ(titles(client->waiting()), QStringList{"A"});

    // Scrobbling off does not keep a successful connect from sending the queue.
    client->setIsScrobbling(false);
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::accepted());
    connectClient(*client);
    ASSERT_TRUE(PeerTools::waitFor([&] { return client->waiting().isEmpty(); }, 10000));
    // A is there twice because the service recorded the request whose answer was dropped as well
    // as the one it accepted.
    EXPECT_EQ(scrobbledTitles(), (QStringList{"A", "A"}));
}

// Pins the bytes of the file and not just their meaning: compact JSON without line breaks, slashes
// escaped, and dates as seconds counted from the start of 2001.
TEST_F(LastFMClientTest, TheQueueFileForm)
{
    auto client = makeClient(queuePath());
    connectClient(*client);
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::dropped());
    // 300 s heard of 301.5 s is well over the half of 150.75 s, so the track is accepted although
    // its start is then moved to 2001. The dropped answers keep it in the file.
    PlayedTrack played = track(QStringLiteral("AC/DC live"), 300, 301.5);
    played.started = QDateTime::fromMSecsSinceEpoch(978307200000 + 1500, Qt::UTC); // 2001-01-01 + 1.5 s
    played.ended = played.started.addSecs(300);
    played.details->artwork = QUrl(QStringLiteral("https://img.example/a/b.jpg"));
    client->trackEnded(played, true);
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("track.scrobble"), 1));
    QTest::qWait(50);

    const QByteArray data = readFile(queuePath());
    EXPECT_FALSE(data.contains('\n'));
    EXPECT_FALSE(data.contains("\": ")) << data.toStdString();
    EXPECT_TRUE(data.contains(R"("title":"AC\/DC live")")) << data.toStdString();
    EXPECT_TRUE(data.contains(R"("artwork":"https:\/\/img.example\/a\/b.jpg")")) << data.toStdString();
    EXPECT_TRUE(data.contains(R"("started":1.5)")) << data.toStdString();
    EXPECT_TRUE(data.startsWith("[{") && data.endsWith("}]"));

    // Read back by the next start, unchanged.
    client.reset();
    auto restarted = makeClient(queuePath());
    ASSERT_EQ(restarted->waitingCount(), 1);
    // Compares the whole entry, so the fraction of a second in the start, the length and the
    // artwork address have to survive the round trip.
    EXPECT_EQ(restarted->waiting().first(), played);
}

// Covers text that is no JSON, an entry with dates in a form the queue does not read, and valid
// JSON that is no array. In each case the client starts with an empty queue, and the first save
// must move the old file aside instead of overwriting it.
TEST_F(LastFMClientTest, AnUnreadableQueueIsKeptAsideBeforeTheFirstSave)
{
    const QList<QByteArray> unreadable{
        "[{\"title\":", // cut short
        R"([{"id":"00000000-0000-0000-0000-000000000001","title":"T","stationID":"s","stationName":"S","started":"2026-01-01T00:00:00Z","source":"stream"}])", // dates in the other form
        R"({"tracks":[]})",
    };
    for (const QByteArray &content : unreadable) {
        SCOPED_TRACE(content.toStdString());
        // Folder and log are shared by all rounds. Without clearing both, the files set aside and
        // the log lines of earlier rounds would break the counts of 1 below.
        QDir(folder.filePath(QStringLiteral("data"))).removeRecursively();
        writeFile(queuePath(), content);
        logLines.clear();
        auto client = makeClient(queuePath());
        EXPECT_TRUE(client->waiting().isEmpty());
        // Nothing is touched until the queue is saved.
        EXPECT_EQ(readFile(queuePath()), content);
        connectClient(*client);
        service.setFallback(QStringLiteral("track.scrobble"), LastFMService::dropped());
        client->trackEnded(track(QStringLiteral("new"), 300), true);

        // There is no wait before this: the file must have been set aside and the new one written
        // by the time trackEnded returns.
        const QStringList aside =
            QDir(folder.filePath(QStringLiteral("data"))).entryList({QStringLiteral("Scrobbles.json.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(folder.filePath(QStringLiteral("data/")) + aside[0]), content);
        EXPECT_EQ(savedTitles(), QStringList{"new"});
        const QStringList keptAside = logLines.filter(QStringLiteral("unreadable"));
        ASSERT_EQ(keptAside.size(), 1);
        // The log line has to name the file, since that is how a user can find the old queue
        // again.
        EXPECT_TRUE(keptAside[0].contains(aside[0])) << keptAside[0].toStdString();
    }
}

} // namespace
