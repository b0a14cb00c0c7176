// The now-playing self test, run as a script would run it on a private session bus: what the
// desktop's media controls show is read back over the bus, and without a bus it fails.

#include "ProgramRun.h"
#include "Support/DBusSession.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NowPlayingProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        ASSERT_TRUE(home.isValid());
        const auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        const auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared);
        environment = *prepared;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
    }

    QTemporaryDir home;
    DBusSession bus;
    QProcessEnvironment environment;
};

TEST_F(NowPlayingProbeTest, TheControlsShowTheStationTheTitleAndThePause)
{
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-now-playing")}, environment);
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("Title Probe Song, artist Velumora, station Українське радіо, artwork false, state Playing"),
                                      QStringLiteral("After pause: paused"), QStringLiteral("Now Playing OK")}));
}

TEST_F(NowPlayingProbeTest, WhileThePlayerHoldsTheControlsNameTheTestReadsItsOwn)
{
    // A running player owns the well-known name and answers for its own station, not the test's.
    QDBusConnection player = QDBusConnection::connectToBus(bus.address(), QStringLiteral("now-playing-player"));
    ASSERT_TRUE(player.isConnected());
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.velumora");
    ASSERT_EQ(player.interface()->registerService(name).value(), QDBusConnectionInterface::ServiceRegistered);
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-now-playing")}, environment);
    EXPECT_EQ(run.status, 0) << run.describe().toStdString();
    EXPECT_EQ(run.lines.value(2), QStringLiteral("Now Playing OK")) << run.describe().toStdString();
    EXPECT_EQ(player.interface()->serviceOwner(name).value(), player.baseService()) << "the player keeps its name";
    QDBusConnection::disconnectFromBus(QStringLiteral("now-playing-player"));
}

TEST_F(NowPlayingProbeTest, WithoutTheSessionBusNothingIsShown)
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-now-playing")}, environment);
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("Title -, artist -, station -, artwork false, state -"),
                                      QStringLiteral("After pause: not paused"), QStringLiteral("Now Playing FAILED")}));
}

} // namespace
