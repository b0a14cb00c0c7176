#include "Support/IcecastServer.h"

#include "Support/PeerTools.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <unistd.h>

namespace {

// The strings point at literals, so a recipe can be returned and copied freely without owning
// anything.
struct CodecRecipe {
    const char *encoder;
    const char *container;
    const char *contentType;
};

// Vorbis, Opus and FLAC share the Ogg container and its content type, so the content type alone
// does not tell those three apart.
CodecRecipe recipe(IcecastServer::Codec codec)
{
    switch (codec) {
    case IcecastServer::Codec::mp3:
        return {"libmp3lame", "mp3", "audio/mpeg"};
    case IcecastServer::Codec::aac:
        return {"aac", "adts", "audio/aac"};
    case IcecastServer::Codec::vorbis:
        return {"libvorbis", "ogg", "audio/ogg"};
    case IcecastServer::Codec::opus:
        return {"libopus", "ogg", "audio/ogg"};
    case IcecastServer::Codec::flac:
        return {"flac", "ogg", "audio/ogg"};
    }
    // Reached only by a value outside the enumeration; it is treated as MP3.
    return {"libmp3lame", "mp3", "audio/mpeg"};
}

// Upper bound on the ports start() tries before it reports the last failure.
constexpr int attempts = 5;
// Least age, counted from just before the process is started, that a server must reach before
// launch() accepts it.
constexpr int settleMs = 200;

} // namespace

IcecastServer::IcecastServer() : IcecastServer(Options{}) {}

IcecastServer::IcecastServer(const Options &options)
    : m_options(options), m_folder(QDir::tempPath() + QStringLiteral("/velumora-icecast-XXXXXX"))
{
}

// Sources go first and the server last, so no ffmpeg is left sending to a server that has gone.
IcecastServer::~IcecastServer()
{
    // Nothing of theirs needs to survive, and Icecast takes seconds to end politely.
    for (auto &[mount, source] : m_sources)
        source->kill();
    m_sources.clear();
    if (m_server)
        m_server->kill();
}

QStringList IcecastServer::programs()
{
    return {QStringLiteral("icecast2"), QStringLiteral("ffmpeg")};
}

// Gives the same string that spawnSource() passes to ffmpeg, so a test can compare it with what a
// listener receives.
QString IcecastServer::contentType(Codec codec)
{
    return QString::fromLatin1(recipe(codec).contentType);
}

// Each arg() fills the lowest numbered placeholder left, so the calls must follow the numbering;
// %8 occurs twice and one call fills both. The result depends on the current m_port and passwords,
// so it has to be built again after a new port is chosen. The relay password is made afresh on
// every call and kept nowhere, as nothing here uses it.
QByteArray IcecastServer::config() const
{
    const QString folder = m_folder.path();
    return QStringLiteral(R"(<icecast>
  <location>loopback</location>
  <admin>nobody@localhost</admin>
  <hostname>127.0.0.1</hostname>
  <limits>
    <clients>200</clients>
    <sources>64</sources>
    <queue-size>524288</queue-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>%1</source-timeout>
    <burst-on-connect>1</burst-on-connect>
    <burst-size>%2</burst-size>
  </limits>
  <authentication>
    <source-password>%3</source-password>
    <relay-password>%4</relay-password>
    <admin-user>admin</admin-user>
    <admin-password>%5</admin-password>
  </authentication>
  <listen-socket>
    <port>%6</port>
    <bind-address>127.0.0.1</bind-address>
  </listen-socket>
  <mount type="default">
    <charset>UTF-8</charset>
    <mp3-metadata-interval>%7</mp3-metadata-interval>
  </mount>
  <fileserve>1</fileserve>
  <paths>
    <basedir>%8</basedir>
    <logdir>%8</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging>
    <accesslog>-</accesslog>
    <errorlog>-</errorlog>
    <loglevel>3</loglevel>
  </logging>
  <security>
    <chroot>0</chroot>
  </security>
</icecast>
)")
        .arg(m_options.sourceTimeoutSeconds)
        .arg(m_options.burstSize)
        .arg(m_sourcePassword, PeerTools::randomToken(), m_adminPassword)
        .arg(m_port)
        .arg(m_options.metadataInterval)
        .arg(folder)
        .toUtf8();
}

Expected<void, PeerError> IcecastServer::start()
{
    if (m_server)
        return peerFailure(QStringLiteral("Icecast was already started"));
    if (PeerTools::findProgram(QStringLiteral("icecast2")).isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("icecast2")}));
    if (!m_folder.isValid())
        return peerFailure(QStringLiteral("cannot create a folder for Icecast: %1").arg(m_folder.errorString()));

    // Icecast refuses to run as root; it runs as nobody, who must be able to read its folder.
    if (PeerProcess::runningAsRoot()
        && ::chown(QFile::encodeName(m_folder.path()).constData(), PeerProcess::nobodyUserId(), PeerProcess::nobodyGroupId()) != 0)
        return peerFailure(QStringLiteral("cannot hand %1 to nobody").arg(m_folder.path()));

    // Both passwords are made once, ahead of the loop, so every attempt and any later recover()
    // share them.
    m_sourcePassword = PeerTools::randomToken();
    m_adminPassword = PeerTools::randomToken();
    PeerError lastFailure;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        m_port = PeerTools::freeTcpPort();
        if (m_port == 0)
            return peerFailure(QStringLiteral("no free port on 127.0.0.1"));
        // launch() reads m_port both for the configuration and for its probes, so the port must be
        // set before this call.
        const auto launched = launch();
        if (launched)
            return {};
        lastFailure = launched.error();
        // Most likely the port was taken between choosing and binding it: try another one.
    }
    return peerFailure(lastFailure);
}

// Starts one server on the current m_port and returns success only once it has answered an admin
// request and outlived the settling time. It leaves the port and passwords alone, which is what
// lets recover() reuse it for an identical server.
Expected<void, PeerError> IcecastServer::launch()
{
    const QString configPath = m_folder.filePath(QStringLiteral("icecast.xml"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config()) < 0)
        return peerFailure(QStringLiteral("cannot write %1").arg(configPath));
    // Closing flushes the text to disk before the server process reads it.
    file.close();
    // The file holds the passwords, so only its owner may read it. That is why, when running as
    // root, it must then be handed to nobody, or the server could not open it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (PeerProcess::runningAsRoot()
        && ::chown(QFile::encodeName(configPath).constData(), PeerProcess::nobodyUserId(), PeerProcess::nobodyGroupId()) != 0)
        return peerFailure(QStringLiteral("cannot hand %1 to nobody").arg(configPath));

    m_server = std::make_unique<PeerProcess>(QStringLiteral("icecast2 on port %1").arg(m_port));
    // Started before the process, so time spent waiting for the first answer counts towards
    // settleMs.
    QElapsedTimer sinceStart;
    sinceStart.start();
    PeerProcess::Options options;
    options.dropRootToNobody = true;
    options.workingDirectory = m_folder.path();
    if (auto started = m_server->start(PeerTools::findProgram(QStringLiteral("icecast2")), {QStringLiteral("-c"), configPath},
                                       options);
        !started)
        return started;

    // Answering our own admin password tells our server from someone else's on the port.
    const bool ready = PeerTools::waitFor([&] {
        // A dead process also ends the wait, so a crash does not cost the whole start timeout; the
        // isRunning() checks below tell this case from a real answer.
        if (!m_server->isRunning())
            return true;
        // A cheap test first: no admin request is made until something accepts connections on the
        // port.
        if (!PeerTools::acceptsConnections(m_port))
            return false;
        const auto reply = PeerTools::httpGet(m_port, "/admin/listmounts", adminUser(), m_adminPassword, 2000);
        return reply && reply->status == 200;
    }, m_options.startTimeoutMs);
    // Icecast 2.4.4 now and then crashes (SIGSEGV) some 30 ms after it starts, often after it has
    // answered: one that lives through its first moments is taken, one that does not is replaced.
    if (ready && m_server->isRunning())
        PeerTools::waitFor([&] { return !m_server->isRunning(); }, int(qMax<qint64>(0, settleMs - sinceStart.elapsed())));
    // Checked again because the settling wait ends early if the server dies. If the answer came
    // after 60 ms, that wait lasts up to 140 ms more; after 200 ms or later it has nothing left to
    // wait for.
    if (ready && m_server->isRunning())
        return {};
    // The description must be taken before the reset, which destroys the process it comes from.
    const PeerError failure{QStringLiteral("Icecast did not start: %1").arg(m_server->describe())};
    m_server.reset();
    return peerFailure(failure);
}

// Replaces a server that ended with a non-zero exit code and returns true only if the server and
// all recorded sources were started again. A running server, or one that exited with 0, is left as
// it is. When launch() fails, m_server can be null afterwards, so callers must not use it after a
// false result.
bool IcecastServer::recover()
{
    // Should Icecast still crash early (see launch), nobody can have listened yet: a new one on the
    // same port, with the sources that were running, is the same server.
    if (!m_server || m_server->isRunning() || m_server->exitCode() == 0)
        return false;
    qWarning("icecast2 on port %u crashed; starting it again", unsigned(m_port));
    // Saved before the reset so that describe() can still report the crash once a new server has
    // taken over.
    m_crashLog += m_server->describe() + u'\n';
    m_server.reset();
    if (!launch())
        return false;
    // Walks the definitions rather than the processes, so a source that endSource() removed stays
    // off the air. An ffmpeg still running was connected to the old server and is killed before
    // its replacement starts.
    for (auto &[mount, definition] : m_definitions) {
        const auto found = m_sources.find(mount);
        if (found != m_sources.end() && found->second->isRunning())
            found->second->kill();
        if (!spawnSource(mount, definition))
            return false;
    }
    return true;
}

// Gives each mount a single spelling, used as the key in both maps and compared with Icecast's
// listing: "live" and "/live" both become "/live", and an empty name becomes "/".
QString IcecastServer::normalized(const QString &mount)
{
    return mount.startsWith(u'/') ? mount : u'/' + mount;
}

// Meaningful only after start() has chosen the port; recover() keeps that port, so URLs handed out
// earlier still fit.
QUrl IcecastServer::url(const QString &mount) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(normalized(mount)));
}

Expected<void, PeerError> IcecastServer::startSource(const QString &mount)
{
    return startSource(mount, Source{});
}

Expected<void, PeerError> IcecastServer::startSource(const QString &mountName, const Source &source)
{
    if (!m_server)
        return peerFailure(QStringLiteral("Icecast is not running"));
    const QString mount = normalized(mountName);
    // Only a running source blocks the mount. One that has ended stays in the map and is replaced
    // by spawnSource().
    if (m_sources.count(mount) && m_sources[mount]->isRunning())
        return peerFailure(QStringLiteral("%1 already has a source").arg(mount));
    if (PeerTools::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("ffmpeg")}));
    if (!m_server->isRunning() && !recover())
        return peerFailure(QStringLiteral("Icecast is gone: %1").arg(describe()));

    // Recorded before the source is spawned, so that if the server crashes during the wait below,
    // recover() brings this mount back too.
    m_definitions.insert_or_assign(mount, source);
    if (auto spawned = spawnSource(mount, source); !spawned)
        return spawned;
    // Allows one crash along the way: if the server dies during the first wait, recover() restarts
    // it with this source and the second wait checks the new pair.
    for (int tries = 0; tries < 2; ++tries) {
        const bool listed = PeerTools::waitFor([&] {
            // Looks the process up on every poll, since recover() puts a new one under the same
            // mount. The death of either process ends the wait at once.
            if (!m_sources[mount]->isRunning() || !m_server->isRunning())
                return true;
            const auto listedMounts = mounts();
            return listedMounts && listedMounts->contains(mount);
        }, m_options.startTimeoutMs);
        if (listed && m_sources[mount]->isRunning() && m_server->isRunning())
            return {};
        // With the server still running, the source itself failed or the wait ran out, and
        // restarting the server would not help.
        if (m_server->isRunning() || !recover())
            break;
    }
    return peerFailure(QStringLiteral("the source for %1 did not come up: %2").arg(mount, describe()));
}

// Builds the ffmpeg command line and starts it, without waiting for Icecast to accept the stream;
// startSource() does that. ffmpeg applies options to the next input or output named, so those for
// the input must stay before -i and the rest before the final URL.
Expected<void, PeerError> IcecastServer::spawnSource(const QString &mount, const Source &source)
{
    const CodecRecipe codec = recipe(source.codec);
    // libopus does not accept rates such as 44100 Hz, so Opus uses 48000 whatever was asked for.
    // The test tone and the -ar option below both take this value.
    const int sampleRate = source.codec == Codec::opus ? 48000 : source.sampleRate;
    // -re reads the input at its natural speed; without it ffmpeg would push audio as fast as it
    // can encode, not like a live station.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                          QStringLiteral("warning"), QStringLiteral("-re")};
    // Without a file the source is an endless sine tone; a file is looped without end, so neither
    // kind finishes by itself.
    if (source.file.isEmpty())
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=%1:sample_rate=%2").arg(source.frequency).arg(sampleRate);
    else
        arguments << QStringLiteral("-stream_loop") << QStringLiteral("-1") << QStringLiteral("-i") << source.file;
    arguments << QStringLiteral("-vn") << QStringLiteral("-ac") << QString::number(source.channels)
              << QStringLiteral("-ar") << QString::number(sampleRate) << QStringLiteral("-c:a")
              << QString::fromLatin1(codec.encoder);
    // FLAC is lossless, so a target bitrate has no meaning for it.
    if (source.codec != Codec::flac)
        arguments << QStringLiteral("-b:a") << QStringLiteral("%1k").arg(source.bitrateKbps);
    // Shifts the output timestamps: with 3600, an Ogg stream begins as if it had already been
    // running for an hour.
    if (source.onAirSeconds > 0)
        arguments << QStringLiteral("-output_ts_offset") << QString::number(source.onAirSeconds);
    arguments << QStringLiteral("-content_type") << QString::fromLatin1(codec.contentType) << QStringLiteral("-ice_public")
              << QStringLiteral("0");
    // Holds pointers to the caller's strings, valid because they are used only within this call.
    // Empty values are left out, so the option is not sent at all.
    const std::pair<const char *, const QString *> announced[] = {
        {"-ice_name", &source.name}, {"-ice_genre", &source.genre}, {"-ice_description", &source.description},
        {"-ice_url", &source.url}};
    for (const auto &[option, value] : announced)
        if (!value->isEmpty())
            arguments << QString::fromLatin1(option) << *value;
    // Short Ogg pages, as streaming encoders write them (ffmpeg's default is a second).
    if (QByteArray(codec.container) == "ogg")
        arguments << QStringLiteral("-page_duration") << QStringLiteral("100000");
    arguments << QStringLiteral("-f") << QString::fromLatin1(codec.container)
              << QStringLiteral("icecast://source:%1@127.0.0.1:%2%3").arg(m_sourcePassword).arg(m_port).arg(mount);

    auto process = std::make_unique<PeerProcess>(QStringLiteral("ffmpeg source for %1").arg(mount));
    // The process enters m_sources only after it has started, so a failed start leaves the map as
    // it was.
    if (auto started = process->start(PeerTools::findProgram(QStringLiteral("ffmpeg")), arguments); !started)
        return started;
    m_sources[mount] = std::move(process);
    return {};
}

// Returns only when Icecast has dropped the mount, so a test may reuse it straight away. The ended
// process stays in m_sources, where describe() can still report it.
Expected<void, PeerError> IcecastServer::endSource(const QString &mountName, bool kill)
{
    const QString mount = normalized(mountName);
    const auto found = m_sources.find(mount);
    if (found == m_sources.end())
        return peerFailure(QStringLiteral("%1 has no source").arg(mount));
    // Forgotten before the process ends, so a later recover() does not bring this source back.
    m_definitions.erase(mount);
    if (kill)
        found->second->kill();
    else
        found->second->stop(5000);
    if (!waitForMount(mount, false, m_options.startTimeoutMs))
        return peerFailure(QStringLiteral("Icecast still lists %1 after its source ended: %2").arg(mount, describe()));
    return {};
}

Expected<void, PeerError> IcecastServer::stopSource(const QString &mount)
{
    return endSource(mount, false);
}

Expected<void, PeerError> IcecastServer::killSource(const QString &mount)
{
    return endSource(mount, true);
}

// A mount without a source is ignored here and in resumeSource(), whereas endSource() reports it
// as an error.
void IcecastServer::pauseSource(const QString &mount)
{
    if (const auto found = m_sources.find(normalized(mount)); found != m_sources.end())
        found->second->pause();
}

void IcecastServer::resumeSource(const QString &mount)
{
    if (const auto found = m_sources.find(normalized(mount)); found != m_sources.end())
        found->second->resume();
}

Expected<void, PeerError> IcecastServer::setTitle(const QString &mount, const QString &title)
{
    return sendTitle(mount, title.toUtf8().toPercentEncoding(), true);
}

// Sends the bytes as they are and names no charset, so a test can send titles that are not valid
// UTF-8.
Expected<void, PeerError> IcecastServer::setTitleBytes(const QString &mount, const QByteArray &title)
{
    return sendTitle(mount, title.toPercentEncoding(), false);
}

// Expects a title that is already percent-encoded, or an "&" in it would start a new query
// parameter: "A & B" must arrive as "A%20%26%20B". The mount is encoded here, "/live" becoming
// "%2Flive".
Expected<void, PeerError> IcecastServer::sendTitle(const QString &mount, const QByteArray &encodedTitle, bool utf8)
{
    if (!m_server)
        return peerFailure(QStringLiteral("Icecast is not running"));
    // Icecast converts from the given charset to the mount's (UTF-8 here); without one it passes
    // the bytes on untouched.
    QByteArray target = "/admin/metadata?mount=" + normalized(mount).toUtf8().toPercentEncoding()
                        + "&mode=updinfo&song=" + encodedTitle;
    if (utf8)
        target += "&charset=UTF-8";
    const auto reply = PeerTools::httpGet(m_port, target, adminUser(), m_adminPassword);
    if (!reply)
        return peerFailure(reply.error());
    // Icecast answers 200 with <return>1</return> even when the mount refuses the update.
    if (reply->status != 200 || !reply->body.contains("Metadata update successful"))
        return peerFailure(QStringLiteral("Icecast did not take the title for %1 (status %2): %3")
                              .arg(normalized(mount))
                              .arg(reply->status)
                              .arg(QString::fromUtf8(reply->body.left(500))));
    return {};
}

// An empty list means the server answered and has no sources; a failed request or another status
// is an error, so callers can tell the two apart.
Expected<QStringList, PeerError> IcecastServer::mounts() const
{
    const auto reply = PeerTools::httpGet(m_port, "/admin/listmounts", adminUser(), m_adminPassword, 2000);
    if (!reply)
        return peerFailure(reply.error());
    if (reply->status != 200)
        return peerFailure(QStringLiteral("listmounts answered %1").arg(reply->status));
    static const QRegularExpression mountAttribute(QStringLiteral(R"re(<source mount="([^"]+)")re"));
    QStringList names;
    for (const auto &match : mountAttribute.globalMatch(QString::fromUtf8(reply->body)))
        names << match.captured(1);
    return names;
}

// A failed listing counts as "not yet" for both values of present, so an unreachable server is not
// mistaken for a mount that has gone.
bool IcecastServer::waitForMount(const QString &mountName, bool present, int timeoutMs)
{
    const QString mount = normalized(mountName);
    return PeerTools::waitFor([&] {
        const auto listed = mounts();
        return listed && listed->contains(mount) == present;
    }, timeoutMs);
}

// Works in any state, even before start() or after a failed recover(), when m_server is null.
// Earlier crashes come first, each ending in a newline, then the current server, then one entry
// per source, ended ones included.
QString IcecastServer::describe() const
{
    QString text = m_crashLog + (m_server ? m_server->describe() : QStringLiteral("icecast2 (not running)"));
    for (const auto &[mount, source] : m_sources)
        text += QStringLiteral("\n") + source->describe();
    return text;
}
