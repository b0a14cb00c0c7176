#pragma once

// A stand-in for logind's sleep locks on a test bus: Inhibit hands out the write end of a pipe as
// the lock, so reading the other end tells when every copy of it has been let go.
//
//     StandInLogind logind;
//     bus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots);

#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QStringList>

class StandInLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~StandInLogind() override;

    // Whether the lock handed out as number index has been let go.
    [[nodiscard]] bool released(int index) const;

    // Each Inhibit's what, who, why and mode.
    QList<QStringList> calls;
    QList<int> readEnds;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);
};
