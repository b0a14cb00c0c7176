/*
 * Starts at-spi-bus-launcher on the session bus named in the environment, switches accessibility
 * on over D-Bus, asks the launcher for the address of its separate accessibility bus and opens a
 * second connection to that. The readers find this second connection again through m_busName and
 * put each question as a blocking call, so start() has to succeed before they give anything
 * useful. Lists of children arrive as pairs of service and path, read() turns each pair into a
 * Node, and tree() repeats this downwards. A call that fails or times out gives an empty or false
 * result, not an error.
 */
#include "Support/AccessibilityBus.h"

#include "Support/PeerTools.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

namespace {

const QString launcherProgram = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString registryProgram = QStringLiteral("/usr/libexec/at-spi2-registryd");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// Limit for one blocking call, not for a whole operation: read() makes two calls, so a program
// that hangs can hold it for up to six seconds.
constexpr int callTimeoutMs = 3000;

// Only builds the message; the caller sends it. Argument types decide the D-Bus signature, so they
// must match what the method expects: act() passes an int, extents() an unsigned value.
QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                  const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

AccessibilityBus::~AccessibilityBus()
{
    // start() sets each name just before it connects, so an empty name means there is nothing to
    // disconnect. The launcher is stopped last, after both connections have been given up.
    if (!m_busName.isEmpty())
        QDBusConnection::disconnectFromBus(m_busName);
    if (!m_sessionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_sessionName);
    if (m_launcher)
        m_launcher->stop();
}

// The registry is listed although start() never launches it itself: without it the launcher steps
// could succeed and only the last wait would fail.
QStringList AccessibilityBus::programs()
{
    return {launcherProgram, registryProgram};
}

// The first two variables can override what Qt learns from the bus, and the third would lead a
// program straight to some other accessibility bus. They are removed, not set to 0, so that the
// session bus alone answers.
void AccessibilityBus::leaveToTheBus(QProcessEnvironment &environment)
{
    environment.remove(QStringLiteral("QT_ACCESSIBILITY"));
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
}

Expected<void, PeerError> AccessibilityBus::start()
{
    // m_launcher is set before the launch is tried, so a start that failed after that point also
    // counts as started; trying again takes a new object.
    if (m_launcher)
        return peerFailure(QStringLiteral("the accessibility bus was already started"));
    const QString missing = PeerTools::missingProgramMessage(programs());
    if (!missing.isEmpty())
        return peerFailure(missing);
    // DBusSession::start() exports this variable, which is why the session bus has to come first.
    // Unset and empty are treated alike.
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (session.isEmpty())
        return peerFailure(QStringLiteral("no session bus to put the accessibility bus on"));

    m_launcher = std::make_unique<PeerProcess>(QStringLiteral("at-spi-bus-launcher"));
    PeerProcess::Options options;
    // The launcher keeps the switches in GSettings; without the user's dconf service they would
    // not stick.
    options.environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // The switch has the launcher bring up the accessibility bus at once instead of on the first
    // request for its address.
    if (auto started = m_launcher->start(launcherProgram, {QStringLiteral("--launch-immediately")}, options); !started)
        return started;

    // Qt keeps connections by name for the whole process and hands back the existing one when a
    // name is used again. The fresh suffix keeps a second AccessibilityBus from getting a
    // connection to an earlier bus.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128);
    m_sessionName = QStringLiteral("a11y-session-") + suffix;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(session), m_sessionName);
    if (!bus.isConnected())
        return peerFailure(QStringLiteral("cannot reach the session bus: %1").arg(bus.lastError().message()));
    // A running launcher has not necessarily taken its name yet, and calls sent before that could
    // fail, so the name is polled for up to ten seconds.
    const bool registered = PeerTools::waitFor([&] { return bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value(); }, 10000);
    if (!registered)
        return peerFailure(QStringLiteral("the bus launcher did not take org.a11y.Bus\n%1").arg(m_launcher->describe()));

    // What a screen reader does when it starts: accessibility on, and a screen reader there (the
    // state toolkits such as Qt's wait for before they publish anything).
    for (const char *property : {"IsEnabled", "ScreenReaderEnabled"}) {
        // Properties.Set takes the value as a variant. Without the QDBusVariant wrapper a plain
        // boolean would be sent and the signature would not match.
        const QDBusMessage enable = bus.call(call(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Set"),
                                                  {QStringLiteral("org.a11y.Status"), QString::fromLatin1(property), QVariant::fromValue(QDBusVariant(true))}),
                                             QDBus::Block, callTimeoutMs);
        // Qt reports a timeout as an error message too, so this also covers a launcher that never
        // answers.
        if (enable.type() == QDBusMessage::ErrorMessage)
            return peerFailure(QStringLiteral("cannot set %1: %2").arg(QString::fromLatin1(property), enable.errorMessage()));
    }

    const QDBusReply<QString> address =
        bus.call(call(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")), QDBus::Block,
                 callTimeoutMs);
    if (!address.isValid() || address.value().isEmpty())
        return peerFailure(QStringLiteral("the launcher gives no accessibility bus: %1\n%2").arg(address.error().message(), m_launcher->describe()));
    m_address = address.value();
    m_busName = QStringLiteral("a11y-") + suffix;
    QDBusConnection a11y = QDBusConnection::connectToBus(m_address, m_busName);
    if (!a11y.isConnected())
        return peerFailure(QStringLiteral("cannot reach the accessibility bus at %1: %2").arg(m_address, a11y.lastError().message()));
    // The registry is started on demand; its desktop is the root of every tree.
    const bool registry = PeerTools::waitFor(
        [&] {
            // Only the kind of reply counts, not the role in it. An error means the registry is
            // not up yet, and the call is made again until the ten seconds are over.
            const QDBusMessage reply = a11y.call(call(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
                                                      accessibleInterface, QStringLiteral("GetRoleName")),
                                                 QDBus::Block, callTimeoutMs);
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        10000);
    if (!registry)
        return peerFailure(QStringLiteral("the accessibility registry does not answer\n%1").arg(m_launcher->describe()));
    return {};
}

// Returns a node in every case: a call that fails just leaves its field empty, so an empty name
// and role may mean that the object does not exist. The name is a property and the role a method,
// hence the two different calls.
AccessibilityBus::Node AccessibilityBus::read(const QString &service, const QString &path, int depth) const
{
    QDBusConnection a11y(m_busName);
    Node node{service, path, {}, {}, depth};
    const QDBusMessage name = a11y.call(call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                             {accessibleInterface, QStringLiteral("Name")}),
                                        QDBus::Block, callTimeoutMs);
    // Properties.Get answers with a variant, so the string has to be unwrapped once before it is
    // read.
    if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
        node.name = name.arguments().at(0).value<QDBusVariant>().variant().toString();
    const QDBusReply<QString> role = a11y.call(call(service, path, accessibleInterface, QStringLiteral("GetRoleName")), QDBus::Block, callTimeoutMs);
    if (role.isValid())
        node.role = role.value();
    return node;
}

// Costs one call for the list and two more for each child, so ten children take 21 blocking calls.
QList<AccessibilityBus::Node> AccessibilityBus::children(const Node &node) const
{
    QDBusConnection a11y(m_busName);
    const QDBusMessage reply = a11y.call(call(node.service, node.path, accessibleInterface, QStringLiteral("GetChildren")), QDBus::Block, callTimeoutMs);
    QList<Node> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    // a(so): each child's bus name and object path.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    // The argument is const so that the reading overloads of beginArray() and beginStructure() are
    // chosen; the non-const ones are for writing. Each begin needs its matching end, or the next
    // element is read from the wrong place.
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        found.append(read(service, path.path(), node.depth + 1));
    }
    list.endArray();
    return found;
}

QDBusConnection AccessibilityBus::connection() const
{
    return QDBusConnection(m_busName);
}

// The registry's root is read at depth -1, so the applications come out at depth 0 and their own
// children at 1.
QList<AccessibilityBus::Node> AccessibilityBus::applications() const
{
    if (m_busName.isEmpty())
        return {};
    return children(read(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"), -1));
}

// The list is both result and work queue. For A with children B and C it starts as A, B, C; if B
// has a child D, the next step gives A, B, D, C. Once `limit` is reached, nodes already placed
// stay but are not asked for their children. No visited nodes are remembered, so the limit is also
// what ends a tree that refers back to itself.
QList<AccessibilityBus::Node> AccessibilityBus::tree(const Node &root, int limit) const
{
    QList<Node> nodes{root};
    for (qsizetype next = 0; next < nodes.size() && nodes.size() < limit; ++next) {
        const QList<Node> below = children(nodes.at(next));
        // Depth first: the children right after their parent.
        for (qsizetype k = 0; k < below.size() && nodes.size() < limit; ++k)
            nodes.insert(next + 1 + k, below.at(k));
    }
    return nodes;
}

// The order matters: a name's position in this list is the index that act() sends.
QStringList AccessibilityBus::actions(const Node &node) const
{
    QDBusConnection a11y(m_busName);
    const QDBusMessage reply =
        a11y.call(call(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions")), QDBus::Block, callTimeoutMs);
    QStringList names;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return names;
    // a(sss): each action's name, description and key binding.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name, description, keys;
        list.beginStructure();
        list >> name >> description >> keys;
        list.endStructure();
        names.append(name);
    }
    list.endArray();
    return names;
}

// DoAction takes a number, so the name is looked up first: with actions "ShowMenu", "Press",
// asking for "Press" sends 1. The match is exact and case-sensitive, and the first of two equal
// names wins.
bool AccessibilityBus::act(const Node &node, const QString &action) const
{
    const int index = static_cast<int>(actions(node).indexOf(action));
    if (index < 0)
        return false;
    QDBusConnection a11y(m_busName);
    const QDBusReply<bool> done =
        a11y.call(call(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {index}), QDBus::Block, callTimeoutMs);
    // A timeout also gives false, so false does not prove that the action had no effect.
    return done.isValid() && done.value();
}

bool AccessibilityBus::is(const Node &node, State state) const
{
    QDBusConnection a11y(m_busName);
    const QDBusMessage reply = a11y.call(call(node.service, node.path, accessibleInterface, QStringLiteral("GetState")), QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // au: the states as a bit set, 32 of them a word.
    QList<uint> words;
    reply.arguments().at(0).value<QDBusArgument>() >> words;
    const int bit = static_cast<int>(state);
    // `checkable` is 41: word 41 / 32 = 1, bit 41 % 32 = 9. The size check makes a state beyond
    // the words received count as not set.
    return bit / 32 < words.size() && (words.at(bit / 32) & (1U << (bit % 32))) != 0;
}

QRect AccessibilityBus::extents(const Node &node) const
{
    QDBusConnection a11y(m_busName);
    // 0: screen coordinates.
    const QDBusMessage reply =
        a11y.call(call(node.service, node.path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0U}), QDBus::Block, callTimeoutMs);
    // No answer gives a null rectangle, which isEmpty() reports as empty.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument box = reply.arguments().at(0).value<QDBusArgument>();
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QRect(x, y, width, height);
}

QString AccessibilityBus::describe() const
{
    return m_launcher ? m_launcher->describe() : QStringLiteral("at-spi-bus-launcher not started");
}
