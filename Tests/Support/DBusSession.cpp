/*
 * Writes a bus configuration into a temporary folder, runs dbus-daemon with it, reads the address
 * the daemon prints and exports that to this process. The destructor undoes this in reverse:
 * connections first, then the daemon, then the environment variable.
 */
#include "Support/DBusSession.h"

#include "Support/PeerTools.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int startTimeoutMs = 15000;
constexpr char variable[] = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

DBusSession::DBusSession() : m_folder(QDir::tempPath() + QStringLiteral("/velumora-dbus-XXXXXX")) {}

DBusSession::~DBusSession()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.reset();
    if (m_exported) {
        if (m_savedAddress)
            qputenv(variable, *m_savedAddress);
        else
            qunsetenv(variable);
    }
}

QStringList DBusSession::programs()
{
    return {QStringLiteral("dbus-daemon")};
}

Expected<void, PeerError> DBusSession::start()
{
    // Set only once the configuration is written, so an earlier failure can be tried again but a
    // failed launch cannot.
    if (m_daemon)
        return peerFailure(QStringLiteral("the session bus was already started"));
    const QString program = PeerTools::findProgram(QStringLiteral("dbus-daemon"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("dbus-daemon")}));
    if (!m_folder.isValid())
        return peerFailure(QStringLiteral("cannot create a folder for the bus: %1").arg(m_folder.errorString()));

    // The system's session configuration would also activate installed services; this bus only
    // carries what the test puts on it.
    const QString configPath = m_folder.filePath(QStringLiteral("session.conf"));
    QFile config(configPath);
    QString denied;
    // The denials land after the general allow rule because the last matching rule of a policy
    // decides.
    for (const QString &name : std::as_const(m_denied))
        denied += QStringLiteral("\n    <deny own=\"%1\"/>").arg(name);
    const QByteArray text = QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>%2
  </policy>
</busconfig>
)")
                               .arg(m_folder.filePath(QStringLiteral("bus")), denied)
                               .toUtf8();
    if (!config.open(QIODevice::WriteOnly) || config.write(text) < 0)
        return peerFailure(QStringLiteral("cannot write %1").arg(configPath));
    config.close();

    const QString addressFile = m_folder.filePath(QStringLiteral("address"));
    m_daemon = std::make_unique<PeerProcess>(QStringLiteral("dbus-daemon"));
    PeerProcess::Options options;
    options.standardOutputFile = addressFile;
    // --print-address=1 writes to standard output, which goes to the address file; --nofork keeps
    // the daemon as the very process being watched.
    if (auto started = m_daemon->start(program,
                                       {QStringLiteral("--config-file=%1").arg(configPath), QStringLiteral("--nofork"),
                                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")},
                                       options);
        !started)
        return started;

    QByteArray printed;
    const bool ready = PeerTools::waitFor([&] {
        QFile file(addressFile);
        if (file.open(QIODevice::ReadOnly))
            printed = file.readAll();
        // The line break shows that the address is complete, since a read may catch it half
        // written. A daemon that has exited ends the wait early.
        return printed.contains('\n') || !m_daemon->isRunning();
    }, startTimeoutMs);
    if (!ready || !m_daemon->isRunning())
        return peerFailure(QStringLiteral("dbus-daemon did not start: %1").arg(m_daemon->describe()));
    m_address = QString::fromUtf8(printed.left(printed.indexOf('\n')).trimmed());

    if (!m_exported) {
        // An empty optional keeps "was not set" apart from "was set to nothing", so the destructor
        // knows whether to unset the variable.
        m_savedAddress = qEnvironmentVariableIsSet(variable) ? std::optional<QByteArray>(qgetenv(variable)) : std::nullopt;
        m_exported = true;
    }
    qputenv(variable, m_address.toUtf8());
    return {};
}

QDBusConnection DBusSession::connect(const QString &name)
{
    // Connection names are shared by the whole process: asking again for a name returns the same
    // connection, so it is noted once. Two buses need different names, or the second would get a
    // connection to the first.
    if (!m_connections.contains(name))
        m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

QString DBusSession::describe() const
{
    return m_daemon ? m_daemon->describe() : QStringLiteral("dbus-daemon (not started)");
}
