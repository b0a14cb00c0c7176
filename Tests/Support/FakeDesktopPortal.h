#pragma once

// A stand-in for the desktop portal's settings on a test bus: it owns the portal's name, answers
// Read the way xdg-desktop-portal does (a variant inside a variant, or an error for an unknown
// setting) and sends SettingChanged.
//
//     DBusSession bus; ASSERT_TRUE(bus.start());
//     FakeDesktopPortal portal(bus.connect("portal"));
//     ASSERT_TRUE(portal.start());
//     portal.set("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(uint(1)));

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QVariant>

class FakeDesktopPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakeDesktopPortal(QDBusConnection bus);

    // Takes the portal's name and object path; false when either is taken.
    bool start();
    // Sets a value; clients that watch get SettingChanged.
    void change(const QString &group, const QString &key, const QVariant &value);
    // Sets a value without a signal (before clients ask).
    void set(const QString &group, const QString &key, const QVariant &value);
    // Older portals answer Read with the value inside one variant more.
    bool doubleWrapped = true;

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    QMap<QString, QVariant> m_values;
};
