#pragma once

// System-wide key combinations. On an X11 session: key grabs on the root window through xcb,
// each combination grabbed with every mix of the lock keys (Caps Lock, Num Lock, Scroll Lock) so
// that it works whatever lock is on; a grab the server refuses (another client holds it) makes
// the combination taken. On a Wayland session X grabs see only the program's own windows: there
// the desktop portal's global shortcuts are used where the portal offers them (the desktop binds
// them, may ask the user first, and its answer is logged). Whether the portal offers them is asked
// at once without waiting; until it answers, combinations handed over wait for the answer. Where
// the session offers no way, every combination is refused and one log line says why.
//
// Presses are reported on the thread that made the object (the main thread).

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class PortalShortcuts;

class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    // X modifier bits.
    static constexpr quint16 shiftMask = 1;
    static constexpr quint16 controlMask = 4;
    static constexpr quint16 altMask = 8;   // Mod1
    static constexpr quint16 superMask = 64; // Mod4

    struct Key {
        quint32 keysym = 0;
        quint16 modifiers = 0;
        // What the desktop shows for it where it lists the program's shortcuts (the portal).
        QString description {};
        bool operator==(const Key &) const = default;
    };

    // asking: the portal has not answered yet whether it offers shortcuts.
    enum class Backend { x11, portal, none, asking };

    // Connects to the X server of $DISPLAY on an X11 session; on Wayland uses the portal on the
    // session bus.
    explicit GlobalShortcuts(QObject *parent = nullptr);
    // The same with the portal on this bus.
    explicit GlobalShortcuts(QDBusConnection bus, QObject *parent = nullptr);

    // The trigger in the form the shortcuts specification gives ("CTRL+SHIFT+a", "LOGO+F5");
    // empty for a key it has no name for.
    [[nodiscard]] static QString trigger(const Key &key);
    // Whether this is a Wayland session (where X grabs see only the program's own windows).
    [[nodiscard]] static bool isWaylandSession();
    // The portal interface that gives them there, and the service that offers it.
    [[nodiscard]] static QString portalName();
    ~GlobalShortcuts() override;

    [[nodiscard]] Backend backend() const;

    // Drops every grab and grabs these combinations, by the caller's ids; gives the ids whose
    // combination could not be had (none while the portal has not answered).
    QSet<int> grab(const QHash<int, Key> &keys);
    // Drops every grab.
    void releaseAll();

    std::function<void(int id)> onPressed;
    // The combinations were grabbed again on their own, with these ids refused: after the keyboard
    // map changed, or once the portal answered whether it offers shortcuts (then even with none).
    std::function<void(const QSet<int> &refused)> onRegrabbed;
    // English lines for the event log.
    std::function<void(const QString &line)> onLog;

private:
    struct X;
    void readEvents();
    void portalAnswered();
    void logNone();

    std::unique_ptr<X> m_x;
    std::unique_ptr<PortalShortcuts> m_portal;
    // Handed over before the portal answered.
    QHash<int, Key> m_pending;
    bool m_reportedNone = false;
};
