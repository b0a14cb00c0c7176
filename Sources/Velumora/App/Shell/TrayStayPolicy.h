#pragma once

// What happens when the program's last window closes: it keeps running in the tray when the
// listener wants that (the General tab's switch, stored as "hidesDockIconWhenClosed", the key's
// name from before; on when absent, as the program always did). Without a tray to live in,
// closing the last window quits: the program never runs on where the listener cannot see or
// reach it.
//
// The rule is applied after a window closes or hides (on the next pass of the event loop, when
// the closed window no longer counts), after a window is shown, and once shortly after launch.

#include <QObject>
#include <QString>

#include <functional>

class QWindow;

class TrayStayPolicy : public QObject {
    Q_OBJECT

public:
    // The setting, a Boolean of the standard settings; the program takes it as true when absent.
    static constexpr char settingKey[] = "hidesDockIconWhenClosed";
    static constexpr int launchCheckMs = 1000;

    enum class Decision {
        keep,       // a window of the program is still open: nothing to do
        liveInTray, // no window, and the program lives on in the tray
        quit,       // no window and nowhere else to be seen: the program ends
    };
    struct Situation {
        bool keepRunningInTray = false; // the setting
        bool trayAvailable = false;     // a tray host shows the program's icon
        bool appWindowVisible = false;  // some window of the program is shown
        bool operator==(const Situation &) const = default;
    };
    [[nodiscard]] static Decision decide(const Situation &situation);
    [[nodiscard]] static QString name(Decision decision);

    struct Hooks {
        // Reads the setting.
        std::function<bool()> keepRunningInTray;
        // Whether the tray shows the program's icon (TrayIcon::isAvailable and the icon shown).
        std::function<bool()> trayAvailable;
        // Ends the program; QCoreApplication::quit when not set.
        std::function<void()> quit;
        // English lines for the event log.
        std::function<void(const QString &line)> log;
        // The check after launch, in milliseconds.
        int launchCheckMs = TrayStayPolicy::launchCheckMs;
    };

    explicit TrayStayPolicy(Hooks hooks, QObject *parent = nullptr);
    ~TrayStayPolicy() override;

    // Takes over the decision from Qt (which would quit on the last window) and starts watching
    // the program's windows; checks once after launch. A second call does nothing.
    void start();
    [[nodiscard]] bool isStarted() const { return m_started; }

    // Applies the rule now. Once it has ended the program it does nothing more.
    void update();

    // The situation now: the setting, the tray and the program's visible windows.
    [[nodiscard]] Situation situation() const;

    // A window that keeps the program in sight: an ordinary top-level window or dialog, not a
    // popup, menu, tool tip, tool palette or a window the window manager does not manage (such
    // as an X11 tray icon's own window).
    [[nodiscard]] static bool isAppWindow(const QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Hooks m_hooks;
    bool m_started = false;
    bool m_updatePending = false;
    bool m_inTray = false;
    bool m_quitRequested = false;
};
