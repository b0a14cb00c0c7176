/*
 * Puts a media player on the session bus: commands come in as D-Bus calls and state goes out as
 * properties. handleMessage claims a call and queues it to this object's thread, where a handler
 * for the call's interface sends the reply first and then runs the matching callback in commands.
 * In the other direction the setters store a new value and changed() announces it, while Get and
 * GetAll build their maps from the same stored fields. Nothing is announced until start has
 * registered the object, but values set earlier are kept and can be read afterwards.
 */
#include "Platform/MprisService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <utility>

#include <unistd.h>

namespace {

const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QString errorName(const char *name)
{
    return QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(name);
}

// Whether the message carries exactly these argument types.
bool hasSignature(const QDBusMessage &message, const char *signature)
{
    // The whole signature is compared, so "ssv" means exactly two strings and a variant, and ""
    // means no arguments. The handlers rely on this before they index the argument list.
    return message.signature() == QLatin1String(signature);
}

} // namespace

MprisService::MprisService(QDBusConnection bus, QString identity, QString desktopEntry, QObject *parent)
    : QDBusVirtualObject(parent), m_bus(std::move(bus)), m_identity(std::move(identity)), m_desktopEntry(std::move(desktopEntry))
{
}

MprisService::~MprisService()
{
    // m_busName is filled only by a successful start, so a name that was never owned is not
    // released. The name goes before the object, so clients don't find a name with nothing behind
    // it.
    if (!m_busName.isEmpty())
        m_bus.unregisterService(m_busName);
    if (m_registered)
        m_bus.unregisterObject(QLatin1String(objectPath));
}

bool MprisService::start(const QString &name)
{
    if (!m_bus.isConnected()) {
        if (onLog)
            onLog(QStringLiteral("Media controls: no session bus"));
        return false;
    }
    // The object is registered before the name is requested, so a client that reacts to the name
    // appearing already gets answers. The flag lets a repeated start skip this step, because a
    // second registration on the same path would be refused.
    if (!m_registered)
        m_registered = m_bus.registerVirtualObject(QLatin1String(objectPath), this, QDBusConnection::SingleNode);
    if (!m_registered) {
        if (onLog)
            onLog(QStringLiteral("Media controls: the object path is taken"));
        return false;
    }
    QDBusConnectionInterface *bus = m_bus.interface();
    const QString base = QStringLiteral("org.mpris.MediaPlayer2.") + name;
    // With the name "player" and process id 4242 this tries org.mpris.MediaPlayer2.player, then
    // org.mpris.MediaPlayer2.player.instance4242.
    for (const QString &candidate : {base, base + QStringLiteral(".instance") + QString::number(::getpid())}) {
        // DontQueueService makes a taken name fail at once instead of waiting for its owner to
        // leave, which is what lets the loop move on to the second candidate. Without a bus
        // interface the reply is built from an empty message and counts as invalid, so both rounds
        // fail.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus ? bus->registerService(candidate, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement)
                : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>(QDBusMessage());
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_busName = candidate;
            return true;
        }
    }
    if (onLog)
        onLog(QStringLiteral("Media controls: cannot own ") + base);
    // The object stays registered after this failure, so a later start only has to find a name.
    return false;
}

void MprisService::setStatus(Status status)
{
    if (m_status == status)
        return;
    // The field is stored before the signal is built, because statusText() reads it. Setting the
    // same status again returns above and sends nothing.
    m_status = status;
    changed(playerInterface, {{QStringLiteral("PlaybackStatus"), statusText()}});
}

void MprisService::setMetadata(const Metadata &metadata)
{
    if (m_metadata == metadata)
        return;
    m_metadata = metadata;
    // The full map is sent even if a single field differs, since Metadata is one property to MPRIS
    // clients.
    changed(playerInterface, {{QStringLiteral("Metadata"), metadataMap()}});
}

void MprisService::setVolume(double volume)
{
    // NaN has to be stopped here: clamp would let it through, and as NaN never equals itself, each
    // later call would look like a change.
    if (!std::isfinite(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    // The comparison uses the clamped value: 1.7 becomes 1.0, which against a stored 1.0 sends no
    // signal.
    if (m_volume == volume)
        return;
    m_volume = volume;
    changed(playerInterface, {{QStringLiteral("Volume"), m_volume}});
}

QString MprisService::statusText() const
{
    switch (m_status) {
    case Status::playing:
        return QStringLiteral("Playing");
    case Status::paused:
        return QStringLiteral("Paused");
    case Status::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::metadataMap() const
{
    QVariantMap map;
    // The id is wrapped as QDBusObjectPath below because MPRIS types it as an object path; a plain
    // QString would travel as a string. The entry is present even without a track, unlike the
    // fields after it, which are left out when empty.
    const QString trackId = m_metadata.trackId.isEmpty() ? QLatin1String(noTrack) : m_metadata.trackId;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    if (!m_metadata.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), m_metadata.title);
    if (!m_metadata.artists.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), m_metadata.artists);
    if (!m_metadata.album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), m_metadata.album);
    if (!m_metadata.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), m_metadata.artUrl);
    // Live streams have no length: mpris:length is left out.
    return map;
}

// These values have to agree with the handlers: CanQuit is false because Quit does nothing here,
// and the two empty lists match OpenUri's refusal.
QVariantMap MprisService::rootProperties() const
{
    return {
        {QStringLiteral("CanQuit"), false},
        {QStringLiteral("CanRaise"), true},
        {QStringLiteral("HasTrackList"), false},
        {QStringLiteral("Identity"), m_identity},
        {QStringLiteral("DesktopEntry"), m_desktopEntry},
        {QStringLiteral("SupportedUriSchemes"), QStringList()},
        {QStringLiteral("SupportedMimeTypes"), QStringList()},
    };
}

// The C++ type of each value decides its D-Bus type, so it must match the one introspect()
// declares. Position is a qlonglong to go out as "x"; a plain int would go out as "i". The Can…
// flags are constants and don't depend on which callbacks are set.
QVariantMap MprisService::playerProperties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), statusText()},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Metadata"), metadataMap()},
        {QStringLiteral("Volume"), m_volume},
        {QStringLiteral("Position"), qlonglong(0)},
        {QStringLiteral("MinimumRate"), 1.0},
        {QStringLiteral("MaximumRate"), 1.0},
        {QStringLiteral("CanGoNext"), true},
        {QStringLiteral("CanGoPrevious"), true},
        {QStringLiteral("CanPlay"), true},
        {QStringLiteral("CanPause"), true},
        {QStringLiteral("CanSeek"), false},
        {QStringLiteral("CanControl"), true},
    };
}

void MprisService::changed(const QString &interface, const QVariantMap &properties)
{
    if (!m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(objectPath), propertiesInterface, QStringLiteral("PropertiesChanged"));
    // The three arguments are the interface, the changed values and the names of invalidated
    // properties. The last list is empty because the new values are sent along, so clients need
    // not ask for them.
    signal << interface << properties << QStringList();
    m_bus.send(signal);
}

void MprisService::run(const std::function<void()> &command)
{
    // Calling an empty std::function would throw, so a command the owner left unset does nothing,
    // although the client has had a normal reply.
    if (command)
        command();
}

// This text is written by hand and must be kept in step with the property maps and the handlers: a
// property added only to a map is answered by Get but stays invisible to clients that introspect.
// The path is not needed, as the object is registered for a single node.
QString MprisService::introspect(const QString &path) const
{
    Q_UNUSED(path)
    return QStringLiteral(R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition"><arg name="TrackId" type="o" direction="in"/><arg name="Position" type="x" direction="in"/></method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)");
}

bool MprisService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Left to QtDBus, which answers with introspect()'s interfaces and its own.
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
        return false;
    // QtDBus may call this from its own thread: the answer and the command are made on this
    // object's thread, after the call has returned.
    message.setDelayedReply(true);
    // The message and the connection are captured by value, since the references may be gone when
    // the queued call runs. If this object is destroyed first, Qt drops the call.
    QMetaObject::invokeMethod(
        this,
        [this, message, connection] {
            bool handled = false;
            if (message.interface() == propertiesInterface)
                handled = handleProperties(message, connection);
            else if (message.interface() == rootInterface)
                handled = handleRoot(message, connection);
            else if (message.interface() == playerInterface)
                handled = handlePlayer(message, connection);
            // A handler that returns true has sent its one reply; false means it sent nothing.
            // Keep to this in new branches, or a client gets two answers or waits until its call
            // times out.
            if (!handled)
                connection.send(message.createErrorReply(errorName("UnknownMethod"),
                                                         QStringLiteral("No such method: ") + message.interface() + u'.' + message.member()));
        },
        Qt::QueuedConnection);
    // True claims the message before it has been looked at in detail, so the queued code has to
    // answer whatever it turns out to be.
    return true;
}

bool MprisService::handleProperties(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    // Builds a fresh map on each request, so the answer shows the state at that moment. No value
    // means an interface this object does not have.
    auto propertiesOf = [this](const QString &interface) -> std::optional<QVariantMap> {
        if (interface == rootInterface)
            return rootProperties();
        if (interface == playerInterface)
            return playerProperties();
        return std::nullopt;
    };
    if (member == QLatin1String("GetAll") && hasSignature(message, "s")) {
        const std::optional<QVariantMap> all = propertiesOf(arguments.at(0).toString());
        // The map is wrapped in one QVariant so that it goes out as a single a{sv} argument.
        connection.send(all ? message.createReply(QVariant(*all))
                            : message.createErrorReply(errorName("UnknownInterface"), arguments.at(0).toString()));
        return true;
    }
    if (member == QLatin1String("Get") && hasSignature(message, "ss")) {
        const std::optional<QVariantMap> all = propertiesOf(arguments.at(0).toString());
        const QString name = arguments.at(1).toString();
        // Get does not tell an unknown interface from an unknown name: both give UnknownProperty.
        // A found value is wrapped in QDBusVariant, because the reply of Get is declared as a
        // variant.
        if (!all || !all->contains(name))
            connection.send(message.createErrorReply(errorName("UnknownProperty"), name));
        else
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all->value(name)))));
        return true;
    }
    if (member == QLatin1String("Set") && hasSignature(message, "ssv")) {
        const QString interface = arguments.at(0).toString();
        const QString name = arguments.at(1).toString();
        const QVariant value = qvariant_cast<QDBusVariant>(arguments.at(2)).variant();
        const std::optional<QVariantMap> all = propertiesOf(interface);
        // Existence is checked before writability: a misspelt name gives UnknownProperty, while a
        // known one that cannot be written, such as Identity, reaches PropertyReadOnly below.
        if (!all || !all->contains(name)) {
            connection.send(message.createErrorReply(errorName("UnknownProperty"), name));
        } else if (interface == playerInterface && name == QLatin1String("Volume")) {
            const bool isNumber = value.typeId() == QMetaType::Double;
            const double volume = value.toDouble();
            if (!isNumber || !std::isfinite(volume)) {
                connection.send(message.createErrorReply(errorName("InvalidArgs"), QStringLiteral("Volume takes a number")));
            } else {
                // m_volume is left alone, so Get gives the old volume until the owner answers the
                // command by calling setVolume(). A request for 1.4 reaches the owner as 1.0, one
                // for -0.2 as 0.0.
                connection.send(message.createReply());
                if (commands.setVolume)
                    commands.setVolume(std::clamp(volume, 0.0, 1.0));
            }
        } else if (interface == playerInterface && name == QLatin1String("Rate")) {
            // A live stream plays at one rate (MinimumRate and MaximumRate are 1): another rate is
            // ignored, and 0, which MPRIS says acts as Pause, pauses.
            const bool isNumber = value.typeId() == QMetaType::Double && std::isfinite(value.toDouble());
            if (!isNumber) {
                connection.send(message.createErrorReply(errorName("InvalidArgs"), QStringLiteral("Rate takes a number")));
            } else {
                connection.send(message.createReply());
                if (value.toDouble() == 0.0)
                    run(commands.pause);
            }
        } else {
            connection.send(message.createErrorReply(errorName("PropertyReadOnly"), name));
        }
        return true;
    }
    // Reached only when the member is known but its signature did not match above, such as Get
    // with one string.
    if (member == QLatin1String("Get") || member == QLatin1String("GetAll") || member == QLatin1String("Set")) {
        connection.send(message.createErrorReply(errorName("InvalidArgs"), QStringLiteral("Wrong arguments")));
        return true;
    }
    return false;
}

bool MprisService::handleRoot(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    // Neither method takes arguments, so a call that carries some is reported as an unknown
    // method.
    if (!hasSignature(message, ""))
        return false;
    if (member == QLatin1String("Raise")) {
        connection.send(message.createReply());
        run(commands.raise);
        return true;
    }
    if (member == QLatin1String("Quit")) {
        // CanQuit is false: the program ends from its own menu.
        connection.send(message.createReply());
        return true;
    }
    return false;
}

bool MprisService::handlePlayer(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    if (hasSignature(message, "")) {
        // A pointer keeps two cases apart: null means the member is no command, while a pointer to
        // an empty function is a known command that the owner left unset and that still gets a
        // normal reply.
        const std::function<void()> *command = nullptr;
        if (member == QLatin1String("Play"))
            command = &commands.play;
        else if (member == QLatin1String("Pause"))
            command = &commands.pause;
        else if (member == QLatin1String("PlayPause"))
            command = &commands.playPause;
        else if (member == QLatin1String("Stop"))
            command = &commands.stop;
        else if (member == QLatin1String("Next"))
            command = &commands.next;
        else if (member == QLatin1String("Previous"))
            command = &commands.previous;
        if (!command)
            return false;
        connection.send(message.createReply());
        run(*command);
        return true;
    }
    if (member == QLatin1String("Seek") && hasSignature(message, "x")) {
        // CanSeek is false: a live stream has no position to move to.
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String("SetPosition") && hasSignature(message, "ox")) {
        // Ignored for any track id, the current one included: nothing to seek in.
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String("OpenUri") && hasSignature(message, "s")) {
        connection.send(message.createErrorReply(errorName("NotSupported"), QStringLiteral("No address scheme is supported")));
        return true;
    }
    // Catches calls whose arguments are present but of the wrong types, such as Seek with a
    // string.
    if (member == QLatin1String("Seek") || member == QLatin1String("SetPosition") || member == QLatin1String("OpenUri")) {
        connection.send(message.createErrorReply(errorName("InvalidArgs"), QStringLiteral("Wrong arguments")));
        return true;
    }
    return false;
}
