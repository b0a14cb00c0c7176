// The program as a listener starts it: on a private X server, session bus and sound server, with
// a home folder of the test's own (so every settings and data folder is the test's). Its window,
// the hand-over of a second start, the end by SIGTERM with nothing lost, and what closing the
// main window does with and without a tray to live in, and the windows let go in the tray.

#include "Platform/WidgetSignal.h"
#include "Support/DBusSession.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/ProgramRuns.h"
#include "Support/QtPrinters.h"
#include "Support/TrayWatcher.h"
#include "Support/XClient.h"
#include "Support/XvfbDisplay.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include "VelumoraCore/WidgetCommand.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr QFile::Permissions othersMayUse = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                             | QFile::WriteOther | QFile::ExeOther;

constexpr int slowdown = PeerTools::sanitizerSlowdown;

const QString stationID = QStringLiteral("test-favourite");

class ProgramSession : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs() + XvfbDisplay::programs() + PulseServer::programs());
        ASSERT_TRUE(home.isValid());
        auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        auto xStarted = display.start(QSize(1920, 1200));
        ASSERT_TRUE(xStarted) << xStarted.error();
        x = std::make_unique<XClient>();
        ASSERT_TRUE(x->isConnected());
        auto pulseStarted = pulse.start();
        ASSERT_TRUE(pulseStarted) << pulseStarted.error();

        // An older library in the settings: the first start moves it into Library.json.
        const QString settings = home.filePath(QStringLiteral("config/Velumora"));
        ASSERT_TRUE(QDir().mkpath(settings));
        QFile file(settings + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("favoriteStationIDs"), QJsonArray{stationID}}}).toJson());
        file.close();

        auto prepared = PeerTools::homeEnvironment(pulse.environment(), home.path());
        ASSERT_TRUE(prepared) << "no runtime folder";
        environment = *prepared;
    }

    // What the program last wrote for the desktop widget.
    std::optional<WidgetSnapshot> widgetSnapshot() const
    {
        QFile file(home.filePath(QStringLiteral("data/Velumora/Widget/Snapshot.json")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WidgetSnapshot::decode(file.readAll());
    }

    // The desktop widget started in the session; its shown window.
    std::optional<XClient::Window> startWidget(PeerProcess &widget)
    {
        PeerProcess::Options options;
        options.environment = environment;
        if (!widget.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora-widget"), {}, options))
            return std::nullopt;
        std::optional<XClient::Window> shown;
        PeerTools::waitFor([&] {
            const QList<XClient::Window> windows = x->shownWindows(QStringLiteral("Velumora"));
            if (!windows.isEmpty())
                shown = windows.first();
            return shown.has_value();
        }, 10000 * slowdown);
        return shown;
    }

    // The fixture keeps every program it started, so that their output is checked at the end.
    PeerProcess *start(const QStringList &arguments, const QString &label = QStringLiteral("velumora"))
    {
        return m_programs.start(QStringLiteral("velumora"), arguments, environment, label);
    }

    // No program printed a QML or meta-object warning.
    void TearDown() override { m_programs.stopAndCheck(); }

    // The program the widget started is no child of the test's: it is ended through its bus name.
    void endTheProgramOnTheBus(QDBusConnection &client)
    {
        const QDBusReply<uint> started = client.interface()->servicePid(QLatin1String(WidgetShared::appID));
        if (started.isValid()) {
            ::kill(pid_t(started.value()), SIGTERM);
            PeerTools::waitFor([&] { return !client.interface()->isServiceRegistered(QLatin1String(WidgetShared::appID)).value(); },
                               15000 * slowdown);
        }
    }

    // The program's shown main window. Two shown windows of that title would make "the main
    // window" a guess: that fails the test.
    std::optional<XClient::Window> shownMainWindow()
    {
        const QList<XClient::Window> windows = x->shownWindows(QStringLiteral("Velumora"));
        if (windows.size() > 1)
            ADD_FAILURE() << windows.size() << " shown windows are titled Velumora";
        return windows.isEmpty() ? std::nullopt : std::optional(windows.first());
    }

    // Waits for the main window; how long it took.
    std::optional<XClient::Window> waitForMainWindow(PeerProcess &program, qint64 *elapsedMs = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        std::optional<XClient::Window> window;
        PeerTools::waitFor([&] {
            window = shownMainWindow();
            return window.has_value() || !program.isRunning();
        }, 20000 * slowdown);
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        return window;
    }

    // The program started with a tray to live in (a tray host's watcher on the bus): its shown main
    // window once its icon is in the tray; none, with the failure added, when either did not come.
    std::optional<XClient::Window> startWithTray(PeerProcess *&program)
    {
        if (!m_tray) {
            m_trayHost = bus.connect(QStringLiteral("tray-host"));
            m_tray = std::make_unique<TrayWatcher>();
            if (!m_tray->serveOn(*m_trayHost)) {
                ADD_FAILURE() << "the tray's watcher did not start";
                return std::nullopt;
            }
        }
        program = start({});
        if (!program) {
            ADD_FAILURE() << "the program did not start";
            return std::nullopt;
        }
        const auto window = waitForMainWindow(*program);
        if (!window || !PeerTools::waitFor([&] { return !m_tray->items().isEmpty(); }, 10000 * slowdown)) {
            ADD_FAILURE() << "no window or no tray icon\n" << program->describe().toStdString();
            return std::nullopt;
        }
        return window;
    }
    [[nodiscard]] const TrayWatcher &tray() const { return *m_tray; }

    [[nodiscard]] QString libraryFile() const { return home.filePath(QStringLiteral("data/Velumora/Library.json")); }

    QTemporaryDir home;
    DBusSession bus;
    XvfbDisplay display;
    std::unique_ptr<XClient> x;
    PulseServer pulse{{PulseServer::Sink(QStringLiteral("speakers"))}};
    QProcessEnvironment environment;

private:
    ProgramRuns m_programs;
    std::optional<QDBusConnection> m_trayHost;
    std::unique_ptr<TrayWatcher> m_tray;
};

TEST_F(ProgramSession, ShowsItsWindowTakesASecondStartAndEndsOnSIGTERMWithNothingLost)
{
    auto first = start({});
    ASSERT_TRUE(first);
    qint64 elapsed = 0;
    const auto window = waitForMainWindow(*first, &elapsed);
    ASSERT_TRUE(window) << first->describe().toStdString();
    std::cout << "main window shown after " << elapsed << " ms\n";
    EXPECT_LT(elapsed, 3000 * slowdown);
    EXPECT_EQ(x->size(*window), QSize(1180, 780));

    // A second start hands its address over and ends at once.
    QElapsedTimer clock;
    clock.start();
    auto second = start({QStringLiteral("velumora://play?station=") + stationID}, QStringLiteral("second velumora"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->waitForExit(10000 * slowdown)) << second->describe().toStdString();
    EXPECT_EQ(second->exitCode(), 0) << second->describe().toStdString();
    EXPECT_LT(clock.elapsed(), 2000 * slowdown);
    EXPECT_TRUE(first->waitForOutput("Widget: play " + stationID.toUtf8(), 5000 * slowdown)) << first->describe().toStdString();
    EXPECT_TRUE(first->isRunning());

    ::kill(pid_t(first->pid()), SIGTERM);
    ASSERT_TRUE(first->waitForExit(15000 * slowdown)) << first->describe().toStdString();
    EXPECT_EQ(first->exitCode(), 0) << first->describe().toStdString();

    // The library moved over from the settings is in its file.
    QFile library(libraryFile());
    ASSERT_TRUE(library.open(QIODevice::ReadOnly)) << libraryFile().toStdString();
    EXPECT_TRUE(library.readAll().contains(stationID.toUtf8()));

    // History, library and recordings are the listener's own: no other user may enter the folder
    // or read a file the program wrote there.
    const QString data = QFileInfo(libraryFile()).absolutePath();
    EXPECT_EQ(QFileInfo(data).permissions() & othersMayUse, QFile::Permissions()) << data.toStdString();
    QDirIterator written(data, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        const QString path = written.next();
        EXPECT_EQ(QFileInfo(path).permissions() & othersMayUse, QFile::Permissions()) << path.toStdString();
    }
}

// A later start hands the running program its launcher's startup id, and the window brought
// forward for it carries that id, which the window manager reads to let it come forward: for an
// address that opens the window as for a plain start.
TEST_F(ProgramSession, TheWindowBroughtForwardForALaterStartCarriesThatStartsStartupId)
{
    auto first = start({});
    ASSERT_TRUE(first);
    const auto window = waitForMainWindow(*first);
    ASSERT_TRUE(window) << first->describe().toStdString();
    const auto startupId = [&] { return x->utf8Property(*window, "_NET_STARTUP_ID"); };

    const QProcessEnvironment plain = environment;
    const struct {
        QStringList arguments;
        QByteArray id;
    } starts[] = {
        {{QStringLiteral("velumora://open")}, "launcher/velumora/77-0-host_TIME1234"},
        {{}, "launcher/velumora/78-0-host_TIME5678"},
    };
    for (const auto &later : starts) {
        SCOPED_TRACE(later.id.toStdString());
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(later.id));
        auto second = start(later.arguments, QStringLiteral("later velumora"));
        environment = plain;
        ASSERT_TRUE(second);
        ASSERT_TRUE(second->waitForExit(10000 * slowdown)) << second->describe().toStdString();
        EXPECT_EQ(second->exitCode(), 0) << second->describe().toStdString();
        EXPECT_TRUE(PeerTools::waitFor([&] { return startupId() == later.id; }, 5000 * slowdown))
            << startupId().toStdString() << "\n" << first->describe().toStdString();
    }
    // The id is the desktop's business, not the event log's.
    EXPECT_FALSE(first->output().contains("TIME1234")) << first->describe().toStdString();
}

TEST_F(ProgramSession, WithATrayClosingTheWindowKeepsTheProgramInTheTray)
{
    PeerProcess *program = nullptr;
    const auto window = startWithTray(program);
    ASSERT_TRUE(window);
    const auto closed = x->close(*window);
    ASSERT_TRUE(closed) << closed.error();
    EXPECT_TRUE(PeerTools::waitFor([&] { return !shownMainWindow(); }, 5000 * slowdown)) << program->describe().toStdString();
    // The window policy has looked (on the next pass of the loop) and left the program running.
    EXPECT_TRUE(program->waitForOutput("playing on in the tray", 5000 * slowdown)) << program->describe().toStdString();
    PeerTools::waitFor([] { return false; }, 1000);
    EXPECT_TRUE(program->isRunning()) << program->describe().toStdString();
    EXPECT_EQ(tray().items().size(), 1);

    // A second start without arguments brings the window back.
    auto second = start({}, QStringLiteral("second velumora"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->waitForExit(10000 * slowdown));
    EXPECT_EQ(second->exitCode(), 0);
    std::optional<XClient::Window> again;
    ASSERT_TRUE(PeerTools::waitFor([&] { return (again = shownMainWindow()).has_value(); }, 10000 * slowdown));

    // Closed once more, it goes to the tray once more.
    const auto closedAgain = x->close(*again);
    ASSERT_TRUE(closedAgain) << closedAgain.error();
    EXPECT_TRUE(PeerTools::waitFor([&] { return program->output().count("playing on in the tray") == 2; }, 5000 * slowdown))
        << program->describe().toStdString();
    EXPECT_FALSE(shownMainWindow());
    EXPECT_TRUE(program->isRunning());

    ::kill(pid_t(program->pid()), SIGTERM);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown));
    EXPECT_EQ(program->exitCode(), 0);
}

// The resident kilobytes of a running process.
qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Closed to the tray for longer than a moment, the program lets its windows go and gives their
// memory back; a second start shows the window again, made anew.
TEST_F(ProgramSession, InTheTrayForAWhileTheWindowsAreLetGoAndComeBackWhenAskedFor)
{
    PeerProcess *program = nullptr;
    const auto window = startWithTray(program);
    ASSERT_TRUE(window);
    // Settled after its start (the first pictures drawn, the page trimmed).
    PeerTools::waitFor([] { return false; }, 3000);
    const auto closed = x->close(*window);
    ASSERT_TRUE(closed) << closed.error();
    ASSERT_TRUE(program->waitForOutput("playing on in the tray", 5000 * slowdown)) << program->describe().toStdString();
    const qint64 inTray = residentKilobytes(program->pid());
    ASSERT_TRUE(program->waitForOutput("Windows: let go while in the tray", 30000 * slowdown)) << program->describe().toStdString();
    PeerTools::waitFor([] { return false; }, 500);
    const qint64 letGo = residentKilobytes(program->pid());
#ifndef VELUMORA_ADDRESS_SANITIZER
    // The sanitizer's allocator keeps what is freed. The engine and its windows alone are more
    // than 10 MB; the library pages handed back add to it only where no other process maps them
    // (the other tests running beside this one map the same Qt libraries).
    EXPECT_LT(letGo, inTray - 10 * 1024) << "resident " << inTray << " kB in the tray, " << letGo << " kB once let go";
#else
    (void)inTray;
    (void)letGo;
#endif
    EXPECT_FALSE(shownMainWindow());
    EXPECT_TRUE(program->isRunning());

    auto second = start({}, QStringLiteral("second velumora"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->waitForExit(10000 * slowdown));
    EXPECT_EQ(second->exitCode(), 0);
    std::optional<XClient::Window> again;
    ASSERT_TRUE(PeerTools::waitFor([&] { return (again = shownMainWindow()).has_value(); }, 10000 * slowdown))
        << program->describe().toStdString();
    EXPECT_TRUE(program->output().contains("Windows: made again")) << program->describe().toStdString();
    EXPECT_EQ(x->size(*again), QSize(1180, 780));

    ::kill(pid_t(program->pid()), SIGTERM);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown));
    EXPECT_EQ(program->exitCode(), 0);
}

// The General tab's switch off: even with a tray, closing the window ends the program.
TEST_F(ProgramSession, WithTheTraySwitchOffClosingTheWindowEndsTheProgram)
{
    QFile file(home.filePath(QStringLiteral("config/Velumora/settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("hidesDockIconWhenClosed"), false}}).toJson());
    file.close();
    PeerProcess *program = nullptr;
    const auto window = startWithTray(program);
    ASSERT_TRUE(window);
    const auto closed = x->close(*window);
    ASSERT_TRUE(closed) << closed.error();
    ASSERT_TRUE(program->waitForExit(10000 * slowdown)) << program->describe().toStdString();
    EXPECT_TRUE(program->output().contains("Windows: all closed, quitting")) << program->describe().toStdString();
    EXPECT_EQ(program->exitCode(), 0) << program->describe().toStdString();
}

TEST_F(ProgramSession, WithoutATrayClosingTheWindowEndsTheProgram)
{
    auto program = start({});
    ASSERT_TRUE(program);
    const auto window = waitForMainWindow(*program);
    ASSERT_TRUE(window) << program->describe().toStdString();
    const auto closed = x->close(*window);
    ASSERT_TRUE(closed) << closed.error();
    ASSERT_TRUE(program->waitForExit(10000 * slowdown)) << program->describe().toStdString();
    EXPECT_TRUE(program->output().contains("Windows: all closed and no tray to live in, quitting")) << program->describe().toStdString();
    EXPECT_EQ(program->exitCode(), 0) << program->describe().toStdString();
    EXPECT_TRUE(QFile::exists(libraryFile()));
}

// The desktop's ways back to a program in the tray: its global key, and the media controls' Raise.
TEST_F(ProgramSession, AGlobalKeyAndTheMediaControlsBringTheWindowBack)
{
    VELUMORA_SKIP_WITHOUT((QStringList{QStringLiteral("xdotool"), QStringLiteral("playerctl")}));
    // Control-Shift-A shows the window.
    const QByteArray keys = QJsonDocument(QJsonObject{{QStringLiteral("showWindow"),
        QJsonObject{{QStringLiteral("keyCode"), 0}, {QStringLiteral("modifiers"), 4096 + 512}}}}).toJson(QJsonDocument::Compact);
    QFile file(home.filePath(QStringLiteral("config/Velumora/settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("hotKeys"), QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(keys.toBase64())}}}})
                   .toJson());
    file.close();
    PeerProcess *program = nullptr;
    auto window = startWithTray(program);
    ASSERT_TRUE(window);
    const auto toTray = [&] {
        const auto closed = x->close(*window);
        ASSERT_TRUE(closed) << closed.error();
        ASSERT_TRUE(PeerTools::waitFor([&] { return !shownMainWindow(); }, 5000 * slowdown)) << program->describe().toStdString();
    };
    toTray();

    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+a")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_TRUE(PeerTools::waitFor([&] { return (window = shownMainWindow()).has_value(); }, 10000 * slowdown))
        << program->describe().toStdString();
    toTray();

    QProcess playerctl;
    playerctl.start(QStringLiteral("playerctl"), {QStringLiteral("-p"), QStringLiteral("velumora"), QStringLiteral("status")});
    ASSERT_TRUE(PeerTools::waitFor([&] { return playerctl.state() == QProcess::NotRunning; }, 10000 * slowdown))
        << program->describe().toStdString();
    EXPECT_EQ(playerctl.readAllStandardOutput().trimmed(), QByteArray("Stopped")) << playerctl.readAllStandardError().toStdString();
    QDBusConnection client = bus.connect(QStringLiteral("media-controls"));
    const QDBusMessage raised = client.call(QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.velumora"),
        QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise")), QDBus::Block, 10000);
    EXPECT_EQ(raised.type(), QDBusMessage::ReplyMessage) << raised.errorMessage().toStdString();
    EXPECT_TRUE(PeerTools::waitFor([&] { return shownMainWindow().has_value(); }, 10000 * slowdown)) << program->describe().toStdString();

    ::kill(pid_t(program->pid()), SIGTERM);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown));
    EXPECT_EQ(program->exitCode(), 0);
}

TEST_F(ProgramSession, TheDesktopWidgetsCommandsReachTheProgramAndAStoppedOneIsStarted)
{
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("xdotool")});
    const QDir folder(home.filePath(QStringLiteral("data/Velumora/Widget")));
    const auto snapshot = [&]() -> std::optional<WidgetSnapshot> {
        QFile file(folder.filePath(QStringLiteral("Snapshot.json")));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WidgetSnapshot::decode(file.readAll());
    };
    const auto leave = [&](const WidgetCommand &command) {
        const QString path = QDir(folder.filePath(QStringLiteral("Commands"))).filePath(WidgetShared::commandFileName(command.id));
        QSaveFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(command.encoded());
        EXPECT_TRUE(file.commit());
        return path;
    };

    auto program = start({});
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForMainWindow(*program)) << program->describe().toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return snapshot() && snapshot()->appRunning && !snapshot()->stations.isEmpty(); },
                                   10000 * slowdown))
        << program->describe().toStdString();
    const WidgetSnapshot::Item listed = snapshot()->stations.first();

    // A fresh command and the widget's nudge: carried out, its file gone, the snapshot rewritten.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString fresh = leave(WidgetCommand{QUuid::createUuid(), WidgetCommand::Action::play, listed.id, now});
    const QString stale = leave(WidgetCommand{QUuid::createUuid(), WidgetCommand::Action::next, std::nullopt, now.addSecs(-20)});
    ASSERT_TRUE(WidgetSignal::post(bus.connect(QStringLiteral("widget"))));
    EXPECT_TRUE(PeerTools::waitFor([&] { return snapshot() && snapshot()->station && snapshot()->station->id == listed.id; },
                                   5000 * slowdown))
        << program->describe().toStdString();
    EXPECT_FALSE(QFile::exists(fresh));
    // Refused, and removed all the same, so it is not read at every later nudge.
    EXPECT_TRUE(PeerTools::waitFor([&] { return !QFile::exists(stale); }, 5000 * slowdown));
    EXPECT_FALSE(QString::fromUtf8(program->output()).contains(QStringLiteral("Widget: next")));
    EXPECT_TRUE(QString::fromUtf8(program->output()).contains(QStringLiteral("Widget: play ") + listed.id))
        << program->describe().toStdString();

    ::kill(pid_t(program->pid()), SIGTERM);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown));
    ASSERT_TRUE(snapshot());
    EXPECT_FALSE(snapshot()->appRunning);

    // The widget over a program that has quit: a tap on a listed station starts it, and it plays.
    auto widget = std::make_unique<PeerProcess>(QStringLiteral("velumora-widget"));
    PeerProcess::Options options;
    options.environment = environment;
    ASSERT_TRUE(widget->start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora-widget"), {}, options));
    std::optional<XClient::Window> shown;
    ASSERT_TRUE(PeerTools::waitFor([&] {
        const QList<XClient::Window> windows = x->shownWindows(QStringLiteral("Velumora"));
        if (!windows.isEmpty())
            shown = windows.first();
        return shown.has_value();
    }, 10000 * slowdown)) << widget->describe().toStdString();
    // The medium size: the second listed station's row, in the right column.
    const WidgetSnapshot::Item second = snapshot()->stations.size() > 1 ? snapshot()->stations.at(1) : listed;
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*shown),
                                             QStringLiteral("260"), QString::number(snapshot()->stations.size() > 1 ? 74 : 45),
                                             QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    EXPECT_TRUE(PeerTools::waitFor([&] {
        return snapshot() && snapshot()->appRunning && snapshot()->station && snapshot()->station->id == second.id;
    }, 20000 * slowdown)) << widget->describe().toStdString();

    QDBusConnection client = bus.connect(QStringLiteral("ender"));
    endTheProgramOnTheBus(client);
    widget->stop();
}

TEST_F(ProgramSession, AfterACrashTheWidgetsPlayButtonPlaysTheStationItShows)
{
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("xdotool")});
    const auto snapshot = [&] { return widgetSnapshot(); };
    auto program = start({});
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForMainWindow(*program)) << program->describe().toStdString();
    ASSERT_TRUE(PeerTools::waitFor([&] { return snapshot() && snapshot()->stations.size() > 1; }, 10000 * slowdown))
        << program->describe().toStdString();
    // Not the first listed station, which a fresh program's play/pause would choose itself.
    const WidgetSnapshot::Item shown = snapshot()->stations.at(1);
    QDBusConnection client = bus.connect(QStringLiteral("starter"));
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"),
                                        {QStringLiteral("velumora://play?station=") + shown.id}));
    ASSERT_TRUE(PeerTools::waitFor([&] { return snapshot() && snapshot()->station && snapshot()->station->id == shown.id; },
                                   10000 * slowdown))
        << program->describe().toStdString();
    // The crash: no last word, so the snapshot still says it runs.
    ::kill(pid_t(program->pid()), SIGKILL);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !client.interface()->isServiceRegistered(QLatin1String(WidgetShared::appID)).value(); },
                                   10000 * slowdown));
    ASSERT_TRUE(snapshot() && snapshot()->appRunning);

    auto widget = std::make_unique<PeerProcess>(QStringLiteral("velumora-widget"));
    const std::optional<XClient::Window> window = startWidget(*widget);
    ASSERT_TRUE(window) << widget->describe().toStdString();
    // The medium size's play button, at the top right of its left column.
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(*window),
                                             QStringLiteral("158"), QStringLiteral("32"), QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    // The program started for it was asked to play that station, not to toggle.
    EXPECT_TRUE(PeerTools::waitFor([&] { return widget->output().contains(("Widget: play " + shown.id).toUtf8()); },
                                   20000 * slowdown))
        << widget->describe().toStdString();
    EXPECT_FALSE(widget->output().contains("Widget: toggle")) << widget->describe().toStdString();
    EXPECT_TRUE(PeerTools::waitFor([&] {
        return snapshot() && snapshot()->appRunning && snapshot()->station && snapshot()->station->id == shown.id;
    }, 20000 * slowdown)) << widget->describe().toStdString();

    endTheProgramOnTheBus(client);
    widget->stop();
}

TEST_F(ProgramSession, AnIncompleteSelfTestOptionStartsThePlayerInstead)
{
    auto program = start({QStringLiteral("--probe-stream")});
    ASSERT_TRUE(program);
    ASSERT_TRUE(waitForMainWindow(*program)) << program->describe().toStdString();
    ::kill(pid_t(program->pid()), SIGTERM);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown));
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_FALSE(program->output().contains("stream:")) << program->describe().toStdString();
}

} // namespace

