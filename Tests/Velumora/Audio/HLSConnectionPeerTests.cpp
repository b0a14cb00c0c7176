// The HLS client against streams that ffmpeg writes, served from its output folder over loopback:
// live playlists in real time with rolling windows, packed audio, master playlists, and the kinds
// the client refuses.
#include "Velumora/Audio/HLSConnection.h"

#include "Support/FFmpeg.h"
#include "Support/HLSRecorder.h"
#include "Support/HttpFixture.h"
#include "Support/QtPrinters.h"
#include "Support/TransportStreamWriter.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Stream/HLS.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;
using Failure = HLSConnection::Failure;
using Response = HttpFixture::Response;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Serves ffmpeg's folder under /hls/, keeping each playlist text as it was handed out. Segment
// bodies can be changed on the way out (to put a tag in front of packed audio).
class FolderServer {
public:
    using Transform = std::function<QByteArray(const QByteArray &name, const QByteArray &body)>;

    explicit FolderServer(const QString &folder, Transform transform = {}) : m_folder(folder), m_transform(std::move(transform))
    {
        // Exact routes win over the default one, so everything comes here.
        m_server.setDefaultRoute([this](const HttpFixture::Request &request) {
            const QByteArray path = request.path();
            const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
            if (!path.startsWith("/hls/") || name.isEmpty() || name.startsWith('.'))
                return Response::notFound();
            const QString file = m_folder + u'/' + QString::fromUtf8(name);
            if (!QFile::exists(file))
                return Response::notFound();
            QByteArray body = readFile(file);
            if (name.endsWith(".m3u8")) {
                std::lock_guard lock(m_mutex);
                m_playlists.append(body);
                return Response::ok(body, "application/vnd.apple.mpegurl");
            }
            if (m_transform)
                body = m_transform(name, body);
            return Response::ok(body, "application/octet-stream");
        });
    }

    [[nodiscard]] HttpFixture &server() { return m_server; }
    [[nodiscard]] QUrl url(const QString &name) const { return m_server.url(QStringLiteral("/hls/") + name); }
    [[nodiscard]] QList<QByteArray> playlists() const
    {
        std::lock_guard lock(m_mutex);
        return m_playlists;
    }
    // The file names of the segments requested, in order.
    [[nodiscard]] QStringList segments() const
    {
        QStringList names;
        for (const HttpFixture::Request &request : m_server.requests())
            if (!request.path().endsWith(".m3u8"))
                names.append(QString::fromUtf8(request.path().mid(request.path().lastIndexOf('/') + 1)));
        return names;
    }

private:
    const QString m_folder;
    const Transform m_transform;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_playlists; // guarded by m_mutex
    HttpFixture m_server; // last: it stops (and calls the route no more) before the rest goes
};

// The number in a segment name ("live12.ts" → 12).
qint64 numberOf(const QString &name)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)\\.[a-z0-9]+$"));
    return digits.match(name).captured(1).toLongLong();
}

bool waitForFile(const QString &path, const std::function<bool(const QByteArray &)> &ready, std::chrono::milliseconds timeout = 20s)
{
    return QTest::qWaitFor([&] { return QFile::exists(path) && ready(readFile(path)); }, int(timeout.count()));
}

qsizetype segmentCount(const QByteArray &playlist)
{
    return playlist.count("#EXTINF");
}

// Stall limit of two seconds: a stopped live stream ends quickly.
HLSConnection::Settings liveSettings()
{
    auto settings = HLSRecorder::quick();
    settings.minimumStallLimit = 2000ms;
    settings.stallTargetDurations = 2;
    settings.transferTimeout = 5000ms;
    return settings;
}

class HLSPeer : public testing::Test {
protected:
    void SetUp() override
    {
        if (FFmpeg::program().isEmpty())
            GTEST_SKIP() << FFmpeg::missing;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    }

    QTemporaryDir folder;
};

// --- Live transport streams

struct LiveCase {
    const char *name;
    QStringList codec;
    const char *contentType;
};

class HLSLivePeer : public HLSPeer, public testing::WithParamInterface<LiveCase> {};

TEST_P(HLSLivePeer, PlaysFromTheThirdSegmentFromTheEndInOrderAndEndsWhenTheStreamEnds)
{
    const LiveCase &c = GetParam();
    FFmpeg::Live ffmpeg;
    ASSERT_TRUE(ffmpeg.start(QStringList{"-re", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"} + c.codec
                                 + QStringList{"-f", "hls", "-hls_time", "1", "-hls_list_size", "3", "-hls_flags", "delete_segments",
                                               "live.m3u8"},
                             folder.path()));
    const QString playlistPath = folder.filePath(QStringLiteral("live.m3u8"));
    ASSERT_TRUE(waitForFile(playlistPath, [](const QByteArray &text) { return segmentCount(text) >= 3; }))
        << ffmpeg.errorOutput().toStdString();

    FolderServer served(folder.path());
    HLSRecorder recorder;
    recorder.open(served.url(QStringLiteral("live.m3u8")), std::nullopt, liveSettings());
    // Several reloads and segments downloaded as ffmpeg writes them.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() >= 5 && served.playlists().size() >= 4; }, 30s))
        << recorder.endText().toStdString();
    ASSERT_TRUE(ffmpeg.stop()) << ffmpeg.errorOutput().toStdString();
    ASSERT_TRUE(recorder.waitForEnd(20s));
    EXPECT_EQ(recorder.endText(), QString()) << "the final playlist is ended";

    // The first segment fetched is the third from the end of the first playlist read.
    const auto first = HLS::parse(QString::fromUtf8(served.playlists().first()), served.url(QStringLiteral("live.m3u8")));
    ASSERT_TRUE(first && std::holds_alternative<HLS::MediaPlaylist>(*first));
    const auto &media = std::get<HLS::MediaPlaylist>(*first);
    const QStringList fetched = served.segments();
    ASSERT_FALSE(fetched.isEmpty());
    EXPECT_EQ(fetched.first(), media.segments[HLS::startIndex(media)].url.fileName());
    // Then each following segment once, in order, with none skipped.
    for (qsizetype i = 1; i < fetched.size(); ++i)
        EXPECT_EQ(numberOf(fetched[i]), numberOf(fetched[i - 1]) + 1) << fetched.join(u' ').toStdString();
    EXPECT_EQ(recorder.audioEvents().size(), fetched.size());

    const auto head = recorder.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->protocolName, QStringLiteral("HLS"));
    EXPECT_EQ(head->contentType, QString::fromLatin1(c.contentType));
    EXPECT_EQ(head->url, served.url(QStringLiteral("live.m3u8")));
    // The audio is the elementary stream: it begins with a frame sync.
    const QByteArray audio = recorder.audio();
    ASSERT_GE(audio.size(), 2);
    EXPECT_EQ(quint8(audio[0]), 0xFF);
    EXPECT_GE(quint8(audio[1]), 0xE0);
    EXPECT_EQ(recorder.brokenPromise(), "");
}

INSTANTIATE_TEST_SUITE_P(FFmpeg, HLSLivePeer, testing::Values(
    LiveCase{"AAC", {"-c:a", "aac", "-b:a", "64k"}, "audio/aac"},
    LiveCase{"MP3", {"-c:a", "libmp3lame", "-b:a", "64k"}, "audio/mpeg"}),
    [](const testing::TestParamInfo<LiveCase> &info) { return std::string(info.param.name); });

TEST_F(HLSPeer, ALiveStreamWhoseWriterDiesEndsWithTheTimeOut)
{
    FFmpeg::Live ffmpeg;
    ASSERT_TRUE(ffmpeg.start({"-re", "-f", "lavfi", "-i", "sine=frequency=330", "-c:a", "aac", "-f", "hls", "-hls_time", "1",
                              "-hls_list_size", "3", "-hls_flags", "delete_segments", "live.m3u8"},
                             folder.path()));
    ASSERT_TRUE(waitForFile(folder.filePath(QStringLiteral("live.m3u8")), [](const QByteArray &text) { return segmentCount(text) >= 3; }));
    FolderServer served(folder.path());
    HLSRecorder recorder;
    recorder.open(served.url(QStringLiteral("live.m3u8")), std::nullopt, liveSettings());
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() >= 4; }, 20s));
    // The playlist stays as it was, without its end: only the stall limit can end the client.
    ffmpeg.kill();
    ASSERT_TRUE(recorder.waitForEnd(20s));
    EXPECT_EQ(recorder.endError<StreamConnection::Failure>(), StreamConnection::Failure::timeout());
    EXPECT_EQ(recorder.endText(), QString::fromUtf8("Сервер не відповідає"));
    EXPECT_EQ(recorder.brokenPromise(), "");
}

// --- Packed audio

TEST_F(HLSPeer, PackedADTSBehindAnID3TagGivesEachTitleOnce)
{
    FFmpeg::Live ffmpeg;
    ASSERT_TRUE(ffmpeg.start({"-re", "-f", "lavfi", "-i", "sine=frequency=500", "-c:a", "aac", "-b:a", "64k", "-f", "segment",
                              "-segment_time", "1", "-segment_format", "adts", "-segment_list", "live.m3u8", "-segment_list_type",
                              "m3u8", "-segment_list_flags", "+live", "-segment_list_size", "3", "live%d.aac"},
                             folder.path()));
    ASSERT_TRUE(waitForFile(folder.filePath(QStringLiteral("live.m3u8")), [](const QByteArray &text) { return segmentCount(text) >= 3; }));
    // Each pair of segments carries one title in a tag of its own in front of the audio.
    FolderServer served(folder.path(), [](const QByteArray &name, const QByteArray &body) {
        const qint64 n = numberOf(QString::fromUtf8(name));
        const QString title = QStringLiteral("Band - Song %1").arg(n / 2);
        return TransportStreamWriter::id3Tag({{"TIT2", TransportStreamWriter::textBody(title)}}) + body;
    });
    HLSRecorder recorder;
    recorder.open(served.url(QStringLiteral("live.m3u8")), std::nullopt, liveSettings());
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.audioEvents().size() >= 5; }, 30s)) << recorder.endText().toStdString();
    ASSERT_TRUE(ffmpeg.stop());
    ASSERT_TRUE(recorder.waitForEnd(20s));
    EXPECT_EQ(recorder.endText(), QString());

    const QStringList fetched = served.segments();
    QStringList expected;
    for (const QString &name : fetched) {
        const QString title = QStringLiteral("Band - Song %1").arg(numberOf(name) / 2);
        if (expected.isEmpty() || expected.last() != title)
            expected.append(title);
    }
    EXPECT_EQ(recorder.titles(), expected);
    // The tags are not part of the audio: every segment's audio is exactly ffmpeg's file.
    const auto audio = recorder.audioEvents();
    ASSERT_EQ(audio.size(), fetched.size());
    for (qsizetype i = 0; i < fetched.size(); ++i) {
        const QByteArray file = readFile(folder.filePath(fetched[i]));
        if (!file.isEmpty()) { // a rolling window may have deleted it since
            EXPECT_EQ(audio[i], file) << fetched[i].toStdString();
        }
    }
    ASSERT_TRUE(recorder.head());
    EXPECT_EQ(recorder.head()->contentType, QStringLiteral("audio/aac"));
    EXPECT_EQ(recorder.brokenPromise(), "");
}

TEST_F(HLSPeer, PackedMP3WithItsOwnTagPlays)
{
    ASSERT_EQ(FFmpeg::run({"-f", "lavfi", "-i", "sine=duration=3", "-c:a", "libmp3lame", "-b:a", "64k", "-f", "segment", "-segment_time",
                           "1", "-segment_format", "mp3", "-segment_list", "list.m3u8", "-segment_list_type", "m3u8", "s%d.mp3"},
                          folder.path()),
              QString());
    FolderServer served(folder.path());
    HLSRecorder recorder;
    recorder.open(served.url(QStringLiteral("list.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), QString());
    ASSERT_TRUE(recorder.head());
    EXPECT_EQ(recorder.head()->contentType, QStringLiteral("audio/mpeg"));
    // ffmpeg's own tag (an encoder note, no title) is cut off: the audio starts with a frame.
    const QByteArray audio = recorder.audioEvents().value(0);
    ASSERT_GE(audio.size(), 2);
    EXPECT_EQ(quint8(audio[0]), 0xFF);
    EXPECT_TRUE(recorder.titles().isEmpty());
    EXPECT_TRUE(readFile(folder.filePath(QStringLiteral("s0.mp3"))).startsWith("ID3"));
}

// --- A master playlist with two variants

TEST_F(HLSPeer, AMasterPlaylistPlaysTheRicherAudioVariantToItsEnd)
{
    ASSERT_EQ(FFmpeg::run({"-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-f", "lavfi", "-i", "sine=frequency=660:duration=4",
                           "-map", "0:a", "-map", "1:a", "-c:a", "aac", "-b:a:0", "64k", "-b:a:1", "128k", "-f", "hls", "-hls_time",
                           "1", "-hls_playlist_type", "vod", "-master_pl_name", "master.m3u8", "-var_stream_map", "a:0 a:1",
                           "-hls_segment_filename", "v%v_%03d.ts", "v%v.m3u8"},
                          folder.path()),
              QString());
    // The reference: the 128k variant's audio as one ADTS file, copied out by ffmpeg.
    ASSERT_EQ(FFmpeg::run({"-i", "v1.m3u8", "-c", "copy", "-f", "adts", "reference.aac"}, folder.path()), QString());
    FolderServer served(folder.path());
    HLSRecorder recorder;
    recorder.open(served.url(QStringLiteral("master.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), QString());
    for (const QString &name : served.segments())
        EXPECT_TRUE(name.startsWith(QStringLiteral("v1_"))) << name.toStdString();
    const auto head = recorder.head();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->url, served.url(QStringLiteral("v1.m3u8")));
    // ffmpeg writes BANDWIDTH=140800 for 128k: 141 kbit/s.
    EXPECT_EQ(head->bitrate, 141);
    EXPECT_EQ(recorder.audio(), readFile(folder.filePath(QStringLiteral("reference.aac"))));
}

// --- Refused kinds

struct RefusedCase {
    const char *name;
    QStringList options;
};

class HLSRefusedPeer : public HLSPeer, public testing::WithParamInterface<RefusedCase> {};

TEST_P(HLSRefusedPeer, EndsUnsupportedBeforeAnySegment)
{
    const RefusedCase &c = GetParam();
    ASSERT_EQ(FFmpeg::run(QStringList{"-f", "lavfi", "-i", "sine=duration=3", "-c:a", "aac", "-f", "hls", "-hls_time", "1",
                                      "-hls_playlist_type", "vod"}
                              + c.options + QStringList{"list.m3u8"},
                          folder.path()),
              QString());
    FolderServer served(folder.path());
    HLSRecorder recorder;
    recorder.open(served.url(QStringLiteral("list.m3u8")));
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(recorder.endText(), QString::fromUtf8("Формат потоку не підтримується"));
    EXPECT_EQ(recorder.endError<Failure>(), Failure::unsupported());
    EXPECT_TRUE(served.segments().isEmpty()) << served.segments().join(u' ').toStdString();
    EXPECT_EQ(recorder.kinds(), QStringList{"end"});
}

INSTANTIATE_TEST_SUITE_P(FFmpeg, HLSRefusedPeer, testing::Values(
    RefusedCase{"FragmentedMP4", {"-hls_segment_type", "fmp4"}},
    RefusedCase{"AES128", {"-hls_enc", "1", "-hls_enc_key", "00112233445566778899aabbccddeeff", "-hls_enc_key_url", "key.bin"}}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

} // namespace
