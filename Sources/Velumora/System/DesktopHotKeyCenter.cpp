#include "Velumora/System/DesktopHotKeyCenter.h"

#include "Platform/GlobalShortcuts.h"
#include "Velumora/System/HotKeySymbols.h"

#include <utility>

DesktopHotKeyCenter::DesktopHotKeyCenter(std::function<void(const QString &line)> log)
    : DesktopHotKeyCenter(QDBusConnection::sessionBus(), std::move(log))
{
}

DesktopHotKeyCenter::DesktopHotKeyCenter(QDBusConnection bus, std::function<void(const QString &line)> log)
    : m_shortcuts(std::make_unique<GlobalShortcuts>(std::move(bus)))
{
    m_shortcuts->onLog = std::move(log);
    m_shortcuts->onPressed = [this](int id) { fire(id); };
}

DesktopHotKeyCenter::~DesktopHotKeyCenter() = default;

int DesktopHotKeyCenter::identifier(HotKeyAction action)
{
    return int(HotKeyActions::all().indexOf(action)) + 1;
}

void DesktopHotKeyCenter::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        m_shortcuts->releaseAll();
    else
        (void)apply();
}

QSet<HotKeyAction> DesktopHotKeyCenter::apply()
{
    QSet<HotKeyAction> taken;
    QHash<int, GlobalShortcuts::Key> grabs;
    for (auto it = keys().cbegin(); it != keys().cend(); ++it) {
        const std::optional<HotKeySymbols::XKey> key = HotKeySymbols::of(it.value());
        if (key)
            grabs.insert(identifier(it.key()), {key->keysym, key->modifiers, HotKeyActions::title(it.key())});
        else
            // No key of this desktop has that code.
            taken.insert(it.key());
    }
    if (m_paused) {
        m_shortcuts->releaseAll();
        return {};
    }
    const QSet<int> refused = m_shortcuts->grab(grabs);
    for (int id : refused)
        taken.insert(HotKeyActions::all().at(id - 1));
    return taken;
}

GlobalShortcuts::Backend DesktopHotKeyCenter::backend()
{
    return m_shortcuts->backend();
}

void DesktopHotKeyCenter::fire(int id)
{
    const QList<HotKeyAction> &actions = HotKeyActions::all();
    if (id < 1 || id > actions.size())
        return;
    if (onAction)
        onAction(actions.at(id - 1));
}
