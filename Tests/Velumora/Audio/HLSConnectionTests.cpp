/*
 * Runs an HLS client against a loopback HTTP server and compares the events it reports with the
 * requests the server saw. A test sets the playlist and the answers for segments, opens the
 * recorder, waits for the end or for a condition, and then checks paths, event order, audio and
 * error. Server handlers run while the test body changes their data, so that data is shared under
 * one mutex. Tests of live streams go in steps: they wait for a sign that the client reached one
 * state before they change the playlist to the next. Tests of timing compare against lower bounds,
 * with upper bounds where two causes would otherwise look alike.
 */
#include "Velumora/Audio/HLSConnection.h"

#include "Support/HLSRecorder.h"
#include "Support/HLSTestMedia.h"
#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "Support/TransportStreamWriter.h"
#include "VelumoraCore/Localization.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;
using Event = HLSConnection::Event;
using Failure = HLSConnection::Failure;
using Response = HttpFixture::Response;
using namespace HLSTestMedia;

namespace {

// A loopback server with a media playlist that tests change while the client follows it, and
// transport-stream segments /seg/N.ts.
class HLSServed : public testing::Test {
protected:
    // Both handlers look up their data at the time of each request. A test can therefore change
    // the playlist or a segment in mid-stream without registering a route again.
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
        server.route("/live/index.m3u8", [this](const HttpFixture::Request &) {
            std::lock_guard lock(mutex);
            playlistTimes.append(std::chrono::steady_clock::now());
            return Response::ok(playlist, "application/vnd.apple.mpegurl");
        });
        // Segments /seg/N.ts; routes name exact paths, so they come from the default route.
        server.setDefaultRoute([this](const HttpFixture::Request &request) {
            if (!request.path().startsWith("/seg/"))
                return Response::notFound();
            // Takes the number out of the path: "/seg/104.ts" loses its first five characters,
            // "104.ts" is cut at the dot, and 104 remains.
            const QByteArray name = request.path().mid(5);
            const qint64 n = name.left(name.indexOf('.')).toLongLong();
            std::lock_guard lock(mutex);
            // An answer set for this number wins over the generated segment, and a title set with
            // setTitle is then not used. For a number without a title, value() gives an empty
            // string.
            if (auto it = segmentAnswers.find(n); it != segmentAnswers.end())
                return *it;
            return Response::ok(tsSegment(n, titles.value(n)), "video/mp2t");
        });
    }
    void TearDown() override { EXPECT_EQ(recorder.brokenPromise(), ""); }

    // Takes effect at the next read of the playlist; an answer already built keeps the old text.
    // If it is never called, the playlist is served empty.
    void setPlaylist(const QByteArray &text)
    {
        std::lock_guard lock(mutex);
        playlist = text;
    }
    // Replaces an earlier answer for the same number, so a loop over cases can call it each time.
    // It has to come before the client asks for that segment.
    void answerSegment(qint64 n, Response response)
    {
        std::lock_guard lock(mutex);
        segmentAnswers.insert(n, std::move(response));
    }
    void setTitle(qint64 n, const QString &title)
    {
        std::lock_guard lock(mutex);
        titles.insert(n, title);
    }
    // The paths requested so far, in order.
    [[nodiscard]] QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const HttpFixture::Request &request : server.requests())
            list.append(request.path());
        return list;
    }
    // Leaves out playlist requests, whose number depends on reload timing, so that the segments of
    // a live stream can be compared exactly.
    [[nodiscard]] QList<QByteArray> segmentPaths() const
    {
        QList<QByteArray> list;
        for (const QByteArray &path : paths())
            if (path.startsWith("/seg/"))
                list.append(path);
        return list;
    }
    // Counts the media playlist only. A master playlist has another path and is not included.
    [[nodiscard]] qsizetype playlistRequests() const { return paths().count("/live/index.m3u8"); }
    [[nodiscard]] QUrl live() const { return server.url(QStringLiteral("/live/index.m3u8")); }

    // What the routes read is declared first, so that it outlives the server's threads, and the
    // client last, so that it stops before the server does: a live client reloads until then.
    mutable std::mutex mutex;
    QByteArray playlist; // guarded by mutex
    QHash<qint64, Response> segmentAnswers; // guarded by mutex
    QHash<qint64, QString> titles; // guarded by mutex
    // One entry for each read of the playlist, in order; the differences between neighbours are
    // the reload delays. A test that replaces the playlist's route must append to it itself.
    QList<std::chrono::steady_clock::time_point> playlistTimes; // guarded by mutex
    HttpFixture server;
    HLSRecorder recorder;
};

// Builds the expected paths: segments({0, 1}) is "/seg/0.ts" and "/seg/1.ts".
QList<QByteArray> segments(std::initializer_list<int> numbers)
{
    QList<QByteArray> list;
    for (int n : numbers)
        list.append("/seg/" + QByteArray::number(n) + ".ts");
    return list;
}

// One entry for each segment, not one joined body, so a comparison with audioEvents() also checks
// that each segment's audio came as a single event.
QList<QByteArray> audios(std::initializer_list<int> numbers)
{
    QList<QByteArray> list;
    for (int n : numbers)
        list.append(audioOf(n));
    return list;
}

// --- Starting

TEST_F(HLSServed, WithoutTheTextTheStartAddressIsLoadedFirst)
{
    // The arguments are the first and last segment number, the target duration in seconds, and
    // whether the playlist is ended. This one lists segments 0 and 1 and is complete.
    setPlaylist(mediaPlaylist(0, 1, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(paths(), (QList<QByteArray>{"/live/index.m3u8", "/seg/0.ts", "/seg/1.ts"}));
    EXPECT_EQ(recorder.endText(), QString());
    EXPECT_EQ(recorder.audioEvents(), audios({0, 1}));
}

TEST_F(HLSServed, AGivenTextIsNotLoadedAgain)
{
    // The server's own playlist stays empty here, so the segment could only be found in the text
    // handed over.
    recorder.open(live(), QString::fromUtf8(mediaPlaylist(0, 0, 1, true)));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(paths(), segments({0}));
    // Without a media playlist loaded, the head names the start address.
    ASSERT_TRUE(recorder.head());
    EXPECT_EQ(recorder.head()->url, live());
}

TEST_F(HLSServed, EveryRequestCarriesTheUserAgentAndAsksTheNetwork)
{
    setPlaylist(mediaPlaylist(0, 0, 1, true));
    recorder.open(live(), std::nullopt, HLSRecorder::quick(), QStringLiteral("Velumora/9.9 (Linux)"));
    ASSERT_TRUE(recorder.waitForEnd());
    // The playlist and one segment. The exact count also keeps the loop below from passing over an
    // empty list.
    ASSERT_EQ(server.requestCount(), 2);
    for (const HttpFixture::Request &request : server.requests()) {
        EXPECT_EQ(request.header("User-Agent"), QByteArray("Velumora/9.9 (Linux)"));
        EXPECT_EQ(request.method, QByteArray("GET"));
    }
}

TEST_F(HLSServed, AMasterPlaylistLeadsToTheChosenVariantWithItsBitrate)
{
    // The variant addresses are relative: "live/index.m3u8" named by "/master.m3u8" becomes
    // "/live/index.m3u8", the fixture's playlist. No playlist is served at "/low.m3u8", so
    // choosing the first variant would end with a 404.
    server.route("/master.m3u8", Response::ok("#EXTM3U\n"
                                              "#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.5\"\nlow.m3u8\n"
                                              "#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.2\"\nlive/index.m3u8\n",
                                              "application/vnd.apple.mpegurl"));
    setPlaylist(mediaPlaylist(0, 0, 1, true));
    recorder.open(server.url(QStringLiteral("/master.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(paths(), (QList<QByteArray>{"/master.m3u8", "/live/index.m3u8", "/seg/0.ts"}));
    const auto head = recorder.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->protocolName, QStringLiteral("HLS"));
    EXPECT_EQ(head->statusCode, 200);
    // The segment itself is served as video/mp2t; the head names the audio inside it.
    EXPECT_EQ(head->contentType, QStringLiteral("audio/aac"));
    // BANDWIDTH is in bits per second and the head's bitrate in thousands of them: 128000 becomes
    // 128.
    EXPECT_EQ(head->bitrate, 128);
    EXPECT_EQ(head->codec, std::optional<StreamCodec>(StreamCodec::aac)) << "told, not left to a guess";
    EXPECT_EQ(head->url, live());
}

TEST_F(HLSServed, AnAudioRenditionLeavesBitrateAndHintAsTheyWere)
{
    // The 900000 belongs to a variant that also carries video, so it says nothing about the audio
    // rendition and must not appear as its bitrate. "/video.m3u8" would be answered with 404, so
    // an empty end text shows that the rendition was taken.
    server.route("/master.m3u8", Response::ok("#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"live/index.m3u8\"\n"
                                              "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"a\"\nvideo.m3u8\n",
                                              "application/vnd.apple.mpegurl"));
    setPlaylist(mediaPlaylist(0, 0, 1, true));
    recorder.open(server.url(QStringLiteral("/master.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_TRUE(recorder.head());
    EXPECT_FALSE(recorder.head()->bitrate.has_value());
    EXPECT_EQ(recorder.endText(), QString());
}

// --- Following a live playlist

TEST_F(HLSServed, ALiveStreamStartsThreeFromTheEndAndTakesOnlyNewSegments)
{
    // With 100 to 105 listed, three from the end is 103, so 100 to 102 are never asked for.
    setPlaylist(mediaPlaylist(100, 105, 1, false));
    // Segment 104 is slow, so that the reload below arrives while it is downloading and 105 waits.
    answerSegment(104, Response("HTTP/1.1 200 OK").header("Content-Type", "video/mp2t").delay(1500ms).write(tsSegment(104)).close());
    recorder.open(live());
    // The second segment request is the one for 104, whose answer takes 1.5 seconds. The playlist
    // is changed in that time, before the reload that is due after one second.
    ASSERT_TRUE(recorder.waitFor([&] { return segmentPaths().size() >= 2; }));
    // The new list overlaps the old one in 103 to 105, which are done, loading or waiting. Only
    // 106 is new, and a second request for one of the others would show in the paths.
    setPlaylist(mediaPlaylist(101, 106, 1, false));
    // The stream is ended only after four audio events, so that 106 is known to come from a
    // playlist that was still live.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() >= 4; }));
    setPlaylist(mediaPlaylist(101, 106, 1, true));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(segmentPaths(), segments({103, 104, 105, 106}));
    EXPECT_EQ(recorder.audioEvents(), audios({103, 104, 105, 106}));
    EXPECT_EQ(recorder.endText(), QString());
}

TEST_F(HLSServed, AReloadWithNothingNewComesAfterHalfATargetOtherwiseAfterAWholeOne)
{
    // Reads: 1st segments 0 to 2, 2nd adds 3, 3rd and later nothing new.
    int reads = 0;
    server.route("/live/index.m3u8", [&](const HttpFixture::Request &) {
        std::lock_guard lock(mutex);
        playlistTimes.append(std::chrono::steady_clock::now());
        ++reads;
        // The target is two seconds. Only the first read stops at segment 2, so the second read
        // finds one new segment and later ones find none.
        return Response::ok(mediaPlaylist(0, reads == 1 ? 2 : 3, 2, false), "application/vnd.apple.mpegurl");
    });
    recorder.open(live());
    // Four reads give three gaps, nominally 2 + 2 + 1 = 5 seconds, so the wait needs a limit well
    // above that.
    ASSERT_TRUE(recorder.waitFor([&] { return playlistRequests() >= 4; }, 15s));
    recorder.cancel();
    recorder.queue().sync([] {});
    std::lock_guard lock(mutex);
    // Seconds between read i and the next, counted from zero: gap(0) lies between the first and
    // the second read.
    const auto gap = [&](int i) { return std::chrono::duration<double>(playlistTimes[i + 1] - playlistTimes[i]).count(); };
    // Delays of two seconds and more may come up to 5 % early (coarse timers).
    EXPECT_GE(gap(0), 1.85); // the first read listed new segments: a whole target
    EXPECT_GE(gap(1), 1.85); // so did the second
    EXPECT_GE(gap(2), 0.95); // the third listed nothing new: half a target
    // The upper bound lies below the 1.85 seconds asked of a whole target, so a half wait and a
    // whole one cannot both pass.
    EXPECT_LT(gap(2), 1.8);
}

TEST_F(HLSServed, AnEndedPlaylistStartsAtItsFirstSegmentAndIsNeverReloaded)
{
    // A live playlist with these numbers would start at 10. Being ended, it starts at 7 and plays
    // all six.
    setPlaylist(mediaPlaylist(7, 12, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(segmentPaths(), segments({7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(recorder.audioEvents(), audios({7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(recorder.kinds().last(), QStringLiteral("end"));
    EXPECT_FALSE(recorder.end()->error);
    // Longer than the one-second target, so a reload scheduled by mistake would have reached the
    // server before the count.
    QTest::qWait(1200);
    EXPECT_EQ(playlistRequests(), 1);
}

TEST_F(HLSServed, APausedClientFetchesNoFurtherSegmentUntilReleased)
{
    setPlaylist(mediaPlaylist(7, 12, 1, true));
    // Pausing from inside the audio event takes hold before the client goes on to the next
    // segment. Pausing from the test's thread could come too late and let a second request
    // through.
    recorder.setOnEvent([](HLSConnection &client, const Event &event) {
        if (event.get<Event::Audio>())
            client.setReadingPaused(true);
    });
    recorder.open(live());
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.audioEvents().isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(segmentPaths(), segments({7}));
    recorder.queue().async([&] {
        // The handler has to go as well as the pause: left in place, it would pause the client
        // again at the next audio event and the stream would never end.
        recorder.setOnEvent({});
        recorder.source().setReadingPaused(false);
    });
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audioEvents(), audios({7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(recorder.end()->error);
}

TEST_F(HLSServed, APausedLiveClientIsNotStalled)
{
    // Paused past the stall limit: the wait is the owner's, not the server's.
    setPlaylist(mediaPlaylist(0, 2, 0.2, false));
    recorder.setOnEvent([](HLSConnection &client, const Event &event) {
        if (event.get<Event::Audio>())
            client.setReadingPaused(true);
    });
    recorder.open(live());
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.audioEvents().isEmpty(); }));
    QTest::qWait(1500);
    EXPECT_FALSE(recorder.end().has_value());
    // Adds two segments while the client is paused, so that it finds something new when reading
    // resumes.
    setPlaylist(mediaPlaylist(0, 4, 0.2, false));
    recorder.queue().async([&] {
        recorder.setOnEvent({});
        recorder.source().setReadingPaused(false);
    });
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() >= 3; }));
    EXPECT_FALSE(recorder.end().has_value());
}

TEST_F(HLSServed, ALivePlaylistThatStopsChangingEndsWithTheTimeOut)
{
    setPlaylist(mediaPlaylist(0, 2, 0.2, false));
    // Taken before the client opens. The last segment comes later than this, so the measured time
    // cannot be shorter than the stall limit itself.
    const auto started = std::chrono::steady_clock::now();
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::timeout());
    EXPECT_EQ(recorder.endText(), StreamConnection::Failure::timeout().description());
    // The limit is the larger of one second and four targets of 0.2 s, counted from the last
    // segment; reloads came all the while.
    EXPECT_GE(recorder.endTime() - started, 1s);
    EXPECT_EQ(recorder.audioEvents(), audios({0, 1, 2}));
    // With nothing new a reload is due about every 0.1 seconds, so several fit into the one-second
    // limit. It shows that the client kept asking, and that unchanged answers did not put off the
    // end.
    EXPECT_GE(playlistRequests(), 4);
}

TEST_F(HLSServed, TheStallLimitIsFourTargetsWhenThatIsLonger)
{
    setPlaylist(mediaPlaylist(0, 0, 0.5, false));
    auto settings = HLSRecorder::quick();
    // Lowered so that the other side of the comparison decides: four targets of 0.5 seconds are 2
    // seconds, well above 200 ms.
    settings.minimumStallLimit = 200ms;
    const auto started = std::chrono::steady_clock::now();
    recorder.open(live(), std::nullopt, settings);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::timeout());
    EXPECT_GE(recorder.endTime() - started, 2s);
}

TEST_F(HLSServed, AReloadThatHangsCannotKeepAStoppedStreamFromEnding)
{
    setPlaylist(mediaPlaylist(0, 0, 0.2, false));
    recorder.open(live());
    // The only segment is received first. From here on the stall limit is running and nothing new
    // can restart it.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() == 1; }));
    // From now on the playlist answers with a head and then nothing, for longer than the stall
    // limit but shorter than the transfer time-out.
    server.route("/live/index.m3u8", Response("HTTP/1.1 200 OK").header("Content-Type", "application/vnd.apple.mpegurl").stall());
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::timeout());
    // The stall limit and the transfer time-out end with the same error, so only the elapsed time
    // tells which of them fired.
    EXPECT_LT(recorder.endTime() - stopped, 2900ms); // before the 3-second transfer time-out
}

TEST_F(HLSServed, AHugeTargetDurationStillReloadsWithinTheBound)
{
    setPlaylist(mediaPlaylist(0, 0, 1e9, false));
    auto settings = HLSRecorder::quick();
    // Without this cap the first reload would be due after a billion seconds. With it, reloads
    // come 0.3 seconds apart at most, and 0.15 when nothing is new.
    settings.maximumTargetDuration = 300ms;
    recorder.open(live(), std::nullopt, settings);
    ASSERT_TRUE(recorder.waitFor([&] { return playlistRequests() >= 3; }, 5s));
    // And the stall limit follows the bounded target: at most four of 0.3 s, or the one second.
    ASSERT_TRUE(recorder.waitForEnd(5s));
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::timeout());
}

// --- Segments and titles

TEST_F(HLSServed, TimedTitlesAreReportedOnceBeforeTheirSegmentsAudio)
{
    setTitle(0, QStringLiteral("Band - Song"));
    setTitle(1, QStringLiteral("Band - Song"));
    setTitle(2, QString::fromUtf8("Гурт - Пісня"));
    setPlaylist(mediaPlaylist(0, 2, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    // Segment 0 gives its title, the head and audio. Segment 1 repeats the title, so it adds audio
    // alone, and segment 2 brings a new title before its audio.
    EXPECT_EQ(recorder.kinds(), (QStringList{"metadata", "head", "audio", "audio", "metadata", "audio", "end"}));
    EXPECT_EQ(recorder.titles(), (QStringList{"Band - Song", QString::fromUtf8("Гурт - Пісня")}));
    EXPECT_EQ(recorder.audioEvents(), audios({0, 1, 2}));
}

TEST_F(HLSServed, ADiscontinuityResetsTheDemuxer)
{
    // After the discontinuity the audio moves to another PID. A demuxer that kept the old layout
    // would find no audio in segment 1.
    answerSegment(1, Response::ok(tsSegment(1, {}, 0x1A0), "video/mp2t"));
    // Two segments with the same layout as a generated playlist, except for the discontinuity tag
    // between them, which is what lets segment 1 be read under its new PID.
    setPlaylist("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/seg/0.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:1,\n/seg/1.ts\n"
                "#EXT-X-ENDLIST\n");
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audioEvents(), audios({0, 1}));
}

TEST_F(HLSServed, WithoutTheDiscontinuityTheFirstLayoutHolds)
{
    answerSegment(1, Response::ok(tsSegment(1, {}, 0x1A0), "video/mp2t"));
    setPlaylist(mediaPlaylist(0, 2, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    // Segment 1 carries its audio on a PID that the first layout does not know, so it yields
    // nothing. That is no failure: segment 2 is back on the old PID and plays.
    EXPECT_EQ(recorder.audioEvents(), audios({0, 2}));
}

TEST_F(HLSServed, PackedAudioBehindATagGivesItsTitleAndCodecFromTheAddress)
{
    // The first bytes are the frame sync of ADTS (FF F1) and, below, of MP3 (FF FB), enough to
    // tell the two apart when the address gives no hint. The rest is filler.
    const QByteArray adts = QByteArray("\xFF\xF1\x50\x80", 4) + QByteArray(500, 'a');
    const QByteArray mp3 = QByteArray("\xFF\xFB\x90\xC4", 4) + QByteArray(500, 'm');
    struct Case {
        const char *name;
        QByteArray path;
        QByteArray body;
        QByteArray audio;
        const char *contentType; // of the head
    };
    const QByteArray tag = titleTag(QStringLiteral("Packed Title"));
    // Bodies with a tag must lose it, and both of them where there are two, so the expected audio
    // starts at the frame sync. The last two cases have no telling extension, so the kind has to
    // come from the bytes.
    const Case cases[] = {
        {"aac by address", "/p/a.aac", tag + adts, adts, "audio/aac"},
        {"two tags", "/p/b.aac", tag + titleTag("Second") + adts, adts, "audio/aac"},
        {"mp3 by address", "/p/c.mp3", tag + mp3, mp3, "audio/mpeg"},
        {"aac by its bytes", "/p/d.bin", tag + adts, adts, "audio/aac"},
        {"mp3 by its bytes", "/p/e", mp3, mp3, "audio/mpeg"},
    };
    for (const Case &c : cases) {
        HLSRecorder local;
        // The same neutral type for all cases, so the server's header gives the client no help in
        // choosing the codec.
        server.route(c.path, Response::ok(c.body, "application/octet-stream"));
        // The text is handed over, so "/list.m3u8" is never fetched and needs no route. It serves
        // as the base against which the segment's path is resolved.
        local.open(server.url(QStringLiteral("/list.m3u8")),
                   QString::fromUtf8("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + c.path + "\n#EXT-X-ENDLIST\n"));
        ASSERT_TRUE(local.waitForEnd()) << c.name;
        EXPECT_EQ(local.endText(), QString()) << c.name;
        EXPECT_EQ(local.audio(), c.audio) << c.name;
        ASSERT_TRUE(local.head()) << c.name;
        EXPECT_EQ(local.head()->contentType, QString::fromLatin1(c.contentType)) << c.name;
        // The last case has no tag and so no title to check. value(0) gives an empty string if a
        // title is missing, which fails the comparison instead of the process.
        if (c.body.startsWith("ID3")) {
            EXPECT_EQ(local.titles().value(0), QStringLiteral("Packed Title")) << c.name;
        }
    }
}

TEST_F(HLSServed, ATagThatClaimsMoreThanTheSegmentStaysInTheAudio)
{
    const QByteArray tag = titleTag(QStringLiteral("Cut"));
    // Three bytes are cut and two audio bytes added, so the body is one byte shorter than the tag
    // says: a tag of 40 bytes leaves 37, and with two more 39. The tag cannot be skipped whole, so
    // all bytes stay audio.
    const QByteArray body = tag.left(tag.size() - 3);
    server.route("/p/cut.aac", Response::ok(body + QByteArray("\xFF\xF1", 2), "audio/aac"));
    recorder.open(server.url(QStringLiteral("/list.m3u8")),
                  QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/p/cut.aac\n#EXT-X-ENDLIST\n"));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.audio(), body + QByteArray("\xFF\xF1", 2));
    EXPECT_TRUE(recorder.titles().isEmpty());
}

TEST_F(HLSServed, ASegmentWithoutAudioSendsOnlyItsTitles)
{
    TransportStreamWriter writer;
    // The map lists a single stream of type 0x15, timed metadata, on PID 0x102, so the segment is
    // well formed but has no audio in it.
    const QByteArray onlyTitle = writer.associationTable(0x1000) + writer.programMap(0x1000, {{0x15, 0x102}})
                                 + writer.pes(0x102, 0xBD, titleTag(QStringLiteral("Just a title")));
    answerSegment(0, Response::ok(onlyTitle, "video/mp2t"));
    setPlaylist(mediaPlaylist(0, 1, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    // The title comes from segment 0, and the head waits until segment 1 brings the first audio.
    EXPECT_EQ(recorder.kinds(), (QStringList{"metadata", "head", "audio", "end"}));
    EXPECT_EQ(recorder.titles(), QStringList{"Just a title"});
}

// --- Refusals and failures

struct RefusalCase {
    const char *name;
    QByteArray playlist;
    QList<std::pair<QByteArray, QByteArray>> files; // path, body
    QString expected; // the end's text
    // Counts all requests after the start playlist, so a variant's playlist is included: the AC-3
    // case expects 2, one for "/ac3.m3u8" and one for the segment.
    qsizetype segmentRequests;
};

// Needs no live playlist, so it does without the HLSServed fixture and each case makes its own
// server and recorder.
class HLSRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(HLSRefusal, EndsWithTheFailureText)
{
    const RefusalCase &c = GetParam();
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    // Declared before the recorder, so that the client is destroyed first and does not lose its
    // server while it may still be running.
    HttpFixture server;
    for (const auto &[path, body] : c.files)
        server.route(path, Response::ok(body, "application/octet-stream"));
    server.route("/list.m3u8", Response::ok(c.playlist, "application/vnd.apple.mpegurl"));
    HLSRecorder recorder;
    recorder.open(server.url(QStringLiteral("/list.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd()) << c.name;
    EXPECT_EQ(recorder.endText(), c.expected) << c.name;
    EXPECT_EQ(server.requestCount() - 1, c.segmentRequests) << c.name;
    // A head would tell the owner that a stream has begun, so a refused one must end without it,
    // even when a segment was already read.
    EXPECT_EQ(recorder.head(), std::nullopt) << c.name;
    EXPECT_EQ(recorder.brokenPromise(), "") << c.name;
}

// Written out instead of asked of description(), because the table below is built before a test
// has installed a language. The last test checks these texts against the installed Ukrainian ones.
const QString unsupported = QString::fromUtf8("Формат потоку не підтримується");
const QString notAudio = QString::fromUtf8("За адресою немає звуку");

// Encryption and a map tag are refused from the playlist, with no segment fetched. The MP4
// segments are known only by their bytes, hence one request. Their literals need explicit lengths
// because they begin with zero bytes, and "\x18" is kept apart from "ftyp" because the "f" would
// be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Table, HLSRefusal, testing::Values(
    RefusalCase{"encrypted", oneSegmentPlaylist("/s.ts", "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n"), {{"/s.ts", tsSegment(0)}}, unsupported, 0},
    RefusalCase{"sample encryption", oneSegmentPlaylist("/s.ts", "#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"k\"\n"), {{"/s.ts", tsSegment(0)}}, unsupported, 0},
    RefusalCase{"fragmented MP4", oneSegmentPlaylist("/s.mp4", "#EXT-X-MAP:URI=\"init.mp4\"\n"), {}, unsupported, 0},
    RefusalCase{"an ftyp segment", oneSegmentPlaylist("/s.m4s"), {{"/s.m4s", QByteArray("\0\0\0\x18" "ftypiso6", 12) + QByteArray(40, 'x')}}, unsupported, 1},
    RefusalCase{"a moof segment", oneSegmentPlaylist("/s.m4s"), {{"/s.m4s", QByteArray("\0\0\0\x18" "moof", 8) + QByteArray(40, 'x')}}, unsupported, 1},
    RefusalCase{"packed AC-3", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"ac-3\"\nac3.m3u8\n", {{"/ac3.m3u8", oneSegmentPlaylist("/s.ac3")}, {"/s.ac3", QByteArray("\x0B\x77") + QByteArray(300, 'c')}}, unsupported, 2},
    RefusalCase{"not a playlist", "<html>hello</html>", {}, notAudio, 0},
    RefusalCase{"a plain M3U", "#EXTM3U\nhttp://127.0.0.1:1/live.mp3\n", {}, notAudio, 0},
    RefusalCase{"only video renditions", "#EXTM3U\n#EXT-X-MEDIA:TYPE=VIDEO,URI=\"v.m3u8\"\n", {}, notAudio, 0}),
    [](const testing::TestParamInfo<RefusalCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(HLSServed, KeyMethodNonePlays)
{
    // The same tag as in the encrypted cases above, but with METHOD=NONE: the method decides, not
    // the presence of a key tag.
    setPlaylist(mediaPlaylist(0, 0, 1, true, "#EXT-X-KEY:METHOD=NONE\n"));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), QString());
    EXPECT_EQ(recorder.audioEvents(), audios({0}));
}

TEST_F(HLSServed, ATransportStreamWithOnlyAC3GivesNoAudioAndNoHead)
{
    // AC-3 travels as a private stream; the map names it with a type the demuxer does not take.
    TransportStreamWriter writer;
    answerSegment(0, Response::ok(writer.associationTable(0x1000) + writer.programMap(0x1000, {{0x81, 0x101}})
                                      + writer.pes(0x101, 0xBD, QByteArray("\x0B\x77") + QByteArray(300, 'c')),
                                  "video/mp2t"));
    setPlaylist(mediaPlaylist(0, 0, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    // Finding no audio is not treated as a failure here: the playlist is worked through and ends
    // normally with an empty text. No head comes, since there was no audio to describe.
    EXPECT_EQ(recorder.kinds(), QStringList{"end"});
    EXPECT_EQ(recorder.endText(), QString());
}

TEST_F(HLSServed, ASegmentAnsweredWith404EndsWithThatStatus)
{
    answerSegment(1, Response::notFound());
    // Segments 2 and 3 are listed as well, so that their absence from the requests shows the
    // client stopped at the failure.
    setPlaylist(mediaPlaylist(0, 3, 1, true));
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::status(404));
    // The audio before the failure was delivered; nothing after it was fetched.
    EXPECT_EQ(recorder.audioEvents(), audios({0}));
    EXPECT_EQ(segmentPaths(), segments({0, 1}));
}

TEST_F(HLSServed, APlaylistAnsweredWithAnErrorStatusEndsWithIt)
{
    // Replaces the fixture's handler, so the very first request fails and no playlist is ever
    // read.
    server.route("/live/index.m3u8", Response("HTTP/1.1 503 Service Unavailable").header("Content-Length", "0").close());
    recorder.open(live());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::status(503));
}

TEST_F(HLSServed, AFailedReloadEndsTheClient)
{
    setPlaylist(mediaPlaylist(0, 2, 0.2, false));
    recorder.open(live());
    // All three segments are in before the route changes, so the 404 can only come from a reload.
    // Reloads are at most 0.2 seconds apart, so it comes well before the one-second stall limit.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() == 3; }));
    server.route("/live/index.m3u8", Response::notFound());
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::status(404));
}

TEST_F(HLSServed, ASilentTransferFailsAfterTheTransferTimeOut)
{
    struct Case {
        const char *name;
        QByteArray playlistPath;
        Response segment;
    };
    // The second case sends a whole valid segment but announces 100000 bytes, so the transfer
    // stays open and its audio must not be delivered. In the third the playlist never arrives, so
    // its segment answer is a filler that is not asked for.
    const Case cases[] = {
        {"segment without body", "/live/index.m3u8", Response("HTTP/1.1 200 OK").header("Content-Type", "video/mp2t").stall()},
        {"segment that stops half-way", "/live/index.m3u8",
         Response("HTTP/1.1 200 OK").header("Content-Type", "video/mp2t").header("Content-Length", "100000").write(tsSegment(0)).stall()},
        {"playlist without head", "/silent.m3u8", Response::ok("")},
    };
    // Sends nothing at all, not even a status line, unlike the segment cases, whose heads do
    // arrive.
    server.route("/silent.m3u8", Response::raw().stall());
    setPlaylist(mediaPlaylist(0, 0, 1, true));
    auto settings = HLSRecorder::quick();
    // Below the one-second stall limit, so the silence of the transfer is what ends the client.
    settings.transferTimeout = 500ms;
    for (const Case &c : cases) {
        answerSegment(0, c.segment);
        HLSRecorder local;
        const auto started = std::chrono::steady_clock::now();
        local.open(server.url(QString::fromUtf8(c.playlistPath)), std::nullopt, settings);
        ASSERT_TRUE(local.waitForEnd()) << c.name;
        EXPECT_EQ(local.endError<StreamConnection::Failure>(), StreamConnection::Failure::timeout()) << c.name;
        EXPECT_GE(local.endTime() - started, 450ms) << c.name; // the manager's timer may fire a little early
        EXPECT_TRUE(local.audio().isEmpty()) << c.name;
    }
}

TEST_F(HLSServed, AnUnreachableServerEndsWithTheNetworkError)
{
    // Port 1 on loopback: nothing listens there, the connection is refused.
    recorder.open(QUrl(QStringLiteral("http://127.0.0.1:1/x.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    // Checks the kind of error only; the text goes into the message if the check fails.
    EXPECT_TRUE(recorder.endError<StreamConnection::NetworkError>()) << recorder.endText().toStdString();
}

// --- Cancelling

TEST_F(HLSServed, CancelDeliversNoEndAndALateSegmentChangesNothing)
{
    answerSegment(1, Response("HTTP/1.1 200 OK").header("Content-Type", "video/mp2t").delay(400ms).write(tsSegment(1)).close());
    setPlaylist(mediaPlaylist(0, 2, 1, true));
    recorder.open(live());
    // The second request means that segment 1 is on its way but held back for 400 ms, so the
    // cancel falls in the middle of a download.
    ASSERT_TRUE(recorder.waitFor([&] { return segmentPaths().size() == 2; }));
    recorder.cancel();
    // Longer than the 400 ms delay, so the late segment has had time to arrive before the checks
    // that nothing came of it.
    QTest::qWait(900);
    EXPECT_EQ(recorder.audioEvents(), audios({0}));
    EXPECT_FALSE(recorder.end());
    EXPECT_EQ(segmentPaths(), segments({0, 1}));
}

TEST_F(HLSServed, CancelFromInsideAnEventStopsAtOnce)
{
    setPlaylist(mediaPlaylist(0, 3, 1, true));
    // Cancels while the client is still delivering the event, so it must cope with being stopped
    // from within its own callback and go no further once that returns.
    recorder.setOnEvent([](HLSConnection &connection, const Event &event) {
        if (event.get<Event::Audio>())
            connection.cancel();
    });
    recorder.open(live());
    ASSERT_TRUE(recorder.waitFor([&] { return !recorder.audioEvents().isEmpty(); }));
    QTest::qWait(500);
    // Neither a second audio event nor an end: the owner asked for the stop and is not told of it.
    EXPECT_EQ(recorder.kinds(), (QStringList{"head", "audio"}));
    EXPECT_EQ(segmentPaths(), segments({0}));
}

TEST(HLSConnectionFailure, TextsInBothLanguages)
{
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_EQ(Failure::unsupported().description(), unsupported);
    EXPECT_EQ(Failure::notAudio().description(), notAudio);
    // An Error made from a Failure must give the failure's own text, since that is what the end
    // event's text is compared with elsewhere.
    EXPECT_EQ(HLSConnection::Error(Failure::unsupported()).description(), unsupported);
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(Failure::unsupported().description(), QStringLiteral("The stream format is not supported"));
    EXPECT_EQ(Failure::notAudio().description(), QStringLiteral("There is no audio at this address"));
    // Puts Ukrainian back, so that English does not stay installed after this test.
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_NE(qHash(Failure::unsupported()), qHash(Failure::notAudio()));
}

} // namespace
