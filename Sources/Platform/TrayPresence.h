#pragma once

// Whether the desktop shows tray icons, known without waiting on the desktop. Qt asks the tray's
// watcher (org.kde.StatusNotifierWatcher) with blocking calls on every question, so a window
// shown or hidden while the watcher waits on the program (as an accessibility client that is
// also the tray host does) froze the program until the call timed out. The watcher is asked once,
// at the first question, then followed on the session bus as it changes. Where Qt's icon does not
// go through the watcher (none with a host ran as the program started), Qt is asked each time: it
// then asks only the X server.

#include <QObject>

class QDBusMessage;

class TrayPresence : public QObject {
    Q_OBJECT

public:
    // The one of this process, made at the first question.
    [[nodiscard]] static TrayPresence &instance();

    [[nodiscard]] bool isAvailable() const;

private:
    TrayPresence();

    void watcherChanged(const QString &owner);
    Q_SLOT void hostChanged();
    Q_SLOT void answered(const QDBusMessage &reply);

    bool m_throughWatcher = false;
    bool m_watcherRuns = false;
    bool m_hostRegistered = false;
};
