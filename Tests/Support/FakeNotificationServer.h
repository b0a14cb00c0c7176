#pragma once

// A stand-in for the desktop's notification server on a test bus: it owns
// org.freedesktop.Notifications, keeps every Notify it is sent (giving ids the way servers do: a
// new one, or the replaced one's), and sends ActionInvoked and NotificationClosed on request.
//
//     DBusSession bus; ASSERT_TRUE(bus.start());
//     FakeNotificationServer server(bus.connect("notifications"));
//     ASSERT_TRUE(server.start());

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        quint32 replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        // The id the server answered with.
        quint32 id = 0;
    };

    explicit FakeNotificationServer(QDBusConnection bus);
    ~FakeNotificationServer() override;
    // Takes the name and the object path; false when either is taken.
    bool start();

    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
    [[nodiscard]] const QList<Notification> &received() const { return m_received; }
    [[nodiscard]] const QList<quint32> &closeRequests() const { return m_closed; }

    // The user pressed an action of a notification (or clicked it: "default").
    void invoke(quint32 id, const QString &actionKey);

public Q_SLOTS:
    QStringList GetCapabilities();
    quint32 Notify(const QString &appName, quint32 replacesId, const QString &appIcon, const QString &summary, const QString &body,
                   const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(quint32 id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    void ActionInvoked(quint32 id, const QString &actionKey);
    void NotificationClosed(quint32 id, quint32 reason);

private:
    QDBusConnection m_bus;
    QList<Notification> m_received;
    QList<quint32> m_closed;
    quint32 m_lastId = 0;
};
