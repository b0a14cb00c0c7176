#pragma once

// The program as a screen reader or a desktop test tool sees it: on a private X server and
// session bus with the desktop's accessibility bus (at-spi2-core) switched on, the program is
// started as a desktop session starts it, its accessible tree is read over D-Bus, and its
// controls are found, pressed and walked there as a screen reader's user does.

#include "Support/AccessibilityBus.h"
#include "Support/AccessibleDesktop.h"
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/XUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

namespace ProgramBus {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

inline QString shown(const QList<AccessibilityBus::Node> &nodes)
{
    QStringList lines;
    for (const AccessibilityBus::Node &node : nodes)
        lines << QString(qMax(0, node.depth) * 2, QLatin1Char(' ')) + node.role + QStringLiteral(" «") + node.name + QStringLiteral("»");
    return lines.join(QLatin1Char('\n'));
}

struct Control {
    QString name;
    QString role;
};

inline bool holds(const QList<AccessibilityBus::Node> &nodes, const Control &control)
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const AccessibilityBus::Node &node) { return node.name == control.name && node.role == control.role; });
}

// What a screen reader's user can press: a node with these roles, or with the press or toggle action.
inline const QStringList pressableRoles{QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
                                        QStringLiteral("radio button"), QStringLiteral("menu item"), QStringLiteral("check menu item"),
                                        QStringLiteral("radio menu item"), QStringLiteral("page tab"), QStringLiteral("button menu"),
                                        QStringLiteral("combo box"), QStringLiteral("link"), QStringLiteral("list item")};

inline std::optional<AccessibilityBus::Node> find(const QList<AccessibilityBus::Node> &nodes, const Control &control)
{
    const auto found = std::find_if(nodes.begin(), nodes.end(),
                                    [&](const AccessibilityBus::Node &node) { return node.name == control.name && node.role == control.role; });
    return found == nodes.end() ? std::nullopt : std::optional(*found);
}

// Whatever can be used carries a name; decoration is left out, so no element is nameless.
inline void expectAllNamed(const QList<AccessibilityBus::Node> &nodes)
{
    static const QStringList unnamed{QStringLiteral("menu bar"), QStringLiteral("panel"), QStringLiteral("scroll bar"), QStringLiteral("filler")};
    for (const AccessibilityBus::Node &node : nodes) {
        if (!unnamed.contains(node.role)) {
            EXPECT_FALSE(node.name.trimmed().isEmpty()) << "a nameless " << node.role.toStdString() << " at depth " << node.depth;
        }
    }
}

// Presses keys as a keyboard does (XTest) into the window that has the focus; xdotool's words
// ("Tab", "Return", "ctrl+f", "type", text).
inline bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool done = tool.waitForFinished(10000 * slowdown) && tool.exitCode() == 0;
    if (!done)
        std::cout << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString() << ": " << tool.readAllStandardError().toStdString() << '\n';
    return done;
}

class ProgramAccessibility : public testing::Test, protected AccessibleDesktop {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(AccessibleDesktop::programs());
        const auto started = startDesktop(QSize(1920, 1200));
        ASSERT_TRUE(started) << started.error();
    }

    // The program's accessible tree once it holds every control (or when the wait is over);
    // empty when the program never published itself.
    QList<AccessibilityBus::Node> programTree(PeerProcess &program, const QList<Control> &controls)
    {
        return applicationTree(program, QStringLiteral("velumora"), controls);
    }

    // The same for the running program of that name on the bus ("velumora-widget").
    QList<AccessibilityBus::Node> applicationTree(PeerProcess &program, const QString &name, const QList<Control> &controls)
    {
        QList<AccessibilityBus::Node> nodes;
        PeerTools::waitFor(
            [&] {
                nodes.clear();
                for (const AccessibilityBus::Node &app : a11y.applications()) {
                    if (app.name.compare(name, Qt::CaseInsensitive) != 0)
                        continue;
                    nodes = a11y.tree(app);
                    return std::all_of(controls.begin(), controls.end(), [&](const Control &control) { return holds(nodes, control); });
                }
                return !program.isRunning();
            },
            20000 * slowdown);
        return nodes;
    }

    // Starts the program and waits until its main window is on the bus.
    bool startShowingTheMainWindow(PeerProcess &program)
    {
        PeerProcess::Options options;
        options.environment = environment;
        if (!program.start(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"), {}, options))
            return false;
        const Control search{QStringLiteral("Пошук"), QStringLiteral("text")};
        return holds(programTree(program, {search}), search);
    }

    // Starts the program with its main window in front, taking the keyboard.
    bool startTakingTheKeys(PeerProcess &program) { return startShowingTheMainWindow(program) && focusWindow(QStringLiteral("Velumora")); }

    // Every node that can be pressed is named, and says it can be pressed by its role.
    void expectPressablesNamed(const QList<AccessibilityBus::Node> &nodes, const QString &where)
    {
        for (const AccessibilityBus::Node &node : nodes) {
            const QStringList actions = a11y.actions(node);
            const bool acts = actions.contains(QStringLiteral("Press")) || actions.contains(QStringLiteral("Toggle"));
            EXPECT_TRUE(!acts || pressableRoles.contains(node.role))
                << where.toStdString() << ": «" << node.name.toStdString() << "» can be pressed but is a " << node.role.toStdString();
            if (!node.name.trimmed().isEmpty())
                continue;
            EXPECT_TRUE(!actions.contains(QStringLiteral("Press")) && !actions.contains(QStringLiteral("Toggle")) && !pressableRoles.contains(node.role))
                << where.toStdString() << ": a nameless " << node.role.toStdString() << " with the actions «"
                << actions.join(QStringLiteral(", ")).toStdString() << "» at depth " << node.depth;
        }
    }

    // Presses the control through the bus, once the program shows it; false when it never did
    // or the press was refused.
    bool press(PeerProcess &program, const Control &control)
    {
        const std::optional<AccessibilityBus::Node> node = find(programTree(program, {control}), control);
        return node && a11y.act(*node, QStringLiteral("Press"));
    }

    // The control's node once the program shows it.
    std::optional<AccessibilityBus::Node> showing(PeerProcess &program, const Control &control)
    {
        return find(programTree(program, {control}), control);
    }

    // Whether the control leaves the tree (a dialog that closes) before the wait is over.
    bool leaves(PeerProcess &program, const Control &control)
    {
        return PeerTools::waitFor([&] { return program.isRunning() && !holds(programTree(program, {}), control); }, 20000 * slowdown);
    }

    // The window of that title takes the keyboard, as a desktop gives it to the window in front.
    static bool focusWindow(const QString &title)
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QLatin1Char('^') + title + QLatin1Char('$'), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
    }

    // Tab, from where the focus is, until the node has the focus; false when it never does.
    bool tabTo(const AccessibilityBus::Node &node)
    {
        for (int k = 0; k < 80; ++k) {
            if (a11y.is(node, AccessibilityBus::State::focused))
                return true;
            if (!xdotool({QStringLiteral("key"), QStringLiteral("Tab")}))
                return false;
            PeerTools::waitFor([&] { return a11y.is(node, AccessibilityBus::State::focused); }, 300 * slowdown);
        }
        return false;
    }

    // A click with the pointer where the node shows.
    bool clickOn(const AccessibilityBus::Node &node, int button = 1)
    {
        const QRect box = a11y.extents(node);
        return !box.isEmpty() && XUser::click(box.center(), button);
    }

    // A data file of the program, as it stands.
    QString dataFile(const QString &name) const
    {
        QFile file(QDir(environment.value(QStringLiteral("XDG_DATA_HOME"))).filePath(QStringLiteral("Velumora/") + name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace ProgramBus
