// The program's catalog self test, run as a script would run it, over a test catalog of live and
// dead loopback mounts.

#include "ProgramRun.h"
#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own Icecast server with two playing mounts and a web server that answers 404
// for one path. Where the Icecast programs are not found, the tests are skipped.
class CatalogProbeCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs());
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        // The assertions are fatal: when a source fails to start, the test body does not run, so a
        // setup fault is not mistaken for a wrong verdict.
        for (const QString &mount : {QStringLiteral("/one.mp3"), QStringLiteral("/two.mp3")}) {
            const auto running = icecast.startSource(mount);
            ASSERT_TRUE(running) << running.error();
        }
        ASSERT_TRUE(web.isListening()) << web.errorString().toStdString();
        web.route("/gone.mp3", HttpFixture::Response::notFound());
    }

    // Writes a catalog of stations (identifier → addresses) and names it for the program.
    QProcessEnvironment catalog(const QList<std::pair<QString, QList<QUrl>>> &stations)
    {
        QJsonArray list;
        for (const auto &[id, streams] : stations) {
            QJsonArray addresses;
            for (const QUrl &url : streams)
                addresses.append(url.toString(QUrl::FullyEncoded));
            // The identifier serves as the name too, so one label per station is enough in the
            // expected verdicts.
            list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), id}, {QStringLiteral("streams"), addresses}});
        }
        const QString path = folder.filePath(QStringLiteral("stations.json"));
        // The file is closed by its destructor when the method returns, so the text is on disk
        // before a test starts the program.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("stations"), list}}).toJson());
        // The child keeps the whole system environment and gains one variable; the test's own
        // environment stays as it was.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(CatalogProbe::catalogVariable), path);
        return environment;
    }

    // Keeps the verdict lines and the closing count. The details under each verdict are indented
    // by five spaces, so a leading space is enough to drop them.
    QStringList verdicts(const ProgramRun &run)
    {
        QStringList found;
        for (const QString &line : run.lines)
            if (!line.startsWith(QLatin1Char(' ')))
                found << line;
        return found;
    }

    IcecastServer icecast;
    HttpFixture web;
    QTemporaryDir folder;
};

// Covers three ways to fail: a refused connection, a mount the Icecast server lacks and a 404 from
// the web server. "first" mixes a dead and a live address, so a dead address must not end its
// station's tests.
TEST_F(CatalogProbeCommandTest, LiveAndDeadMountsAreReportedInCatalogOrderAndCounted)
{
    const QUrl one = icecast.url(QStringLiteral("/one.mp3"));
    const QUrl two = icecast.url(QStringLiteral("/two.mp3"));
    const QUrl missing = icecast.url(QStringLiteral("/missing.mp3"));
    // Nothing listens on a free port, so the connection is refused.
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(PeerTools::freeTcpPort()));
    const QUrl gone = web.url(QStringLiteral("/gone.mp3"));
    const auto environment = catalog({
        {QStringLiteral("first"), {refused, one}},
        {QStringLiteral("second"), {two}},
        {QStringLiteral("third"), {missing, gone}},
    });

    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-catalog"), QStringLiteral("1")}, environment);
    // Three of the five addresses fail, and one failure is enough for status 1.
    ASSERT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(verdicts(run), (QStringList{
                                 QStringLiteral("FAIL first: ") + refused.toString(),
                                 QStringLiteral("OK   first: ") + one.toString(),
                                 QStringLiteral("OK   second: ") + two.toString(),
                                 QStringLiteral("FAIL third: ") + missing.toString(),
                                 QStringLiteral("FAIL third: ") + gone.toString(),
                                 QStringLiteral("2 of 5 streams play"),
                             }))
        << run.describe().toStdString();
    // Each report is the stream test's own: a live mount shows what it decoded.
    const qsizetype at = run.lines.indexOf(QStringLiteral("OK   second: ") + two.toString());
    // indexOf gives -1 for a line that is absent, and the lines below are indexed from it, so this
    // check and the next must be fatal.
    ASSERT_GE(at, 0);
    ASSERT_GT(run.lines.size(), at + 3);
    // The label carries the station, so the address tested is always spelt out.
    EXPECT_EQ(run.lines[at + 1], QStringLiteral("     stream: ") + two.toString());
    EXPECT_TRUE(run.lines[at + 2].startsWith(QStringLiteral("     answer: HTTP/1.0 200, type: audio/mpeg"))) << run.lines[at + 2].toStdString();
    // The match ends at the decimal point: for the one second asked for, 1.0 and 1.9 both pass.
    EXPECT_TRUE(run.lines[at + 3].startsWith(QStringLiteral("     format: MP3, 44100 Hz, 2 ch, decoded: 1."))) << run.lines[at + 3].toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

TEST_F(CatalogProbeCommandTest, ACatalogWhoseStreamsAllPlayPasses)
{
    // Seven addresses: more than run at once.
    QList<QUrl> streams;
    // Even numbers take /two.mp3 and odd ones /one.mp3, so addresses repeat: four of one, three of
    // the other. Repeats are tested and counted separately, which gives 7 of 7.
    for (int i = 0; i < 7; ++i)
        streams << icecast.url(i % 2 ? QStringLiteral("/one.mp3") : QStringLiteral("/two.mp3"));
    const auto environment = catalog({{QStringLiteral("all"), streams}});
    // The next option is no number: the seconds stay at 3.
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-catalog"), QStringLiteral("--probe-outputs")}, environment);
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    EXPECT_EQ(run.lines.last(), QStringLiteral("7 of 7 streams play"));
    // Seven matching lines show that each test ran for the default time, not just that it passed.
    EXPECT_EQ(run.lines.filter(QStringLiteral("decoded: 3.")).size(), 7) << run.describe().toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

// Uses no fixture, so it also runs where Icecast is not installed.
TEST(CatalogProbeCommand, AnUnreadableCatalogPlaysNoneOfNoneAndFails)
{
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The folder is new and nothing is written to it, so the path names no file.
    environment.insert(QString::fromLatin1(CatalogProbe::catalogVariable), folder.filePath(QStringLiteral("missing.json")));
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-catalog")}, environment);
    // The status and the count line are the only signs of the unreadable file: the error output
    // stays empty.
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("0 of 0 streams play")});
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

} // namespace
