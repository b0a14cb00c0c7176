#pragma once

// The model's global key combinations on this desktop (X11 key grabs, or the desktop portal on
// Wayland; see GlobalShortcuts). While
// a combination is being recorded the centre is paused: every grab is released, so that the
// recorder sees the keys, and taken again when the pause ends.

#include "Platform/GlobalShortcuts.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

class DesktopHotKeyCenter : public HotKeyCenter {
public:
    explicit DesktopHotKeyCenter(std::function<void(const QString &line)> log = {});
    // The same with the desktop portal on this bus.
    DesktopHotKeyCenter(QDBusConnection bus, std::function<void(const QString &line)> log);
    ~DesktopHotKeyCenter() override;

    [[nodiscard]] bool isPaused() const override { return m_paused; }
    // Acts only on a change: pausing releases the grabs, resuming takes those of keys() again.
    void setPaused(bool paused) override;
    [[nodiscard]] QSet<HotKeyAction> apply() override;
    [[nodiscard]] bool isAvailable() const override { return backend() != GlobalShortcuts::Backend::none; }
    // How this session binds the combinations: X key grabs, the desktop portal, or not at all
    // (asking: the portal has not answered yet, and onRegistered is called when it has).
    [[nodiscard]] GlobalShortcuts::Backend backend() const;

    // The hot-key identifier of an action: its place in the list of actions, plus one.
    [[nodiscard]] static int identifier(HotKeyAction action);

private:
    void fire(int identifier);
    // The actions of keys() that are refused: those no key of this desktop makes, and these ids.
    [[nodiscard]] QSet<HotKeyAction> taken(const QSet<int> &refused) const;

    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    bool m_paused = false;
};
