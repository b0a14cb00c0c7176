/*
 * Runs the stream probe on scripted events instead of a network, so that each ending can be
 * produced at will and quickly. A test gives a fake set of parts a list of events per address,
 * then calls the probe, which opens the first address, follows playlists to further scripted ones
 * and counts decoded frames until it has enough, fails or times out. Scripts have to be in place
 * before the run starts. Each run gets fresh parts, so the sources, user agents and thread names
 * they record belong to that run alone.
 */
#include "Support/FakeEngineParts.h"
#include "Support/QtPrinters.h"
#include "Velumora/Audio/StreamProbe.h"
#include "VelumoraCore/AppIdentity.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

QUrl url(const char *text) { return QUrl(QString::fromLatin1(text)); }

// At this rate half of it counts as 0.5 s, and 1000 frames as about 0.023 s.
const qsizetype second = 44100; // frames of the fake decoder

// A short limit, because several scripts never deliver enough audio and have to run into it. The
// other settings keep their defaults.
StreamProbe::Settings quick()
{
    StreamProbe::Settings settings;
    settings.timeout = 100ms;
    return settings;
}

// One run of the probe: what each address sends, and what the result must hold. Every case starts
// at the same address, so a script for any other one is reached only through a playlist.
struct ProbeCase {
    const char *name;
    double seconds;
    std::vector<std::pair<QString, std::vector<SourceEvent>>> scripts; // "hls:" marks an HLS client's address
    std::optional<QString> error;
    // Zero stands for exactly no audio; a larger value is a lower bound.
    double minimumDecoded;
    QStringList titles;
    QList<QUrl> playlist;
    // The address the test ended at, after playlists and the address given in the head.
    QUrl finalUrl;
};

// The cases cover titles, playlists, time-outs, closed connections, bad formats and the switch to
// HLS. An address without a script stays silent, which is how the plain time-out is made.
std::vector<ProbeCase> probeCases()
{
    const QUrl a = url("http://a/live.mp3");
    const QUrl b = url("http://b/list.m3u"), c = url("http://c/live.mp3"), d = url("http://d/live.mp3");
    const QUrl x = url("http://x/other.mp3");
    const auto title = fake::title;
    // The shortest script that plays: the head has to come first, since audio that arrives before
    // it is not counted.
    const auto plays = [](const QUrl &at, qsizetype frames) {
        return std::vector<SourceEvent>{fake::head(at), fake::audio(frames)};
    };
    // A title is noted when it differs from the last one noted, and empty titles are dropped: One,
    // One, empty, Two, One gives One, Two, One. Playlists are followed for two levels: a to b to c
    // plays, but when c is a playlist too the run ends there without an error or audio, and d is
    // not opened. Running out of time is an error only if nothing was decoded, so 1000 frames are
    // enough to avoid it. A close by the server is an error only before the seconds asked for:
    // 22050 frames of a wanted second fail, 44100 do not.
    return {
        {"a stream with titles",
         2,
         {{a.toString(),
           {fake::head(a), title(QStringLiteral("A - One")), title(QStringLiteral("A - One")), title(QString()),
            title(QStringLiteral("B - Two")), title(QStringLiteral("A - One")), fake::audio(second),
            fake::audio(second)}}},
         std::nullopt, 2.0, {QStringLiteral("A - One"), QStringLiteral("B - Two"), QStringLiteral("A - One")}, {}, a},
        {"a playlist is followed to its first entry", 1,
         {{a.toString(), {fake::streams({c, x})}}, {c.toString(), plays(c, second)}}, std::nullopt, 1.0, {}, {c, x}, c},
        {"a playlist of playlists is followed once more and keeps the outer entries", 1,
         {{a.toString(), {fake::streams({b, x})}}, {b.toString(), {fake::streams({c})}}, {c.toString(), plays(c, second)}},
         std::nullopt, 1.0, {}, {b, x}, c},
        {"a third level of playlists is not tested", 1,
         {{a.toString(), {fake::streams({b})}},
          {b.toString(), {fake::streams({c})}},
          {c.toString(), {fake::streams({d})}},
          {d.toString(), plays(d, second)}},
         std::nullopt, 0.0, {}, {b}, c},
        {"nothing at all times out", 0.1, {}, QStringLiteral("timeout"), 0.0, {}, {}, a},
        {"a time-out after some audio is no error", 0.2, {{a.toString(), plays(a, 1000)}}, std::nullopt, 1000.0 / second,
         {}, {}, a},
        {"a server that closes early", 1, {{a.toString(), {fake::head(a), fake::audio(second / 2), fake::end()}}},
         QStringLiteral("closed by server"), 0.5, {}, {}, a},
        {"a server that closes after enough audio", 1,
         {{a.toString(), {fake::head(a), fake::audio(second), fake::end()}}}, std::nullopt, 1.0, {}, {}, a},
        {"a refused connection", 1, {{a.toString(), {fake::end(fake::refused)}}}, QStringLiteral("Сервер не приймає з’єднання"), 0.0, {}, {}, a},
        {"a format nobody decodes", 1,
         {{a.toString(), {fake::head(url("http://a/stream"), QStringLiteral("application/octet-stream"))}}},
         QStringLiteral("Формат потоку не підтримується"), 0.0, {}, {}, url("http://a/stream")},
        {"damaged audio", 1, {{a.toString(), {fake::head(a), SourceEvent{SourceEvent::Audio{QByteArray("!")}}}}},
         QStringLiteral("Потік пошкоджений"), 0.0, {}, {}, a},
        {"audio before any head is ignored", 0.1, {{a.toString(), {fake::audio(second)}}}, QStringLiteral("timeout"), 0.0,
         {}, {}, a},
        {"an HLS playlist goes on with the HLS client", 1,
         {{a.toString(), {SourceEvent{SourceEvent::HLSPlaylist{url("http://h/live.m3u8"), QStringLiteral("#EXTM3U")}}}},
          {QStringLiteral("hls:http://h/live.m3u8"), plays(url("http://h/seg.ts"), second)}},
         std::nullopt, 1.0, {}, {}, url("http://h/seg.ts")},
        {"an HLS client that never answers keeps the playlist's address", 0.1,
         {{a.toString(), {SourceEvent{SourceEvent::HLSPlaylist{url("http://h/live.m3u8"), QStringLiteral("#EXTM3U")}}}}},
         QStringLiteral("timeout"), 0.0, {}, {}, url("http://h/live.m3u8")},
    };
}

TEST(StreamProbe, ReportsWhatTheAddressCarries)
{
    for (const ProbeCase &c : probeCases()) {
        SCOPED_TRACE(c.name);
        auto parts = std::make_shared<fake::Parts>();
        // Makes the fake decoder factory refuse this codec, which the case with an unrecognised
        // content type relies on.
        parts->refusedCodec = StreamCodec::unknown;
        // An HLS client's script is stored under the playlist's address with "hls:" in front, so
        // it stays apart from a plain connection to the same address.
        for (const auto &[at, events] : c.scripts)
            parts->script(QUrl(at), events);
        const StreamProbe::Result result = StreamProbe::run(url("http://a/live.mp3"), c.seconds, 0, parts, quick());
        EXPECT_EQ(result.error, c.error);
        EXPECT_GE(result.decodedSeconds, c.minimumDecoded);
        // The lower bound alone would accept any amount here, so no audio is checked exactly.
        if (c.minimumDecoded == 0) {
            EXPECT_EQ(result.decodedSeconds, 0.0);
        }
        EXPECT_EQ(result.titles, c.titles);
        EXPECT_EQ(result.playlist, c.playlist);
        EXPECT_EQ(result.url, c.finalUrl);
        // Covers the connections opened after a playlist or for HLS as well as the first one.
        for (const QString &agent : parts->userAgents)
            EXPECT_EQ(agent, QStringLiteral("Velumora/probe"));
        // The work has to stay on the probe's own named thread.
        for (const QString &thread : parts->threadNames)
            EXPECT_EQ(thread, AppIdentity::qualified(".probe"));
    }
}

// The head supplies everything here but the format's details and the length. The length can be
// compared exactly, as 44100 frames at 44100 Hz divide to 1.0 without rounding.
TEST(StreamProbe, TheAnswerComesFromTheHead)
{
    auto parts = std::make_shared<fake::Parts>();
    const QUrl a = url("http://a/live.mp3");
    parts->script(a, {fake::head(a), fake::audio(second)});
    const StreamProbe::Result result = StreamProbe::run(a, 1, 0, parts, quick());
    EXPECT_EQ(result.answer, QStringLiteral("ICY 200"));
    EXPECT_EQ(result.contentType, QStringLiteral("audio/mpeg"));
    EXPECT_EQ(result.bitrate, 128);
    EXPECT_EQ(result.serverName, QStringLiteral("Server Name"));
    EXPECT_EQ(result.format, QStringLiteral("MP3, 44100 Hz, 2 ch"));
    EXPECT_EQ(result.decodedSeconds, 1.0);
    EXPECT_FALSE(result.error.has_value());
}

// The script holds twice the audio asked for and no end event, so the connection closes only if
// the probe cancels it.
TEST(StreamProbe, EndsItsConnectionWhenDone)
{
    auto parts = std::make_shared<fake::Parts>();
    const QUrl a = url("http://a/live.mp3");
    parts->script(a, {fake::head(a), fake::audio(second)});
    const StreamProbe::Result result = StreamProbe::run(a, 0.5, 0, parts, quick());
    ASSERT_EQ(parts->sourceCount(), 1u);
    EXPECT_TRUE(parts->source(0)->cancelled.load());
}

// No script is set, so no audio comes. Zero or negative seconds must not count as already reached,
// and infinity or NaN must neither hang the run nor upset its time limit.
TEST(StreamProbe, OddSecondsStillEndInOrder)
{
    for (double seconds : {-3.0, 0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        auto parts = std::make_shared<fake::Parts>();
        const StreamProbe::Result result = StreamProbe::run(url("http://a/"), seconds, 0, parts, quick());
        EXPECT_EQ(result.error, QStringLiteral("timeout")) << seconds;
    }
}

// A test can be ended from another thread: before it starts (nothing connects) or while it
// waits for audio (its connection is let go of at once, long before the time-out).
TEST(StreamProbe, ACancelEndsTheTest)
{
    const QUrl a = url("http://a/live.mp3");
    {
        SCOPED_TRACE("cancelled before it starts");
        auto parts = std::make_shared<fake::Parts>();
        // The script would lead on to a second address, so an ignored cancel would show in the
        // count of sources.
        parts->script(a, {fake::streams({url("http://c/live.mp3")})});
        StreamProbe::Settings settings;
        settings.cancel = std::make_shared<StreamProbe::Cancel>();
        settings.cancel->cancel();
        const StreamProbe::Result result = StreamProbe::run(a, 1, 0, parts, settings);
        EXPECT_EQ(result.error, QStringLiteral("cancelled"));
        EXPECT_EQ(parts->sourceCount(), 0u);
    }
    {
        SCOPED_TRACE("cancelled while it waits for audio");
        auto parts = std::make_shared<fake::Parts>();
        // A head and no audio keeps the probe waiting until it is cancelled.
        parts->script(a, {fake::head(a)});
        StreamProbe::Settings settings;
        // Far longer than the test should take, so a run that ends soon was ended by the cancel
        // and not by the limit.
        settings.timeout = std::chrono::minutes(10);
        settings.cancel = std::make_shared<StreamProbe::Cancel>();
        // Waits until a source exists, so the cancel falls inside the run and does not repeat the
        // case above. The lambda holds references to locals, so the thread is joined before they
        // go out of scope.
        std::thread canceller([&] {
            while (parts->sourceCount() == 0)
                std::this_thread::sleep_for(1ms);
            settings.cancel->cancel();
        });
        const StreamProbe::Result result = StreamProbe::run(a, 1, 0, parts, settings);
        canceller.join();
        EXPECT_EQ(result.error, QStringLiteral("cancelled"));
        // What the head told before the cancel stays in the result.
        EXPECT_EQ(result.answer, QStringLiteral("ICY 200"));
        // Stops the test here if there is no source, before the next line indexes it.
        ASSERT_EQ(parts->sourceCount(), 1u);
        EXPECT_TRUE(parts->source(0)->cancelled.load());
    }
}

} // namespace
