#pragma once

// The desktop's notification server (org.freedesktop.Notifications on the session bus): whether
// one runs, what it can show, posting a notification (replacing an earlier one by its id) and
// withdrawing it, and the user's answers. Only signals from the server that owns the name are
// taken (QtDBus matches them by that owner).

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDBusServiceWatcher;

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString summary;
        // As the server takes it: markup must already be escaped where the server renders it.
        QString body;
        // Pairs of an action key and its label; "default" is a click on the notification.
        QStringList actions;
        QVariantMap hints;
        // The notification this one replaces; 0 for a new one.
        quint32 replacesId = 0;
    };

    explicit DesktopNotifications(QDBusConnection bus, QString appName, QObject *parent = nullptr);
    ~DesktopNotifications() override;

    static constexpr char serviceName[] = "org.freedesktop.Notifications";

    // Whether a server owns the name now.
    [[nodiscard]] bool isAvailable() const;
    // The same without waiting for the bus: `done` gets the answer on this object's thread (false
    // when the bus does not answer).
    void readAvailability(std::function<void(bool available)> done);
    // Reads the server's capabilities again ("actions", "body-markup", ...); calls `done` on this
    // object's thread, with none when no server answers.
    void readCapabilities(std::function<void(const QStringList &capabilities)> done);
    // Posts; `done` gets the id the server gave, 0 when it refused or did not answer.
    void notify(const Request &request, std::function<void(quint32 id)> done);
    void close(quint32 id);

    // The user chose an action of a notification of ours (or of anyone's: the caller checks ids).
    std::function<void(quint32 id, const QString &actionKey)> onAction;
    std::function<void(quint32 id)> onClosed;
    // A server appeared or went.
    std::function<void(bool available)> onAvailabilityChanged;

private Q_SLOTS:
    void actionInvoked(quint32 id, const QString &actionKey);
    void notificationClosed(quint32 id, quint32 reason);

private:
    QDBusConnection m_bus;
    QString m_appName;
    QDBusServiceWatcher *m_watcher = nullptr;
};
