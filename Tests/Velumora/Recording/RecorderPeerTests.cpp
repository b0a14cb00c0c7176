// The recorder behind a real engine playing a real Icecast mount fed by ffmpeg, with the titles
// changed twice: one file per title, named from the template, decoding cleanly, titled in its
// tags; as streamed and converted; the song just heard saved; a folder that fills up.

#include "RecorderHarness.h"

#include "Support/IcecastServer.h"
#include "Support/QtPrinters.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Recording/RecordingFiles.h"
#include "VelumoraCore/Recording/RecordingName.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace RecorderTesting;

namespace {

constexpr int patience = 20000;

struct Mount {
    const char *name;
    IcecastServer::Codec codec;
    const char *path;
    // Icecast carries titles in ICY metadata only on MP3 and AAC mounts, and the engine reads
    // titles only from there: on Ogg mounts the test announces them to the recorder itself.
    bool icyTitles;
};

const Mount mounts[] = {
    {"mp3", IcecastServer::Codec::mp3, "/live.mp3", true},
    {"aac", IcecastServer::Codec::aac, "/live.aac", true},
    {"vorbis", IcecastServer::Codec::vorbis, "/live.ogg", false},
    {"opus", IcecastServer::Codec::opus, "/live.opus", false},
};

class LiveRecording {
public:
    explicit LiveRecording(const Mount &mount) : m_mount(mount) {}
    ~LiveRecording()
    {
        if (engine)
            engine->setOnRaw({});
        engine.reset();
    }

    // With onAirSeconds, the source's clock starts there, as for a listener who joins that late.
    Expected<void, PeerError> start(double onAirSeconds = 0)
    {
        if (auto started = icecast.start(); !started)
            return started;
        IcecastServer::Source source(m_mount.codec);
        source.onAirSeconds = onAirSeconds;
        if (auto started = icecast.startSource(QLatin1String(m_mount.path), source); !started)
            return started;
        s = station(QStringLiteral("live:1"), QStringLiteral("Live FM"));
        s.streams = {icecast.url(QLatin1String(m_mount.path))};
        engine = std::make_unique<RadioEngine>(true);
        engine->setOnRaw([this](const RadioEngine::RawEvent &event) {
            if (std::holds_alternative<RadioEngine::RawTrack>(event))
                ++titles;
            else if (std::holds_alternative<RadioEngine::RawAudio>(event))
                ++chunks;
            h.recorder.handle(event);
        });
        engine->setOnLog([this](const QString &line) { engineLogs.append(line); });
        return {};
    }

    // Before playing: the title the first listener hears.
    bool putOnAir(const QString &title)
    {
        return !m_mount.icyTitles || bool(icecast.setTitle(QLatin1String(m_mount.path), title));
    }

    // Puts the title on air and waits until the recorder has it.
    bool announce(const QString &title)
    {
        if (!m_mount.icyTitles) {
            const auto parsed = TrackInfo::fromStreamTitle(title, s.name);
            h.recorder.handle(PlaybackEngine::RawTrack{parsed});
            return true;
        }
        const int before = titles.load();
        if (!icecast.setTitle(QLatin1String(m_mount.path), title))
            return false;
        return QTest::qWaitFor([&] { return titles.load() > before; }, patience);
    }

    // Waits for this much more audio to reach the recorder (by the clock: the stream runs in real time).
    void listen(int milliseconds)
    {
        QTest::qWait(milliseconds);
        h.settle();
    }

    [[nodiscard]] QString describe() const
    {
        return h.logs.join(QLatin1Char('\n')) + QLatin1Char('\n') + engineLogs.join(QLatin1Char('\n')) + QLatin1Char('\n')
               + icecast.describe();
    }

    IcecastServer icecast;
    Station s;
    Harness h;
    std::unique_ptr<RadioEngine> engine;
    std::atomic<int> titles{0};
    std::atomic<int> chunks{0};
    QStringList engineLogs;

private:
    Mount m_mount;
};

struct LiveCase {
    Mount mount;
    RecordingFormat format;
};

class RecorderPeerTest : public testing::TestWithParam<LiveCase> {};

TEST_P(RecorderPeerTest, TwoTitleChangesLeaveOneNamedTaggedFilePerTitleThatDecodesCleanly)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + MediaFixtures::programs());
    const LiveCase &c = GetParam();
    LiveRecording live(c.mount);
    const auto started = live.start();
    ASSERT_TRUE(started) << started.error();
    // The clock of names and tags is the real one here.
    live.h.setNow(QDateTime::currentDateTime());

    AudioRecorder::Options options = live.h.options(c.format);
    options.templateText = QString::fromLatin1(RecordingName::defaultTemplate);
    ASSERT_TRUE(live.putOnAir(QStringLiteral("Перший - Один")));
    live.engine->play(live.s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.chunks.load() > 0; }, patience)) << live.describe().toStdString();
    if (!c.mount.icyTitles) {
        ASSERT_TRUE(live.announce(QStringLiteral("Перший - Один")));
    }
    // The clock the recorder names files by follows the real one from here on.
    const QDateTime began = QDateTime::currentDateTime();
    live.h.setNow(began);
    live.h.recorder.start(options, live.s);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { live.h.setNow(QDateTime::currentDateTime()); });
    ticker.start(50);

    live.listen(3500);
    ASSERT_TRUE(live.announce(QStringLiteral("Second - Two"))) << live.describe().toStdString();
    live.listen(3500);
    ASSERT_TRUE(live.announce(QStringLiteral("Третій - Три"))) << live.describe().toStdString();
    live.listen(3500);
    live.h.recorder.stop();
    live.h.settle();
    live.engine->stop();

    ASSERT_EQ(live.h.finished.size(), 3) << live.describe().toStdString();
    const QList<std::pair<QString, QString>> expected{{"Перший", "Один"}, {"Second", "Two"}, {"Третій", "Три"}};
    for (qsizetype i = 0; i < 3; ++i) {
        const QJsonObject record = live.h.finished.at(i);
        const QString path = record.value("path").toString();
        EXPECT_EQ(record.value("artist").toString(), expected.at(i).first);
        EXPECT_EQ(record.value("title").toString(), expected.at(i).second);
        // Named from the template: station / date / time and track.
        const QDateTime start = QDateTime::fromString(record.value("started").toString(), Qt::ISODate).toLocalTime();
        const QString relative = QDir(live.h.folder.path()).relativeFilePath(path);
        const QString name = RecordingName::path(options.templateText,
                                                 RecordingName::Values{live.s.name, TrackInfo{expected.at(i).first, expected.at(i).second}, start, i + 1},
                                                 QTimeZone::systemTimeZone());
        EXPECT_EQ(relative.left(relative.lastIndexOf(QLatin1Char('.'))), name);
        EXPECT_TRUE(relative.startsWith(QStringLiteral("Live FM/"))) << relative.toStdString();
        EXPECT_EQ(decodeErrors(path), QString()) << relative.toStdString();
        const bool tagged = c.format != RecordingFormat::original || c.mount.codec == IcecastServer::Codec::mp3
                            || c.mount.codec == IcecastServer::Codec::aac;
        if (tagged) {
            EXPECT_EQ(probedTag(path, QStringLiteral("title")), expected.at(i).second) << relative.toStdString();
            EXPECT_EQ(probedTag(path, QStringLiteral("artist")), expected.at(i).first) << relative.toStdString();
        }
        // The middle file holds the 3.5 s between two changes, give or take a chunk and a page.
        if (i == 1) {
            EXPECT_NEAR(record.value("seconds").toDouble(), 3.5, 1.0) << relative.toStdString();
        }
    }
    EXPECT_EQ(filesUnder(live.h.folder.path()).size(), 3);
}

QList<LiveCase> liveCases()
{
    return {
        {mounts[0], RecordingFormat::original}, {mounts[1], RecordingFormat::original}, {mounts[2], RecordingFormat::original},
        {mounts[3], RecordingFormat::original}, {mounts[0], RecordingFormat::aac},      {mounts[0], RecordingFormat::alac},
        {mounts[0], RecordingFormat::flac},     {mounts[1], RecordingFormat::flac},     {mounts[2], RecordingFormat::aac},
        {mounts[3], RecordingFormat::alac},
    };
}

INSTANTIATE_TEST_SUITE_P(Mounts, RecorderPeerTest, testing::ValuesIn(liveCases()),
                         [](const testing::TestParamInfo<LiveCase> &info) {
                             return std::string(info.param.mount.name) + "_as_" + RecordingFormats::rawValue(info.param.format).toStdString();
                         });

TEST(RecorderPeer, SavingTheSongAfterATitleWritesTheSongJustHeard)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + MediaFixtures::programs());
    LiveRecording live(mounts[0]);
    const auto started = live.start();
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(live.putOnAir(QStringLiteral("Band - Before")));
    live.engine->play(live.s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.chunks.load() > 0; }, patience)) << live.describe().toStdString();
    live.listen(1500);
    ASSERT_TRUE(live.announce(QStringLiteral("Band - The Song")));
    live.listen(2500);
    live.h.recorder.saveSong(live.h.options());
    live.listen(2000);
    EXPECT_TRUE(live.h.statuses.last().isSavingSong);
    ASSERT_TRUE(live.announce(QStringLiteral("Band - After")));
    live.listen(500);
    live.engine->stop();
    live.h.settle();

    ASSERT_EQ(live.h.finished.size(), 1) << live.describe().toStdString();
    const QJsonObject record = live.h.finished.first();
    EXPECT_EQ(record.value("title").toString(), QStringLiteral("The Song"));
    // From the title change to the next: the 2.5 s before the press and the 2 s after it.
    EXPECT_NEAR(record.value("seconds").toDouble(), 4.5, 1.0);
    EXPECT_EQ(decodeErrors(record.value("path").toString()), QString());
    EXPECT_EQ(probedTag(record.value("path").toString(), QStringLiteral("title")), QStringLiteral("The Song"));
    EXPECT_TRUE(live.h.logs.contains(QStringLiteral("Saving the song on air: Band \u2014 The Song")));
    EXPECT_TRUE(live.h.logs.contains(QStringLiteral("Song saved")));
}

// A small file system of its own that fills up while recording (mounting needs root).
class SmallFolder {
public:
    SmallFolder(const QString &path, int kibibytes) : m_path(path)
    {
        const QByteArray target = QFile::encodeName(path);
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        m_mounted = ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

struct FullCase {
    Mount mount;
    // What the folder holds: some ten seconds of the mount's sine (Vorbis makes little of it).
    int kibibytes;
};

class RecorderFullPeerTest : public testing::TestWithParam<FullCase> {};

// The recording stops with the system's error, and what was written stays: ending at its last
// whole frame or page, listed, decoding cleanly.
TEST_P(RecorderFullPeerTest, ARecordingIntoAFolderThatFillsUpKeepsWhatWasWritten)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + MediaFixtures::programs());
    LiveRecording live(GetParam().mount);
    const QString folder = live.h.folder.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const SmallFolder small(folder, GetParam().kibibytes);
    if (!small.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
    const auto started = live.start();
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(live.putOnAir(QStringLiteral("Band - Long One")));
    live.engine->play(live.s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.chunks.load() > 0; }, patience)) << live.describe().toStdString();
    AudioRecorder::Options options = live.h.options();
    options.folder = folder;
    live.h.recorder.start(options, live.s);
    // Filled in ten to fifteen seconds (the server's burst first).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            live.h.settle();
            return !live.h.linesStartingWith(QStringLiteral("Recording stopped: ")).isEmpty();
        },
        40000))
        << live.describe().toStdString();
    live.engine->stop();
    live.h.settle();
    EXPECT_EQ(live.h.linesStartingWith(QStringLiteral("Recording stopped: ")).first(),
              QStringLiteral("Recording stopped: ") + RecordingFiles::systemError(ENOSPC));
    ASSERT_EQ(live.h.finished.size(), 1) << live.describe().toStdString();
    EXPECT_EQ(live.h.linesStartingWith(QStringLiteral("Saved ")).size(), 1);
    const QString path = live.h.finished.first().value("path").toString();
    EXPECT_EQ(filesUnder(folder), QStringList{path});
    EXPECT_EQ(live.h.finished.first().value("bytes").toInteger(), QFileInfo(path).size());
    EXPECT_EQ(decodeErrors(path), QString());
    const double listed = live.h.finished.first().value("seconds").toDouble();
    EXPECT_GT(listed, 5.0);
    EXPECT_NEAR(decodedSeconds(path), listed, 0.3);
    EXPECT_FALSE(live.h.statuses.last().isRecording);
}

INSTANTIATE_TEST_SUITE_P(Mounts, RecorderFullPeerTest,
                         testing::Values(FullCase{mounts[0], 160}, FullCase{mounts[1], 160}, FullCase{mounts[2], 40},
                                         FullCase{mounts[3], 160}),
                         [](const testing::TestParamInfo<FullCase> &info) { return std::string(info.param.mount.name); });

struct OnAirCase {
    Mount mount;
    bool titled; // a title comes two seconds in; else none at all
};

class RecorderOnAirPeerTest : public testing::TestWithParam<OnAirCase> {};

// An Ogg mount whose source has been on air for a quarter of an hour: its pages carry large
// positions. The one file is listed, probed and decoded at the same length, from zero.
TEST_P(RecorderOnAirPeerTest, AnOggStationJoinedLongAfterItWentOnAirIsListedAtTheLengthItHolds)
{
    VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + MediaFixtures::programs());
    const OnAirCase c = GetParam();
    LiveRecording live(c.mount);
    const auto started = live.start(900);
    ASSERT_TRUE(started) << started.error();
    live.engine->play(live.s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.chunks.load() > 0; }, patience)) << live.describe().toStdString();
    live.h.recorder.start(live.h.options(), live.s);
    live.listen(2000);
    if (c.titled) {
        ASSERT_TRUE(live.announce(QStringLiteral("Band - On Air")));
    }
    live.listen(6000);
    live.h.recorder.stop();
    live.h.settle();
    live.engine->stop();

    ASSERT_EQ(live.h.finished.size(), 1) << live.describe().toStdString();
    const QString path = live.h.finished.first().value("path").toString();
    EXPECT_EQ(filesUnder(live.h.folder.path()), QStringList{path});
    const double listed = live.h.finished.first().value("seconds").toDouble();
    // Eight seconds and the server's burst, never the stream's quarter of an hour.
    EXPECT_GT(listed, 6.0);
    EXPECT_LT(listed, 30.0);
    EXPECT_NEAR(probedSeconds(path), listed, 0.25);
    EXPECT_NEAR(decodedSeconds(path), listed, 0.25);
    EXPECT_NEAR(ffprobe(path).value("format").toObject().value("start_time").toString().toDouble(), 0.0, 0.05);
    EXPECT_EQ(decodeErrors(path), QString());
}

INSTANTIATE_TEST_SUITE_P(Mounts, RecorderOnAirPeerTest,
                         testing::Values(OnAirCase{mounts[2], true}, OnAirCase{mounts[2], false}, OnAirCase{mounts[3], true},
                                         OnAirCase{mounts[3], false}),
                         [](const testing::TestParamInfo<OnAirCase> &info) {
                             return std::string(info.param.mount.name) + (info.param.titled ? "_titled" : "_untitled");
                         });

} // namespace
