/*
 * Runs a pulseaudio daemon inside a temporary folder and controls it through short-lived pactl
 * children. start prepares the folder, launches the daemon, waits for its socket, gives each
 * initial sink a reader that keeps it rendering, picks the default sink and only then changes this
 * process's environment. The destructor stops the readers and the daemon and puts the environment
 * back. The folder ties it together: the socket, the client configuration and the daemon's own
 * state have their paths in it.
 */
#include "Support/PulseServer.h"

#include "Support/PeerTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

constexpr int startTimeoutMs = 15000;
constexpr int commandTimeoutMs = 15000;

// The variables start changes in this process and the destructor restores. start takes their new
// values from environment(), so a name added here has to be set there too.
const QByteArray environmentNames[] = {"PULSE_SERVER", "PULSE_CLIENTCONFIG"};

bool validName(const QString &name)
{
    // The name goes unquoted into the module arguments, where a space would begin another
    // argument, and removeSink finds it again by splitting at spaces.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return allowed.match(name).hasMatch();
}

} // namespace

PulseServer::PulseServer() : PulseServer(QList<Sink>{Sink(QStringLiteral("velumora_test"))}) {}

PulseServer::PulseServer(QList<Sink> sinks)
    : m_initialSinks(std::move(sinks)), m_folder(QDir::tempPath() + QStringLiteral("/velumora-pulse-XXXXXX"))
{
}

PulseServer::~PulseServer()
{
    // The readers are clients of the daemon, so they go first. The folder is a member and is
    // removed only after this body, when neither needs it any more.
    m_keepers.clear();
    m_daemon.reset();
    // Empty unless start got as far as changing the environment. A missing value means the
    // variable was not set before, which is different from set but empty.
    for (auto saved = m_savedEnvironment.cbegin(); saved != m_savedEnvironment.cend(); ++saved) {
        if (saved.value())
            qputenv(saved.key().constData(), *saved.value());
        else
            qunsetenv(saved.key().constData());
    }
}

QStringList PulseServer::programs()
{
    return {QStringLiteral("pulseaudio"), QStringLiteral("pactl"), QStringLiteral("parec")};
}

QString PulseServer::serverAddress() const
{
    // The same path that start gives the socket module; the two have to stay in step. The folder's
    // unique name keeps several servers apart.
    return QStringLiteral("unix:") + m_folder.filePath(QStringLiteral("native"));
}

QProcessEnvironment PulseServer::environment() const
{
    // This process's own variables may point at another running PulseServer; the inserts below
    // replace them, so children started with this environment reach this one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    environment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), m_folder.filePath(QStringLiteral("client.conf")));
    return environment;
}

QString PulseServer::moduleArguments(const Sink &sink)
{
    // The description sits in single quotes within double quotes, which is why callers reject both
    // characters in it. It is filled in last, so a percent sign in it is not taken for a
    // placeholder. A sink "speakers" without a description gives sink_name=speakers rate=48000
    // channels=2 sink_properties="device.description='speakers'".
    const QString description = sink.description.isEmpty() ? sink.name : sink.description;
    return QStringLiteral("sink_name=%1 rate=%2 channels=%3 sink_properties=\"device.description='%4'\"")
        .arg(sink.name)
        .arg(sink.sampleRate)
        .arg(sink.channels)
        .arg(description);
}

Expected<void, PeerError> PulseServer::start()
{
    // The daemon object is set before its launch, so a second call is refused after a failed
    // launch too. The failures before that point leave it empty.
    if (m_daemon)
        return peerFailure(QStringLiteral("PulseAudio was already started"));
    for (const QString &program : programs())
        if (PeerTools::findProgram(program).isEmpty())
            return peerFailure(PeerTools::missingProgramMessage({program}));
    if (!m_folder.isValid())
        return peerFailure(QStringLiteral("cannot create a folder for PulseAudio: %1").arg(m_folder.errorString()));
    for (const Sink &sink : m_initialSinks)
        if (!validName(sink.name) || sink.description.contains(u'\'') || sink.description.contains(u'"'))
            return peerFailure(QStringLiteral("unusable sink name or description: %1").arg(sink.name));

    const QDir folder(m_folder.path());
    for (const char *sub : {"runtime", "home", "state", "config"})
        if (!folder.mkpath(QString::fromLatin1(sub)))
            return peerFailure(QStringLiteral("cannot create %1 in %2").arg(QString::fromLatin1(sub), folder.path()));
    // Without autospawn a client that cannot reach this server fails instead of launching a daemon
    // of its own.
    QFile clientConfig(folder.filePath(QStringLiteral("client.conf")));
    if (!clientConfig.open(QIODevice::WriteOnly) || clientConfig.write("autospawn = no\n") < 0)
        return peerFailure(QStringLiteral("cannot write %1").arg(clientConfig.fileName()));
    clientConfig.close();

    // Everything the daemon keeps stays in the folder, whoever runs the test (root included).
    QProcessEnvironment daemonEnvironment = QProcessEnvironment::systemEnvironment();
    daemonEnvironment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    daemonEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    daemonEnvironment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder.filePath(QStringLiteral("runtime")));
    daemonEnvironment.insert(QStringLiteral("PULSE_STATE_PATH"), folder.filePath(QStringLiteral("state")));
    daemonEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    daemonEnvironment.insert(QStringLiteral("PULSE_CLIENTCONFIG"), clientConfig.fileName());
    // Keeps it off any session bus a test runs (it would claim names there).
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "PULSE_SERVER"})
        daemonEnvironment.remove(QString::fromLatin1(name));

    // With -n the default startup script is skipped, so the modules loaded at startup are those
    // listed here. Not daemonizing keeps the daemon the direct child that m_daemon watches, and an
    // idle time of -1 keeps it up while no client is connected.
    QStringList arguments{QStringLiteral("-n"),
                          QStringLiteral("--daemonize=no"),
                          QStringLiteral("--system=no"),
                          QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--realtime=no"),
                          QStringLiteral("--high-priority=no"),
                          QStringLiteral("--log-target=stderr")};
    // The sinks load before the socket opens, so they exist once it answers.
    for (const Sink &sink : m_initialSinks)
        arguments << QStringLiteral("--load=module-null-sink ") + moduleArguments(sink);
    const QString socket = folder.filePath(QStringLiteral("native"));
    // Anonymous access lets clients in without a matching cookie. The path has to equal the one in
    // serverAddress().
    arguments << QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket);

    m_daemon = std::make_unique<PeerProcess>(QStringLiteral("pulseaudio"));
    PeerProcess::Options options;
    options.environment = daemonEnvironment;
    options.workingDirectory = m_folder.path();
    if (auto started = m_daemon->start(PeerTools::findProgram(QStringLiteral("pulseaudio")), arguments, options); !started)
        return started;

    // A dead daemon ends the wait at once instead of using up the timeout. The socket file is
    // looked for first, so no pactl is launched before there is something to connect to, and its
    // answer then shows that the server really serves clients.
    const bool ready = PeerTools::waitFor([&] {
        return !m_daemon->isRunning() || (QFileInfo::exists(socket) && pactl({QStringLiteral("info")}).has_value());
    }, startTimeoutMs);
    // The wait also succeeds when the daemon exits, so being ready is not enough.
    if (!ready || !m_daemon->isRunning())
        return peerFailure(QStringLiteral("PulseAudio did not start: %1").arg(describe()));

    // Sinks loaded from the command line have no reader yet; addSink does this itself for later
    // ones.
    for (const Sink &sink : m_initialSinks)
        if (auto awake = keepAwake(sink); !awake)
            return awake;
    if (!m_initialSinks.isEmpty())
        if (auto chosen = setDefaultSink(m_initialSinks.first().name); !chosen)
            return chosen;

    // Done last, so a start that fails leaves this process's environment as it was.
    const QProcessEnvironment client = environment();
    for (const QByteArray &name : environmentNames) {
        // A second server saves the first one's address as the old value. Servers therefore have
        // to be destroyed in the reverse order of their start, or the environment ends up pointing
        // at one that is gone.
        if (!m_savedEnvironment.contains(name))
            m_savedEnvironment.insert(name, qEnvironmentVariableIsSet(name.constData())
                                                ? std::optional<QByteArray>(qgetenv(name.constData()))
                                                : std::nullopt);
        qputenv(name.constData(), client.value(QString::fromLatin1(name)).toLocal8Bit());
    }
    return {};
}

Expected<QByteArray, PeerError> PulseServer::pactl(const QStringList &arguments) const
{
    // The address is passed in the child's environment, not taken from this process, so start can
    // already use this while it waits for the daemon. A timeout and a non-zero exit code both
    // count as failure and return the process's description.
    QTemporaryFile output(QDir::tempPath() + QStringLiteral("/velumora-pactl-XXXXXX"));
    if (!output.open())
        return peerFailure(QStringLiteral("cannot create a file for pactl's output"));
    PeerProcess process(QStringLiteral("pactl ") + arguments.join(u' '));
    PeerProcess::Options options;
    options.environment = environment();
    options.standardOutputFile = output.fileName();
    if (auto started = process.start(PeerTools::findProgram(QStringLiteral("pactl")), arguments, options); !started)
        return peerFailure(started.error());
    if (!process.waitForExit(commandTimeoutMs) || process.exitCode() != 0)
        return peerFailure(process.describe());
    output.seek(0);
    return output.readAll();
}

Expected<QStringList, PeerError> PulseServer::sinkNames() const
{
    const auto listed = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!listed)
        return peerFailure(listed.error());
    QStringList names;
    // A line holds tab-separated columns, the index first and the name second. The text ends with
    // a newline, so the last piece is empty and has a single field, which the size check drops.
    for (const QByteArray &line : listed->split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 2)
            names << QString::fromUtf8(fields[1]);
    }
    return names;
}

Expected<void, PeerError> PulseServer::addSink(const Sink &sink)
{
    // The same check start makes for the initial sinks, made before anything reaches the server.
    if (!validName(sink.name) || sink.description.contains(u'\'') || sink.description.contains(u'"'))
        return peerFailure(QStringLiteral("unusable sink name or description: %1").arg(sink.name));
    const auto loaded = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), moduleArguments(sink)});
    if (!loaded)
        return peerFailure(loaded.error());
    return keepAwake(sink);
}

Expected<void, PeerError> PulseServer::keepAwake(const Sink &awake)
{
    const QString &sink = awake.name;
    // A null sink renders in blocks as long as the lowest latency anyone asks of it, two seconds
    // when nobody asks, and only looks at a new request after the block it sleeps through. A
    // reader asking for 10 ms, then a suspend and resume to restart its clock, keep it rendering
    // in small blocks, so recordings and players see audio at once, as on a sound card. The
    // reader takes the sink's own format, which the resume would otherwise switch to.
    const auto sources = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    if (!sources)
        return peerFailure(sources.error());
    // The list of readers used below names the source by its index, not by its name, so the index
    // is looked up first.
    QByteArray monitorIndex;
    for (const QByteArray &line : sources->split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 2 && fields[1] == (sink + QStringLiteral(".monitor")).toUtf8())
            monitorIndex = fields[0];
    }
    if (monitorIndex.isEmpty())
        return peerFailure(QStringLiteral("sink %1 has no monitor").arg(sink));

    auto keeper = std::make_unique<PeerProcess>(QStringLiteral("parec keeping %1 awake").arg(sink));
    PeerProcess::Options options;
    options.environment = environment();
    options.standardOutputFile = QProcess::nullDevice();
    // The latency is 10 ms in bytes: 48000 / 100 * 2 * 2 = 1920 for the default format, 441 * 1 *
    // 2 = 882 for 44100 Hz mono. The audio itself is thrown away; the open request is what counts.
    if (auto started = keeper->start(PeerTools::findProgram(QStringLiteral("parec")),
                                     {QStringLiteral("--device=%1.monitor").arg(sink), QStringLiteral("--raw"),
                                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(awake.sampleRate),
                                      QStringLiteral("--channels=%1").arg(awake.channels),
                                      QStringLiteral("--latency=%1").arg(awake.sampleRate / 100 * awake.channels * 2)},
                                     options);
        !started)
        return started;
    // The reader's request has to be in place before the sink is suspended and resumed, or the
    // restarted clock would not take it up. Starting the process is not proof of that, so this
    // waits until the server lists a reader on the monitor.
    const bool reading = PeerTools::waitFor([&] {
        const auto outputs = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        // A failed listing is tried again while the reader lives; a dead reader ends the wait and
        // is reported below.
        if (!outputs || !keeper->isRunning())
            return !keeper->isRunning();
        for (const QByteArray &line : outputs->split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 2 && fields[1] == monitorIndex)
                return true;
        }
        return false;
    }, startTimeoutMs);
    if (!reading || !keeper->isRunning())
        return peerFailure(QStringLiteral("cannot read the monitor of %1: %2").arg(sink, keeper->describe()));
    // "1" suspends and "0" resumes, so the order matters.
    for (const char *state : {"1", "0"})
        if (const auto toggled = pactl({QStringLiteral("suspend-sink"), sink, QString::fromLatin1(state)}); !toggled)
            return peerFailure(toggled.error());
    // Kept only on success; on the earlier returns the reader goes away with the local pointer. A
    // reader already stored under this name is replaced.
    m_keepers[sink] = std::move(keeper);
    return {};
}

Expected<void, PeerError> PulseServer::removeSink(const QString &name)
{
    const auto modules = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    if (!modules)
        return peerFailure(modules.error());
    // Compared with whole arguments, so removing "usb" does not match sink_name=usb_dac.
    const QByteArray wanted = "sink_name=" + name.toUtf8();
    for (const QByteArray &line : modules->split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // The columns are the index, the module name and its arguments. Other modules and the
        // empty last line are passed over.
        if (fields.size() < 3 || fields[1] != "module-null-sink")
            continue;
        const QList<QByteArray> moduleArguments = fields[2].split(' ');
        if (!moduleArguments.contains(wanted))
            continue;
        // The reader is ended before the sink whose monitor it reads disappears.
        m_keepers.erase(name);
        const auto unloaded = pactl({QStringLiteral("unload-module"), QString::fromLatin1(fields[0])});
        if (!unloaded)
            return peerFailure(unloaded.error());
        return {};
    }
    return peerFailure(QStringLiteral("no null sink named %1").arg(name));
}

Expected<void, PeerError> PulseServer::setDefaultSink(const QString &name)
{
    const auto set = pactl({QStringLiteral("set-default-sink"), name});
    if (!set)
        return peerFailure(set.error());
    return {};
}

Expected<std::unique_ptr<PulseRecorder>, PeerError> PulseServer::startRecording(const QString &sink, int sampleRate,
                                                                              int channels) const
{
    if (!m_daemon)
        return peerFailure(QStringLiteral("PulseAudio is not running"));
    return PulseRecorder::start(sink, sampleRate, channels, environment());
}

Expected<WavAudio, PeerError> PulseServer::record(const QString &sink, int milliseconds, const QString &wavPath) const
{
    auto recorder = startRecording(sink);
    if (!recorder)
        return peerFailure(recorder.error());
    // Audio arrives in real time, so the recording's own length is added to the allowance: 300 ms
    // may take up to 15300 ms.
    if (!(*recorder)->waitForMilliseconds(milliseconds, milliseconds + startTimeoutMs)) {
        // Stopping without a length accepts whatever came, so the message can tell how much that
        // was.
        const auto partial = (*recorder)->stop();
        return peerFailure(QStringLiteral("recording %1 did not reach %2 ms: %3")
                              .arg(sink)
                              .arg(milliseconds)
                              .arg(partial ? QStringLiteral("only %1 s came").arg(partial->seconds()) : partial.error().message));
    }
    // More than requested may have arrived by now; the length cuts it to the exact number of
    // frames.
    auto audio = (*recorder)->stop(milliseconds);
    if (!audio)
        return audio;
    // A file that cannot be written fails the whole call, even though the audio was recorded.
    if (!wavPath.isEmpty())
        if (auto written = audio->write(wavPath); !written)
            return peerFailure(written.error());
    return audio;
}

QString PulseServer::describe() const
{
    return m_daemon ? m_daemon->describe() : QStringLiteral("pulseaudio (not started)");
}
