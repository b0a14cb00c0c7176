// The recording self tests, run as a script would run them: a loopback Icecast mount with a title
// recorded through the silent engine, in the stream's own format and converted; the split test's
// own stream cut into its three files in every format; and their failures, with the mount
// stopped, a folder that cannot be written, or no room for test settings. The listener's settings
// and data folders are never made.

#include "ProgramRun.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecordingProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared);
        environment = *prepared;
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
        recordings = home.filePath(QStringLiteral("Recordings"));
    }

    // The listener's own folders stay untouched: the probes make neither.
    void expectNothingOfTheListeners() const
    {
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const QString folder = QDir(environment.value(QLatin1String(variable))).filePath(QStringLiteral("Velumora"));
            EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
        }
    }

    [[nodiscard]] QStringList recorded(const QString &under) const
    {
        QStringList files;
        QDirIterator walk(under, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files << QDir(under).relativeFilePath(walk.next());
        files.sort();
        return files;
    }

    ProgramRun velumora(const QStringList &arguments, int timeoutMs = 60000) const
    {
        return ProgramRun::velumora(arguments, environment, timeoutMs);
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QString recordings;
};

// The report line of one file: name, bytes, listed and decoded seconds, tags.
const QRegularExpression reportLine(QStringLiteral("^(.+): ([0-9]+) bytes, ([0-9]+\\.[0-9]) s listed, ([0-9]+\\.[0-9]) s decoded, tags: (.*)$"));

class LiveRecordingProbeTest : public RecordingProbeTest {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
        RecordingProbeTest::SetUp();
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        for (const auto &[mount, codec] : {std::pair{"/live.mp3", IcecastServer::Codec::mp3}, std::pair{"/live.aac", IcecastServer::Codec::aac}}) {
            const auto source = icecast.startSource(QLatin1String(mount), IcecastServer::Source(codec));
            ASSERT_TRUE(source) << source.error();
            const auto titled = icecast.setTitle(QLatin1String(mount), QStringLiteral("Артист - Пісня"));
            ASSERT_TRUE(titled) << titled.error();
        }
        ASSERT_TRUE(ProgramRun::useLoopbackCatalog(environment, home.filePath(QStringLiteral("stations.json")),
                                                   icecast.url(QStringLiteral("/live.aac"))));
    }

    IcecastServer icecast;
};

TEST_F(LiveRecordingProbeTest, AStationIsRecordedIntoNamedTaggedFilesThatDecode)
{
    struct Case {
        QString station; // a mount's address or the catalog's identifier
        QString format; // as given on the command line
        QString header;
        QString extension;
    };
    // The listener's password in the address shows nowhere in the report.
    QUrl withPassword = icecast.url(QStringLiteral("/live.mp3"));
    withPassword.setUserInfo(QStringLiteral("listener:hunter2"));
    const Case cases[] = {
        {withPassword.toString(), QStringLiteral("original"),
         QStringLiteral("Recording 127.0.0.1 for 4 s as original, silently"), QStringLiteral("mp3")},
        {QStringLiteral("loopback-fm"), QStringLiteral("flac"), QStringLiteral("Recording Loopback FM for 4 s as flac, silently"),
         QStringLiteral("flac")},
        // No FORMAT word: the stream's own.
        {QStringLiteral("loopback-fm"), QString(), QStringLiteral("Recording Loopback FM for 4 s as original, silently"),
         QStringLiteral("aac")},
    };
    for (const Case &c : cases) {
        const QString folder = QDir(recordings).filePath(c.station.section(QLatin1Char('/'), -1) + c.format);
        QStringList arguments{QStringLiteral("--probe-record"), c.station, QStringLiteral("4"), folder};
        if (!c.format.isEmpty())
            arguments << c.format;
        const ProgramRun run = velumora(arguments);
        const std::string call = arguments.join(QLatin1Char(' ')).toStdString() + '\n' + run.describe().toStdString();
        ASSERT_EQ(run.status, 0) << call;
        EXPECT_EQ(run.lines.value(0), c.header) << call;
        EXPECT_TRUE(run.lines.contains(QStringLiteral("Track: Артист \u2014 Пісня"))) << call;
        EXPECT_EQ(run.lines.last(), QStringLiteral("Recording OK")) << call;
        const QStringList reports = run.lines.filter(reportLine);
        ASSERT_EQ(reports.size(), 1) << call;
        const QRegularExpressionMatch report = reportLine.match(reports.first());
        EXPECT_TRUE(report.captured(1).endsWith(QLatin1Char('.') + c.extension)) << call;
        // Icecast's burst arrives at once, ahead of the clock: a few seconds, not 4 exactly.
        EXPECT_GT(report.captured(4).toDouble(), 2.0) << call;
        EXPECT_LT(report.captured(4).toDouble(), 8.0) << call;
        EXPECT_TRUE(report.captured(5).contains(QStringLiteral("Пісня"))) << call;
        const QStringList files = recorded(folder);
        ASSERT_EQ(files.size(), 1) << call;
        EXPECT_EQ(QFileInfo(files.first()).fileName(), report.captured(1)) << call;
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        EXPECT_FALSE(run.describe().contains(QStringLiteral("hunter2"))) << call;
    }
    expectNothingOfTheListeners();
}

// Ogg mounts whose sources have been on air for a quarter of an hour: the files are listed at the
// length they decode to, and the check passes them.
TEST_F(LiveRecordingProbeTest, AnOggStationJoinedLongAfterItWentOnAirPassesWithTheLengthsItHolds)
{
    for (const auto &[mount, codec] : {std::pair{"/late.ogg", IcecastServer::Codec::vorbis}, std::pair{"/late.opus", IcecastServer::Codec::opus}}) {
        IcecastServer::Source late(codec);
        late.onAirSeconds = 900;
        const auto source = icecast.startSource(QLatin1String(mount), late);
        ASSERT_TRUE(source) << source.error();
        const QString folder = QDir(recordings).filePath(QLatin1String(mount).mid(1));
        const QStringList arguments{QStringLiteral("--probe-record"), icecast.url(QLatin1String(mount)).toString(), QStringLiteral("4"), folder};
        const ProgramRun run = velumora(arguments);
        const std::string call = arguments.join(QLatin1Char(' ')).toStdString() + '\n' + run.describe().toStdString();
        ASSERT_EQ(run.status, 0) << call;
        EXPECT_EQ(run.lines.last(), QStringLiteral("Recording OK")) << call;
        const QStringList reports = run.lines.filter(reportLine);
        ASSERT_EQ(reports.size(), 1) << call;
        const QRegularExpressionMatch report = reportLine.match(reports.first());
        EXPECT_NEAR(report.captured(3).toDouble(), report.captured(4).toDouble(), 0.25) << call;
        EXPECT_LT(report.captured(3).toDouble(), 30.0) << call;
    }
}

TEST_F(LiveRecordingProbeTest, WithTheMountStoppedNothingIsRecorded)
{
    const auto stopped = icecast.stopSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(stopped) << stopped.error();
    const ProgramRun run =
        velumora({QStringLiteral("--probe-record"), icecast.url(QStringLiteral("/live.mp3")).toString(), QStringLiteral("3"), recordings});
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.last(), QStringLiteral("Recording FAILED: no file")) << run.describe().toStdString();
    EXPECT_EQ(recorded(recordings), QStringList());
}

TEST_F(LiveRecordingProbeTest, AnIdentifierThatIsNoStationIsNamed)
{
    const ProgramRun run = velumora({QStringLiteral("--probe-record"), QStringLiteral("no-such-station"), QStringLiteral("3"), recordings});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("No station no-such-station")});
    EXPECT_FALSE(QFileInfo::exists(recordings));
}

TEST_F(RecordingProbeTest, TheSplitStreamIsCutIntoItsThreeFilesInEveryFormat)
{
    struct Case {
        QString format;
        QString extension;
    };
    const Case cases[] = {
        {QStringLiteral("original"), QStringLiteral("aac")},
        {QStringLiteral("aac"), QStringLiteral("m4a")},
        {QStringLiteral("alac"), QStringLiteral("m4a")},
        {QStringLiteral("flac"), QStringLiteral("flac")},
    };
    // The listener's own file of the name the test's stream once had is left alone.
    ASSERT_TRUE(QDir().mkpath(recordings));
    QFile own(QDir(recordings).filePath(QStringLiteral("source.aac")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the listener's own");
    own.close();
    for (const Case &c : cases) {
        const ProgramRun run = velumora({QStringLiteral("--probe-record-split"), recordings, c.format});
        const std::string call = c.format.toStdString() + '\n' + run.describe().toStdString();
        ASSERT_EQ(run.status, 0) << call;
        const QRegularExpression stream(QStringLiteral("^Stream: [0-9]+ bytes of ADTS$"));
        EXPECT_TRUE(stream.match(run.lines.value(0)).hasMatch()) << call;
        EXPECT_TRUE(run.lines.value(1).startsWith(QStringLiteral("Decoded: "))) << call;
        EXPECT_TRUE(run.lines.value(1).endsWith(QStringLiteral(" frames for 882000"))) << call;
        // The saved song from the first whole frame, the continuous recording from the cut at
        // 30 %, the second title from the first frame after the change at 60 %.
        EXPECT_TRUE(run.lines.contains(QStringLiteral("Expected: First 12.0 s, First 6.0 s, Second 8.0 s"))) << call;
        EXPECT_EQ(run.lines.filter(reportLine).size(), 3) << call;
        EXPECT_EQ(run.lines.last(), QStringLiteral("Recording OK")) << call;
        const QString e = QLatin1Char('.') + c.extension;
        EXPECT_EQ(recorded(QDir(recordings).filePath(c.format)),
                  (QStringList{QStringLiteral("Probe Radio/01 First - Song 2") + e, QStringLiteral("Probe Radio/01 First - Song") + e,
                               QStringLiteral("Probe Radio/02 Second - Song") + e}))
            << call;
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    }
    // The stream it made is gone, the listener's file is as it was.
    EXPECT_EQ(recorded(recordings).filter(QStringLiteral("source")), QStringList{QStringLiteral("source.aac")});
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the listener's own"));
    expectNothingOfTheListeners();
}

TEST_F(RecordingProbeTest, ASplitIntoAFolderThatCannotBeWrittenFails)
{
    // A file where the folder should be.
    QFile blocker(home.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProgramRun run = velumora({QStringLiteral("--probe-record-split"), blocker.fileName()});
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.last(), QStringLiteral("Recording FAILED: no file")) << run.describe().toStdString();
}

TEST_F(RecordingProbeTest, WithoutRoomForTestSettingsNeitherTestRuns)
{
    // A folder where nobody, not even root, makes folders (a missing one would fall back to /tmp).
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));
    const QStringList cases[] = {
        {QStringLiteral("--probe-record"), QStringLiteral("http://127.0.0.1:1/live.mp3"), QStringLiteral("1"), recordings},
        {QStringLiteral("--probe-record-split"), recordings},
    };
    for (const QStringList &arguments : cases) {
        const ProgramRun run = velumora(arguments);
        EXPECT_EQ(run.status, 1) << run.describe().toStdString();
        EXPECT_EQ(run.lines, QStringList{QStringLiteral("cannot open test settings")}) << run.describe().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(recordings));
}

} // namespace
