// The program and its desktop widget on a Wayland desktop: weston with Qt's own Wayland platform,
// no X. The main window, the tray panel (opened as a tray host passes on a click on the icon) and
// the widget are read over the accessibility bus, as nothing else sees into a Wayland window; a
// later start with an activation token is handed over; neither program crashes or prints a QML
// warning, and the program ends cleanly. weston offers no window activation: a stand-in compositor
// that does (ActivationCompositor) shows which token reaches the desktop.

#include "Support/AccessibilityBus.h"
#include "Support/DBusSession.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/ProgramRuns.h"
#include "Support/QmlFaults.h"
#include "Support/TrayWatcher.h"
#include "Support/WaylandSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>

namespace {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

class ProgramOnWayland : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs() + WaylandSession::programs() + AccessibilityBus::programs());
        if (!WaylandSession::hasQtPlatform())
            GTEST_SKIP() << WaylandSession::missingQtPlatform;
        ASSERT_TRUE(home.isValid());
        auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared) << "no runtime folder";
        auto started = wayland.start(*prepared);
        ASSERT_TRUE(started) << started.error();
        // The accessibility bus notes its address on the X server behind the compositor, but the
        // programs find it on the session bus.
        auto a11yStarted = a11y.start();
        ASSERT_TRUE(a11yStarted) << a11yStarted.error();
        environment = wayland.environment(*prepared);
        AccessibilityBus::leaveToTheBus(environment);
    }

    PeerProcess *start(const QString &program, const QString &label) { return m_programs.start(program, {}, environment, label); }

    // The accessible tree of the application of that name once it holds a node of that name and
    // role (or when the wait is over, or the program ended).
    QList<AccessibilityBus::Node> treeHolding(const PeerProcess &program, const QString &application, const QString &name,
                                              const QString &role)
    {
        QList<AccessibilityBus::Node> nodes;
        PeerTools::waitFor([&] {
            for (const AccessibilityBus::Node &app : a11y.applications()) {
                if (app.name.compare(application, Qt::CaseInsensitive) != 0)
                    continue;
                nodes = a11y.tree(app);
                if (holds(nodes, name, role))
                    return true;
            }
            return !program.isRunning();
        }, 30000 * slowdown);
        return nodes;
    }

    static bool holds(const QList<AccessibilityBus::Node> &nodes, const QString &name, const QString &role)
    {
        return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibilityBus::Node &node) { return node.name == name && node.role == role; });
    }

    static std::string shown(const QList<AccessibilityBus::Node> &nodes)
    {
        QStringList lines;
        for (const AccessibilityBus::Node &node : nodes)
            lines << QString(qMax(0, node.depth) * 2, QLatin1Char(' ')) + node.role + QStringLiteral(" «") + node.name + QStringLiteral("»");
        return lines.join(QLatin1Char('\n')).left(8000).toStdString();
    }

    // Neither program crashed or printed a QML or meta-object warning.
    void TearDown() override { m_programs.stopAndCheck(); }

    QTemporaryDir home;
    DBusSession bus;
    WaylandSession wayland;
    AccessibilityBus a11y;
    QProcessEnvironment environment;

private:
    ProgramRuns m_programs;
};


TEST_F(ProgramOnWayland, TheMainWindowTheTrayPanelAndTheWidgetShowAndTheProgramEndsCleanly)
{
    TrayWatcher watcher;
    QDBusConnection host = bus.connect(QStringLiteral("tray-host"));
    ASSERT_TRUE(watcher.serveOn(host));

    PeerProcess *program = start(QStringLiteral("velumora"), QStringLiteral("velumora"));
    ASSERT_TRUE(program);
    QList<AccessibilityBus::Node> nodes = treeHolding(*program, QStringLiteral("velumora"), QStringLiteral("Пошук"), QStringLiteral("text"));
    ASSERT_TRUE(holds(nodes, QStringLiteral("Пошук"), QStringLiteral("text")))
        << shown(nodes) << '\n' << program->describe().toStdString() << wayland.describe().toStdString();

    // The tray host passes on a click on the icon: the panel opens, where the compositor puts it.
    ASSERT_TRUE(PeerTools::waitFor([&] { return !watcher.items().isEmpty(); }, 10000 * slowdown)) << program->describe().toStdString();
    const QDBusMessage clicked = watcher.clickFirst(host, 5000 * slowdown);
    ASSERT_NE(clicked.type(), QDBusMessage::ErrorMessage) << clicked.errorMessage().toStdString();
    nodes = treeHolding(*program, QStringLiteral("velumora"), QStringLiteral("Відкрити Velumora"), QStringLiteral("push button"));
    EXPECT_TRUE(holds(nodes, QStringLiteral("Відкрити Velumora"), QStringLiteral("push button"))) << shown(nodes);

    // The widget beside it.
    PeerProcess *widget = start(QStringLiteral("velumora-widget"), QStringLiteral("velumora-widget"));
    ASSERT_TRUE(widget);
    nodes = treeHolding(*widget, QStringLiteral("velumora-widget"), QStringLiteral("Слухати"), QStringLiteral("push button"));
    EXPECT_TRUE(holds(nodes, QStringLiteral("Слухати"), QStringLiteral("push button")))
        << shown(nodes) << '\n' << widget->describe().toStdString();

    // A later start with a launcher's activation token hands it over and ends; the window comes
    // forward as far as this compositor allows (weston offers no activation).
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("launcher-token-1"));
    PeerProcess *later = start(QStringLiteral("velumora"), QStringLiteral("later velumora"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    ASSERT_TRUE(later);
    ASSERT_TRUE(later->waitForExit(10000 * slowdown)) << later->describe().toStdString();
    EXPECT_EQ(later->exitCode(), 0) << later->describe().toStdString();
    EXPECT_TRUE(program->waitForOutput("another start through the session bus", 5000 * slowdown)) << program->describe().toStdString();

    EXPECT_TRUE(widget->isRunning()) << widget->describe().toStdString();
    ASSERT_TRUE(program->isRunning()) << program->describe().toStdString();
    ::kill(pid_t(program->pid()), SIGTERM);
    ASSERT_TRUE(program->waitForExit(15000 * slowdown)) << program->describe().toStdString();
    EXPECT_EQ(program->exitCode(), 0) << program->describe().toStdString();
    if (HasFailure())
        std::cout << program->describe().toStdString() << '\n' << widget->describe().toStdString() << '\n';
}

// The stand-in compositor that offers window activation, and the program on it.
class ActivationOnWayland : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        if (!WaylandSession::hasQtPlatform())
            GTEST_SKIP() << WaylandSession::missingQtPlatform;
#ifndef ACTIVATION_COMPOSITOR
        GTEST_SKIP() << "needs Qt's Wayland compositor library (qt6-wayland-dev)";
#else
        ASSERT_TRUE(home.isValid());
        auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared) << "no runtime folder";
        PeerProcess::Options options;
        options.environment = *prepared;
        options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        options.environment.insert(QStringLiteral("STAND_IN_SOCKET"), QStringLiteral("wayland-stand-in"));
        // It draws nothing, so it needs no OpenGL display.
        options.environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.waylandcompositor.hardwareintegration=false"));
        ASSERT_TRUE(compositor.start(QStringLiteral(ACTIVATION_COMPOSITOR), {}, options));
        ASSERT_TRUE(compositor.waitForOutput("ready", 15000 * slowdown)) << compositor.describe().toStdString();
        environment = *prepared;
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-stand-in"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        WaylandSession::prepareClient(environment);
#endif
    }

    QTemporaryDir home;
    DBusSession bus;
    PeerProcess compositor{QStringLiteral("activation compositor")};
    QProcessEnvironment environment;
};

// The window brought forward for a later start hands the compositor that start's token, once,
// whether the start names an address or none; a token that is no short printable text never
// reaches it.
TEST_F(ActivationOnWayland, TheWindowBroughtForwardForALaterStartHandsTheCompositorThatStartsToken)
{
    PeerProcess first(QStringLiteral("velumora"));
    PeerProcess::Options options;
    options.environment = environment;
    ASSERT_TRUE(first.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options));
    ASSERT_TRUE(compositor.waitForOutput("window", 30000 * slowdown)) << first.describe().toStdString() << compositor.describe().toStdString();

    const struct {
        QStringList arguments;
        const char *token;
        bool reaches;
    } starts[] = {
        {{}, "launcher-token-7", true},
        {{QStringLiteral("velumora://open")}, "launcher-token-8", true},
        {{}, "a\ttoken", false},
    };
    int handed = 0;
    for (const auto &later : starts) {
        SCOPED_TRACE(later.token);
        PeerProcess second(QStringLiteral("later velumora"));
        PeerProcess::Options laterOptions = options;
        laterOptions.environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QLatin1String(later.token));
        ASSERT_TRUE(second.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), later.arguments, laterOptions));
        ASSERT_TRUE(second.waitForExit(10000 * slowdown)) << second.describe().toStdString();
        EXPECT_EQ(second.exitCode(), 0) << second.describe().toStdString();
        ++handed;
        ASSERT_TRUE(PeerTools::waitFor([&] { return first.output().count("another start through") == handed; }, 5000 * slowdown))
            << first.describe().toStdString();
        const QByteArray line = QByteArray("activate ") + later.token + '\n';
        if (later.reaches)
            EXPECT_TRUE(compositor.waitForOutput(line, 5000 * slowdown)) << compositor.describe().toStdString();
        else
            EXPECT_FALSE(compositor.output().contains(line)) << compositor.describe().toStdString();
    }
    // Each token answered its own start alone.
    EXPECT_EQ(compositor.output().count("activate launcher-token-7"), 1) << compositor.describe().toStdString();
    EXPECT_TRUE(first.isRunning()) << first.describe().toStdString();
    first.stop();
    EXPECT_TRUE(QmlFaults::in(QString::fromUtf8(first.output())).isEmpty()) << first.describe().toStdString();
}

} // namespace
