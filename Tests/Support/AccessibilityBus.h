#pragma once

// The desktop's accessibility bus (at-spi2-core) on the test's session bus, as screen readers and
// desktop test tools find it, and a reader of the accessible trees that programs publish on it.
// Start a DBusSession (and the X server the bus launcher notes its address on) first.
//
//     VELUMORA_SKIP_WITHOUT(DBusSession::programs() + AccessibilityBus::programs());
//     AccessibilityBus a11y;
//     ASSERT_TRUE(a11y.start());            // accessibility switched on, as a screen reader does
//     for (const auto &app : a11y.applications()) { ... a11y.tree(app) ... }

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class AccessibilityBus {
public:
    // One accessible object: where it lives on the bus, and what it says of itself.
    struct Node {
        QString service;
        QString path;
        QString name;
        QString role; // the role's name, as "push button", "frame"
        int depth = 0;
    };

    AccessibilityBus() = default;
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // The states a node can be in (at-spi2-core's AtspiStateType numbers).
    enum class State { checked = 4, enabled = 8, focusable = 11, focused = 12, selectable = 22, selected = 23, sensitive = 24, showing = 25, visible = 30, checkable = 41 };

    [[nodiscard]] static QStringList programs();
    // As a desktop session starts programs: nothing forces accessibility on or off, and the
    // program asks the session bus where this bus is and whether it is on.
    static void leaveToTheBus(QProcessEnvironment &environment);

    // Starts the bus launcher on the session bus of this process, switches accessibility on
    // (org.a11y.Status IsEnabled) and connects to the accessibility bus.
    Expected<void, PeerError> start();
    [[nodiscard]] QString address() const { return m_address; }

    // The connection to the accessibility bus, once started.
    [[nodiscard]] QDBusConnection connection() const;
    // The node at that object path of that program.
    [[nodiscard]] Node node(const QString &service, const QString &path) const { return read(service, path, 0); }
    // The applications registered with the desktop's registry.
    [[nodiscard]] QList<Node> applications() const;
    // The node's children; none when it does not answer.
    [[nodiscard]] QList<Node> children(const Node &node) const;
    // The node and everything below it, depth first, at most `limit` nodes.
    [[nodiscard]] QList<Node> tree(const Node &root, int limit = 4000) const;
    // Carries out the node's action of that name ("Press", "Toggle"...), as a screen reader's
    // user does; false when it has no such action or it was refused.
    bool act(const Node &node, const QString &action) const;
    // The names of the node's actions ("Press", "Toggle"...), none when it has no action.
    [[nodiscard]] QStringList actions(const Node &node) const;
    // Whether the node says it is in that state.
    [[nodiscard]] bool is(const Node &node, State state) const;
    // Where the node is on the screen; empty when it does not say.
    [[nodiscard]] QRect extents(const Node &node) const;
    [[nodiscard]] QString describe() const;

private:
    [[nodiscard]] Node read(const QString &service, const QString &path, int depth) const;

    std::unique_ptr<PeerProcess> m_launcher;
    QString m_sessionName;
    QString m_busName;
    QString m_address;
};
