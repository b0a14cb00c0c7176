/*
 * Runs a real gnome-keyring-daemon on a test's own D-Bus session and looks into it from outside
 * with the secret-tool program. start() needs a running bus; it prepares a private home, launches
 * the daemon and waits until the secrets service is registered. After that secret(), count() and
 * store() each run secret-tool once through secretTool(), which points it at the same bus. stop()
 * ends the daemon, and the destructor calls it too.
 */
#include "Support/SecretServicePeer.h"

#include "Support/PeerTools.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gio/gio.h>

namespace {

constexpr int startTimeoutMs = 15000;
constexpr char serviceName[] = "org.freedesktop.secrets";

QStringList attributeArguments(const QMap<QString, QString> &attributes)
{
    // secret-tool takes attributes as alternating names and values: {a: 1, b: 2} becomes a 1 b 2.
    // QMap iterates by key, so the order is stable.
    QStringList arguments;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        arguments << it.key() << it.value();
    return arguments;
}

} // namespace

SecretServicePeer::SecretServicePeer(DBusSession &bus)
    : m_bus(bus), m_home(QDir::tempPath() + QStringLiteral("/velumora-keyring-XXXXXX"))
{
}

SecretServicePeer::~SecretServicePeer()
{
    stop();
}

QStringList SecretServicePeer::programs()
{
    return {QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-daemon"), QStringLiteral("secret-tool")};
}

void SecretServicePeer::attachToExportedBus()
{
    // GLib shares one session connection within a process and by default ends the process when
    // that connection closes. Switching this off lets the test program outlive its bus. GLib finds
    // the bus through the process environment, not through m_bus, and a failed connection is
    // passed over.
    if (GDBusConnection *connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        g_object_unref(connection);
    }
}

Expected<void, PeerError> SecretServicePeer::start()
{
    // m_daemon is also set after a launch that failed, so another start() needs a stop() first.
    if (m_daemon)
        return peerFailure(QStringLiteral("the keyring was already started"));
    if (m_bus.address().isEmpty())
        return peerFailure(QStringLiteral("the session bus is not running"));
    const QString program = PeerTools::findProgram(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage(programs()));
    if (!m_home.isValid())
        return peerFailure(QStringLiteral("cannot create a home for the keyring: %1").arg(m_home.errorString()));

    const QDir home(m_home.path());
    for (const char *folder : {"data", "config", "cache", "run"})
        home.mkpath(QLatin1String(folder));
    // The XDG rules require a runtime directory that belongs to the user alone, with mode 0700.
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The daemon reads the unlock password from its standard input.
    const QString passwordPath = home.filePath(QStringLiteral("password"));
    QFile password(passwordPath);
    if (!password.open(QIODevice::WriteOnly) || password.write(PeerTools::randomToken().toUtf8()) < 0)
        return peerFailure(QStringLiteral("cannot write %1").arg(passwordPath));
    // Closing flushes the file, so the shell's redirection below finds the whole password.
    password.close();

    // The home and all XDG folders point into the temporary directory, which keeps the daemon away
    // from the keyrings of whoever runs the tests.
    PeerProcess::Options options;
    options.environment.insert(QStringLiteral("HOME"), home.path());
    options.environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    options.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    options.environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    options.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    options.workingDirectory = home.path();
    // The program and password paths reach sh as $0 and $1, not as part of the script text, so
    // spaces or quotes in them need no escaping. m_daemon is set before the launch, so describe()
    // can still report on a failed one.
    m_daemon = std::make_unique<PeerProcess>(QStringLiteral("gnome-keyring-daemon"));
    // sh only redirects and then becomes the daemon, so the daemon is the process that is watched.
    if (auto started = m_daemon->start(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"),
                                        QStringLiteral("exec \"$0\" --foreground --unlock --components=secrets < \"$1\""),
                                        program, passwordPath},
                                       options);
        !started)
        return started;

    QDBusConnection connection = m_bus.connect(QStringLiteral("velumora-keyring-peer"));
    // The wait also ends when the daemon exits, so an early crash is reported without sitting out
    // the full time; that is why isRunning() is asked again below. isConnected() comes before
    // interface(), which is null on a closed connection.
    const bool ready = PeerTools::waitFor([&] {
        return !m_daemon->isRunning() ||
               (connection.isConnected() && connection.interface()->isServiceRegistered(QLatin1String(serviceName)));
    }, startTimeoutMs);
    if (!ready || !m_daemon->isRunning())
        return peerFailure(QStringLiteral("gnome-keyring-daemon did not start: %1").arg(m_daemon->describe()));
    attachToExportedBus();
    return {};
}

void SecretServicePeer::stop()
{
    // Calling this twice, or without a start, does nothing. The reset lets start() run again.
    if (m_daemon)
        m_daemon->stop();
    m_daemon.reset();
}

Expected<QByteArray, PeerError> SecretServicePeer::secretTool(const QStringList &arguments, const QByteArray &input,
                                                              int *exitCode) const
{
    const QString program = PeerTools::findProgram(QStringLiteral("secret-tool"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("secret-tool")}));
    QProcess tool;
    // The tool keeps the environment of the test process, with the bus address alone replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForStarted(5000))
        return peerFailure(QStringLiteral("secret-tool did not start: %1").arg(tool.errorString()));
    tool.write(input);
    // Closing the channel marks the end of input; store reads the secret up to that point and
    // would otherwise wait.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000)) {
        // The process is killed and then waited for, so the QProcess is not destroyed while its
        // program still runs. exitCode stays untouched on the failure paths, so callers check the
        // result first.
        tool.kill();
        tool.waitForFinished(1000);
        return peerFailure(QStringLiteral("secret-tool %1 did not finish").arg(arguments.join(u' ')));
    }
    *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

Expected<std::optional<QByteArray>, PeerError> SecretServicePeer::secret(const QMap<QString, QString> &attributes) const
{
    // Three outcomes: an error when the tool could not be run to its end, an empty optional for a
    // nonzero exit code, and the secret's bytes otherwise. A crash, given as -1, also ends as the
    // empty optional.
    int exitCode = 0;
    auto output = secretTool(QStringList{QStringLiteral("lookup")} + attributeArguments(attributes), {}, &exitCode);
    if (!output)
        return peerFailure(output.error());
    // secret-tool exits 1 both when nothing matches and when it prints nothing.
    if (exitCode != 0)
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(*output);
}

Expected<int, PeerError> SecretServicePeer::count(const QMap<QString, QString> &attributes) const
{
    int exitCode = 0;
    auto output =
        secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + attributeArguments(attributes), {},
                   &exitCode);
    if (!output)
        return peerFailure(output.error());
    // The search prints a line starting with "label = " for each item, so counting those lines
    // counts the items. The exit code is not consulted; output without such lines gives 0.
    int items = 0;
    for (const QByteArray &line : output->split('\n'))
        items += line.startsWith("label = ") ? 1 : 0;
    return items;
}

Expected<void, PeerError> SecretServicePeer::store(const QMap<QString, QString> &attributes, const QByteArray &secret,
                                                   const QString &label) const
{
    // The secret travels through standard input, not as an argument, so it does not show in the
    // process list.
    int exitCode = 0;
    auto output = secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=") + label} +
                                 attributeArguments(attributes),
                             secret, &exitCode);
    if (!output)
        return peerFailure(output.error());
    if (exitCode != 0)
        return peerFailure(QStringLiteral("secret-tool store failed with %1").arg(exitCode));
    return {};
}

QString SecretServicePeer::describe() const
{
    return m_daemon ? m_daemon->describe() : QStringLiteral("gnome-keyring-daemon (not started)");
}
