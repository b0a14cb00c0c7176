#pragma once

// Follows the keyboard focus of the programs on an accessibility bus as a screen reader does: it
// asks the registry for the focus events, and notes each object that says it took the focus.
// Start it before the program, which reads at start which events are wanted.
//
//     FocusFollower focus(a11y);
//     ASSERT_TRUE(focus.start());
//     const int before = focus.moves();
//     XUser::key("Tab");
//     PeerTools::waitFor([&] { return focus.moves() > before; }, 1000);
//     focus.focused()->name ...

#include "Support/AccessibilityBus.h"
#include "Support/PeerError.h"

#include <QDBusMessage>
#include <QObject>

#include <optional>

class FocusFollower : public QObject {
    Q_OBJECT

public:
    explicit FocusFollower(const AccessibilityBus &bus) : m_bus(bus) {}

    Expected<void, PeerError> start();
    // How many times the focus moved so far.
    [[nodiscard]] int moves() const { return m_moves; }
    // The object that took the focus last, read now; none before the first move.
    [[nodiscard]] std::optional<AccessibilityBus::Node> focused() const;

private Q_SLOTS:
    void stateChanged(const QDBusMessage &message);

private:
    const AccessibilityBus &m_bus;
    QString m_service;
    QString m_path;
    int m_moves = 0;
};
