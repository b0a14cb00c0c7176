// The widget link's self test, run as a script would run it on a private session bus: the nudge
// comes back, the snapshot of the listener's library is written with its pictures, and a running
// program's snapshot is left alone.

#include "ProgramRun.h"
#include "Support/DBusSession.h"
#include "Support/QtPrinters.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the real program with `--probe-widget` on a private session bus and in a temporary home,
// then judges it from outside by its exit status, its printed lines in order and the files it
// leaves. Each test first sets the scene the probe will find: a library, a name held on the bus, a
// snapshot, or a bus that can't be reached. `SetUp` fills `environment` and `data`, which the
// folder helpers and each run depend on, so a test changes them only before it starts the program.
class WidgetProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Skips where the programs needed for a private bus are missing, instead of failing.
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        ASSERT_TRUE(home.isValid());
        const auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        const auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared);
        environment = *prepared;
        // Replaces the address inherited from the caller's session, so a Velumora running on the
        // tester's desktop can't be mistaken for the one in the test.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // A catalog set in the caller's shell would otherwise reach the probe and change which
        // stations it knows.
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
        data = environment.value(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        // Needs `data` from the line above. It makes the program's folder as well, being the
        // parent, and `write` relies on that because it creates no folders.
        ASSERT_TRUE(QDir().mkpath(widgetFolder()));
    }

    [[nodiscard]] QString programFolder() const { return QDir(data).filePath(QStringLiteral("Velumora")); }
    [[nodiscard]] QString widgetFolder() const { return QDir(programFolder()).filePath(QStringLiteral("Widget")); }
    // Gives empty bytes for a file that can't be opened, so comparing with a non-empty text also
    // fails when the file is gone.
    [[nodiscard]] QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed assertion here ends only this helper; the calling test is marked as failed but runs
    // on. The file is closed on return, so its bytes are there before the program starts.
    void write(const QString &path, const QByteArray &bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir home;
    DBusSession bus;
    QProcessEnvironment environment;
    QString data;
};

TEST_F(WidgetProbeTest, TheNudgeComesBackAndTheLibrarysSnapshotIsWrittenWithItsPictures)
{
    // The listener's library: two favourites. It is read, never changed.
    const QByteArray library = R"({"version": 1, "modified": "2026-01-01T00:00:00Z", "items": [)"
                               R"({"station": "ukrainian-radio"}, {"station": "kiss-fm-ua"}]})";
    write(QDir(programFolder()).filePath(QStringLiteral("Library.json")), library);
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-widget")}, environment);
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    // The whole output is compared, so an added, missing or reordered line fails too. Nobody holds
    // the program's name on this bus, hence "running false"; the two favourites give "2 stations"
    // and "2 of 2 pictures".
    EXPECT_EQ(run.lines, (QStringList{QStringLiteral("Container: ") + widgetFolder(), QStringLiteral("Session nudge: heard"),
                                      QStringLiteral("Snapshot: running false, stopped, station none, 2 stations (favorites), 2 of 2 pictures"),
                                      QStringLiteral("Widget program: " VELUMORA_BINARY_DIR "/velumora-widget")}));
    EXPECT_EQ(read(QDir(programFolder()).filePath(QStringLiteral("Library.json"))), library);
    // The pictures counted in the printed line must exist as files, one for each favourite.
    EXPECT_EQ(QDir(widgetFolder() + QStringLiteral("/Artwork")).entryList(QDir::Files).size(), 2);
    // No settings of the listener's were made.
    EXPECT_FALSE(QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config"))) + QStringLiteral("/Velumora")).exists());
}

TEST_F(WidgetProbeTest, WhileTheProgramRunsItsSnapshotIsLeftAlone)
{
    // The running program holds its name on the bus and has written its own snapshot.
    QDBusConnection running = bus.connect(QStringLiteral("running-program"));
    // The test takes the program's name on the private bus itself, which is enough for the probe
    // to count the program as running.
    ASSERT_EQ(running.interface()->registerService(QStringLiteral("org.velumora.Velumora")).value(), QDBusConnectionInterface::ServiceRegistered);
    // Differs from what the probe would write itself: the empty list that isn't of favourites is
    // printed as "0 stations (recommended), 0 of 0 pictures".
    const QByteArray snapshot = R"({"version": 1, "appRunning": true, "state": "playing", "station": {"id": "x", "name": "Its Radio"},)"
                                R"( "isRecording": false, "stations": [], "stationsAreFavorites": false})";
    write(QDir(widgetFolder()).filePath(QStringLiteral("Snapshot.json")), snapshot);

    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-widget")}, environment);
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    // One line more than without a running program: the notice at index 2 moves the snapshot line
    // to index 3. The size is asserted first because the indexes below need it.
    ASSERT_EQ(run.lines.size(), 5) << run.describe().toStdString();
    EXPECT_EQ(run.lines[2], QStringLiteral("Velumora is running: its snapshot is left alone"));
    EXPECT_EQ(run.lines[3], QStringLiteral("Snapshot: running true, playing, station Its Radio, 0 stations (recommended), 0 of 0 pictures"));
    // Compared byte for byte, so even the same content written again in another layout would be
    // noticed.
    EXPECT_EQ(read(QDir(widgetFolder()).filePath(QStringLiteral("Snapshot.json"))), snapshot);
}

// The name is held but no snapshot was left. The probe doesn't fill the gap with its own: it
// reports none, exits with 1, and the file is still absent afterwards.
TEST_F(WidgetProbeTest, WithoutItsSnapshotWhileTheProgramRunsItFails)
{
    QDBusConnection running = bus.connect(QStringLiteral("running-program"));
    ASSERT_EQ(running.interface()->registerService(QStringLiteral("org.velumora.Velumora")).value(), QDBusConnectionInterface::ServiceRegistered);
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-widget")}, environment);
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("Snapshot: none"))) << run.describe().toStdString();
    EXPECT_FALSE(QFile::exists(QDir(widgetFolder()).filePath(QStringLiteral("Snapshot.json"))));
}

TEST_F(WidgetProbeTest, WithoutTheSessionBusTheNudgeIsNotHeard)
{
    // Points to a socket that doesn't exist in the temporary home, overriding the address of the
    // private bus that `SetUp` started.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    const ProgramRun run = ProgramRun::velumora({QStringLiteral("--probe-widget")}, environment);
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    // Only the first two lines matter here, the container and then the nudge; what follows is left
    // open.
    ASSERT_GE(run.lines.size(), 2) << run.describe().toStdString();
    EXPECT_EQ(run.lines[1], QStringLiteral("Session nudge: not heard"));
}

} // namespace
