// The stream probe against a real Icecast server and loopback HTTP servers, with the program's
// stream connection and decoder.

#include "Support/FFmpeg.h"
#include "Support/FakeEngineParts.h"
#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"
#include "Velumora/Audio/StreamDecoding.h"
#include "Velumora/Audio/StreamProbe.h"
#include "Velumora/Audio/StreamSources.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The program's sources and decoder; a probe needs nothing else.
class ProbeParts final : public EngineParts {
public:
    // The callbacks arrive by value and are moved on, so neither may be used here after the call.
    std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                            SourceCallback onEvent, LogCallback onLog) override
    {
        return StreamSources::openStream(url, userAgent, queue, std::move(onEvent), std::move(onLog));
    }
    std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                         SerialQueue &queue, SourceCallback onEvent) override
    {
        // The playlist's text goes along with its address, so the HLS client has the first
        // playlist in hand when it is made.
        return StreamSources::openHLS(url, text, userAgent, queue, std::move(onEvent));
    }
    Expected<std::unique_ptr<Decoder>, StreamError> makeDecoder(StreamCodec codec, Output *output, DecodedCallback onDecoded) override
    {
        return StreamDecoding::makeDecoder(codec, output, std::move(onDecoded));
    }
    // This and the two watchers below give null, so these parts suit only code that neither plays
    // sound nor watches for waking or network changes.
    std::unique_ptr<Output> makeOutput() override { return nullptr; }
    std::unique_ptr<QObject> watchWake(QObject *, std::function<void()>) override { return nullptr; }
    std::unique_ptr<NetworkWatcher> watchNetwork() override { return nullptr; }
};

// Runs one test with the real connection and decoder. The 15 s default leaves a real server time
// to answer; a case that is meant to time out passes a shorter limit. No cancel object is set, so
// such a run cannot be ended from outside.
StreamProbe::Result probe(const QUrl &url, double seconds, std::chrono::milliseconds timeout = 15s)
{
    StreamProbe::Settings settings;
    settings.timeout = timeout;
    return StreamProbe::run(url, seconds, 0, std::make_shared<ProbeParts>(), settings);
}

// Gives an empty array both when the fixture cannot be made and when it cannot be opened, so a
// test that needs real audio has to check for that before it serves the bytes.
QByteArray mp3Bytes()
{
    const auto file = MediaFixtures::path(MediaFixtures::Kind::mp3);
    if (!file)
        return {};
    QFile mp3(*file);
    return mp3.open(QIODevice::ReadOnly) ? mp3.readAll() : QByteArray();
}

// The steps build on each other: the server runs, a source feeds the mount, and only then can the
// mount be given a title. The title is set before the probe connects, so it is there to be read
// within the two seconds tested.
TEST(StreamProbePeer, AnIcecastMountPlaysWithItsTitle)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
    IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.describe().toStdString();
    IcecastServer::Source source;
    source.name = QStringLiteral("Probe Test FM");
    const auto started = icecast.startSource(QStringLiteral("/live.mp3"), source);
    ASSERT_TRUE(started) << started.error();
    const auto titled = icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Гурт - Пісня"));
    ASSERT_TRUE(titled) << titled.error();

    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    const StreamProbe::Result result = probe(mount, 2);
    EXPECT_FALSE(result.error.has_value()) << result.error.value_or(QString()).toStdString();
    EXPECT_EQ(result.url, mount);
    // The protocol version and the status code are kept, without a reason phrase.
    EXPECT_EQ(result.answer, QStringLiteral("HTTP/1.0 200"));
    EXPECT_EQ(result.contentType, QStringLiteral("audio/mpeg"));
    EXPECT_EQ(result.serverName, QStringLiteral("Probe Test FM"));
    EXPECT_EQ(result.format, QStringLiteral("MP3, 44100 Hz, 2 ch"));
    // A lower bound, because MP3 decodes in whole frames of 1152 samples: two seconds are 88200
    // samples, which takes 77 frames, or 88704 samples, about 2.01 s.
    EXPECT_GE(result.decodedSeconds, 2.0);
    // Comparing the whole list also shows that no empty or repeated entry was noted, and that the
    // Cyrillic text came through intact.
    EXPECT_EQ(result.titles, QStringList{QStringLiteral("Гурт - Пісня")});
    EXPECT_TRUE(result.playlist.isEmpty());
}

// Two hops: the PLS file names the M3U file, which names the mount. The web server has to listen
// before its addresses are written into the playlists, since its port is part of them.
TEST(StreamProbePeer, APlaylistOfAPlaylistLeadsToTheMount)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
    IcecastServer icecast;
    ASSERT_TRUE(icecast.start()) << icecast.describe().toStdString();
    ASSERT_TRUE(icecast.startSource(QStringLiteral("/live.mp3")));
    HttpFixture web;
    ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    const QUrl m3u = web.url(QStringLiteral("/inner.m3u"));
    // The second entry points at a loopback port where normally nothing listens, so the decoded
    // second below can only come from following the first entry.
    web.route("/outer.pls", HttpFixture::Response::ok("[playlist]\nNumberOfEntries=2\nFile1=" + m3u.toEncoded()
                                                          + "\nFile2=http://127.0.0.1:1/spare.mp3\nVersion=2\n",
                                                      "audio/x-scpls"));
    web.route("/inner.m3u", HttpFixture::Response::ok("#EXTM3U\n#EXTINF:-1,Live\n" + mount.toEncoded() + "\n", "audio/x-mpegurl"));

    const StreamProbe::Result result = probe(web.url(QStringLiteral("/outer.pls")), 1);
    EXPECT_FALSE(result.error.has_value()) << result.error.value_or(QString()).toStdString();
    // The outer playlist's entries are reported, in file order. The mount, found in the inner
    // playlist, shows up only as the final address.
    EXPECT_EQ(result.playlist, (QList<QUrl>{m3u, QUrl(QStringLiteral("http://127.0.0.1:1/spare.mp3"))}));
    EXPECT_EQ(result.url, mount);
    EXPECT_GE(result.decodedSeconds, 1.0);
}

// Each case shares one server and differs in its route and in the seconds asked for. The same
// two-second file serves twice: asking for 3 s meets the end of the stream first and is an error,
// asking for 1 s is satisfied before the end.
TEST(StreamProbePeer, WhatEndsATestEarly)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = mp3Bytes(); // two seconds
    ASSERT_FALSE(mp3.isEmpty());
    HttpFixture web;
    ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    web.route("/short.mp3", HttpFixture::Response("HTTP/1.0 200 OK").header("Content-Type", "audio/mpeg").write(mp3).close());
    // The head promises audio and no byte of it follows, so only the time limit can end this test.
    web.route("/silent.mp3", HttpFixture::Response("HTTP/1.0 200 OK").header("Content-Type", "audio/mpeg").stall());
    web.route("/page.html", HttpFixture::Response::ok("<html><body>Not here</body></html>", "text/html"));
    // Speex in Ogg: a real stream of a codec the program does not decode.
    const auto speexFile = MediaFixtures::make(QStringLiteral("probe-speex"), QStringLiteral("ogg"),
                                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:a"),
                                                QStringLiteral("libspeex")});
    ASSERT_TRUE(speexFile) << speexFile.error();
    QFile speex(*speexFile);
    ASSERT_TRUE(speex.open(QIODevice::ReadOnly));
    // The content type names just the Ogg container, not the codec, so real Speex bytes are needed
    // to bring the probe to its refusal.
    web.route("/speex.ogg", HttpFixture::Response("HTTP/1.0 200 OK").header("Content-Type", "audio/ogg").write(speex.readAll()).close());

    struct Case {
        const char *name;
        QString path;
        double seconds;
        // No value means that the test is expected to succeed.
        std::optional<QString> error;
        // Whether any audio at all is decoded. It is independent of the error: the stream that
        // ends early reports both an error and decoded seconds.
        bool decodes;
    };
    const Case cases[] = {
        {"a stream that ends before the seconds", QStringLiteral("/short.mp3"), 3, QStringLiteral("closed by server"), true},
        {"a stream that lasts the seconds", QStringLiteral("/short.mp3"), 1, std::nullopt, true},
        {"a server that sends nothing", QStringLiteral("/silent.mp3"), 0.2, QStringLiteral("timeout"), false},
        {"a web page", QStringLiteral("/page.html"), 1, QStringLiteral("За адресою немає звуку"), false},
        {"a format nobody decodes", QStringLiteral("/speex.ogg"), 1, QStringLiteral("Формат потоку не підтримується"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Half a second in place of the default keeps the silent case short.
        const StreamProbe::Result result = probe(web.url(c.path), c.seconds, 500ms);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.decodedSeconds > 0, c.decodes) << result.decodedSeconds;
    }
}

// FFmpeg writes a live playlist and its segments into a folder, and the loopback server hands that
// folder out while the encoder is still running. The folder is declared before the encoder, so it
// is destroyed after it.
TEST(StreamProbePeer, AnHLSPlaylistIsTestedThroughTheHLSClient)
{
    if (FFmpeg::program().isEmpty())
        GTEST_SKIP() << FFmpeg::missing;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FFmpeg::Live ffmpeg;
    // "-re" paces the encoder in real time, so the playlist grows as a live one does: segments of
    // about one second, with the newest five listed.
    ASSERT_TRUE(ffmpeg.start({QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-c:a"),
                              QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                              QStringLiteral("1"), QStringLiteral("-hls_list_size"), QStringLiteral("5"),
                              QStringLiteral("live.m3u8")},
                             folder.path()));
    // The file is opened afresh on each turn because FFmpeg keeps rewriting it, and a file that is
    // not there yet counts as not ready. Three entries take about three seconds; as the list then
    // holds three to five, the condition cannot be passed over between two looks.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile playlist(folder.filePath(QStringLiteral("live.m3u8")));
            return playlist.open(QIODevice::ReadOnly) && playlist.readAll().count("#EXTINF") >= 3;
        },
        20000))
        << ffmpeg.errorOutput().toStdString();
    HttpFixture web;
    ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
    // FFmpeg writes segment names relative to the playlist, so they resolve under the same "/hls/"
    // prefix.
    web.serveDirectory("/hls/", folder.path());

    const StreamProbe::Result result = probe(web.url(QStringLiteral("/hls/live.m3u8")), 1);
    EXPECT_FALSE(result.error.has_value()) << result.error.value_or(QString()).toStdString();
    EXPECT_GE(result.decodedSeconds, 1.0);
    ASSERT_TRUE(result.format.has_value());
    EXPECT_TRUE(result.format->startsWith(QStringLiteral("AAC"))) << result.format->toStdString();
    // Only the host is compared, since the reported address may be that of a segment rather than
    // of the playlist.
    EXPECT_EQ(result.url.host(), QStringLiteral("127.0.0.1"));
    // The sine source has no set duration, so the encoder would not finish by itself.
    ffmpeg.kill();
}

// A secure address redirects to a plain one that would play if it were followed. The refusal
// therefore has to show in four places: the note, the error, the absence of decoded audio and the
// plain server's request count.
TEST(StreamProbePeer, ADowngradeRedirectIsRefusedAndNotedAndNothingGoesToStandardError)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    // Without this trust the TLS handshake would fail first, and the redirect would never be seen.
    VELUMORA_TRUST_TEST_CERTIFICATES();
    HttpFixture plain;
    HttpFixture secure(HttpFixture::Options{HttpFixture::Security::tls});
    ASSERT_TRUE(plain.isListening() && secure.isListening());
    plain.route("/live.mp3", HttpFixture::Response::ok(mp3Bytes(), "audio/mpeg"));
    secure.route("/start", HttpFixture::Response::redirect(plain.url(QStringLiteral("/live.mp3")).toEncoded()));

    // The self tests promise nothing on standard error; Qt's messages would go there.
    static QStringList messages;
    // The list is static because a lambda converts to Qt's plain function pointer only if it
    // captures nothing. Being static, it outlives the test, so it is emptied in case the test is
    // repeated in one process.
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        messages << text;
    });
    // Called directly and not through the helper, so the run uses its own default parts and
    // settings.
    const StreamProbe::Result result = StreamProbe::run(secure.url(QStringLiteral("/start")), 1);
    // Put back before the checks, so that a failed assertion cannot leave this handler installed
    // for later tests.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(result.notes.size(), 1);
    // Only the start is compared; the servers' ports differ from run to run.
    EXPECT_TRUE(result.notes.first().startsWith(QStringLiteral("Refused a redirect from secure "))) << result.notes.first().toStdString();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(*result.error, StreamFailure::insecureRedirect().description());
    EXPECT_EQ(result.decodedSeconds, 0);
    EXPECT_EQ(plain.requestCount(), 0) << "nothing goes out in the clear";
}

// A port found free has no listener, so the connection is refused before any head arrives and
// there is no answer to report. The error's wording is left open; it only has to be present and
// not empty.
TEST(StreamProbePeer, ARefusedAddressFails)
{
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort()));
    const StreamProbe::Result result = probe(refused, 1);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_FALSE(result.error->isEmpty());
    EXPECT_EQ(result.decodedSeconds, 0);
    EXPECT_FALSE(result.answer.has_value());
}

} // namespace
