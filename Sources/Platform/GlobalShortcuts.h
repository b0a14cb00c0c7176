#pragma once

// System-wide key combinations. On an X11 session: key grabs on the root window through xcb,
// each combination grabbed with every mix of the lock keys (Caps Lock, Num Lock, Scroll Lock) so
// that it works whatever lock is on; a grab the server refuses (another client holds it) makes
// the combination taken. On a Wayland session X grabs see only the program's own windows: there
// the desktop portal's global shortcuts would be needed, and where the session offers no way,
// every combination is reported taken and one log line says why.
//
// Presses are reported on the thread that made the object (the main thread).

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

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
        bool operator==(const Key &) const = default;
    };

    enum class Backend { x11, none };

    // Connects to the X server of $DISPLAY on an X11 session.
    explicit GlobalShortcuts(QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    [[nodiscard]] Backend backend() const;

    // Drops every grab and grabs these combinations, by the caller's ids; gives the ids whose
    // combination could not be had.
    QSet<int> grab(const QHash<int, Key> &keys);
    // Drops every grab.
    void releaseAll();

    std::function<void(int id)> onPressed;
    // English lines for the event log.
    std::function<void(const QString &line)> onLog;

private:
    struct X;
    void readEvents();

    std::unique_ptr<X> m_x;
    bool m_reportedNone = false;
};
