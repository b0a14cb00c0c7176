/*
 * Binds the model's key combinations through GlobalShortcuts, which knows them by integer ids.
 * apply turns each combination into a key symbol with modifiers, grabs the whole set and returns
 * the actions refused; a later regrab reports them through onRegistered. A press comes back as an
 * id, which fire maps to its action. While paused, nothing is grabbed and nothing is reported as
 * refused.
 */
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
    m_shortcuts->onRegrabbed = [this](const QSet<int> &refused) {
        if (onRegistered)
            onRegistered(m_paused ? QSet<HotKeyAction>() : taken(refused));
    };
}

DesktopHotKeyCenter::~DesktopHotKeyCenter() = default;

int DesktopHotKeyCenter::identifier(HotKeyAction action)
{
    // The first action gets 1, and fire reads it back at index 0. An action missing from the list
    // would give -1 + 1 = 0, which fire ignores.
    return int(HotKeyActions::all().indexOf(action)) + 1;
}

void DesktopHotKeyCenter::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // Set before the calls below, because apply grabs nothing while this still reads as paused.
    m_paused = paused;
    if (paused)
        m_shortcuts->releaseAll();
    else
        (void)apply();
}

QSet<HotKeyAction> DesktopHotKeyCenter::taken(const QSet<int> &refused) const
{
    // A desktop without global keys refuses nothing: it has none to give.
    if (!isAvailable())
        return {};
    QSet<HotKeyAction> taken;
    for (auto it = keys().cbegin(); it != keys().cend(); ++it)
        if (!HotKeySymbols::of(it.value()) || refused.contains(identifier(it.key())))
            taken.insert(it.key());
    return taken;
}

QSet<HotKeyAction> DesktopHotKeyCenter::apply()
{
    if (m_paused) {
        m_shortcuts->releaseAll();
        return {};
    }
    QHash<int, GlobalShortcuts::Key> grabs;
    for (auto it = keys().cbegin(); it != keys().cend(); ++it)
        // A combination no key of this desktop makes is left out, and refused.
        if (const std::optional<HotKeySymbols::XKey> key = HotKeySymbols::of(it.value()))
            grabs.insert(identifier(it.key()), {key->keysym, key->modifiers, HotKeyActions::title(it.key())});
    return taken(m_shortcuts->grab(grabs));
}

GlobalShortcuts::Backend DesktopHotKeyCenter::backend() const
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
