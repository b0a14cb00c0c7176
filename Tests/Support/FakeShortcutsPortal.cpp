/*
 * Plays the portal's global shortcuts with a virtual object that takes raw messages rather than
 * slot calls. QtDBus hands each message to handleMessage(), which deals with property questions on
 * the spot and queues other method calls to handle() on the object's own thread. handle() answers
 * with a reply that names a request path, then a Response signal from that path. The lists that
 * the test reads are filled on other threads, so m_lock guards them. start() must succeed before a
 * client can reach any of this.
 */
#include "Support/FakeShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaObject>
#include <QTimer>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

struct PortalEntry {
    QString id;
    QVariantMap data;
};

// Writes the D-Bus type (sa{sv}), one element of the list that BindShortcuts carries. The order of
// the fields must match the reading operator below and the signature that handle() checks.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalEntry &entry)
{
    argument.beginStructure();
    argument << entry.id << entry.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalEntry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.data;
    argument.endStructure();
    return argument;
}

// Turns a unique bus name into a path element, which may hold neither colon nor dot: ":1.42"
// becomes "1_42".
QString senderPart(const QString &sender)
{
    QString part = sender;
    part.remove(0, part.startsWith(u':') ? 1 : 0);
    part.replace(u'.', u'_');
    return part;
}

// The answer to whether global shortcuts are offered: their version, or what a portal without the
// interface says.
QDBusMessage offerAnswer(const QDBusMessage &question, bool offered)
{
    // Get returns a variant, so the number is wrapped in a QDBusVariant; a bare uint would give
    // the reply another signature.
    return offered ? question.createReply(QVariant::fromValue(QDBusVariant(uint(1))))
                   : question.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QStringLiteral("No such interface"));
}

} // namespace

Q_DECLARE_METATYPE(PortalEntry)

FakeShortcutsPortal::FakeShortcutsPortal(QDBusConnection bus, QSet<QString> refused, Offer offer)
    : m_bus(std::move(bus)), m_refused(std::move(refused)), m_offer(offer)
{
    // QtDBus must know both types before handle() can read the entries from a message or put the
    // bound ones into a response.
    qDBusRegisterMetaType<PortalEntry>();
    qDBusRegisterMetaType<QList<PortalEntry>>();
}

FakeShortcutsPortal::~FakeShortcutsPortal()
{
    // The object leaves the bus first, so no new calls come in. Then the thread is stopped and
    // waited for, because handle() runs there and uses members that are destroyed after this body.
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(objectPath, QDBusConnection::UnregisterTree);
        m_bus.unregisterService(serviceName);
    }
    // Null when start() was never called, which is a valid use of this class.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

bool FakeShortcutsPortal::start()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("fake portal"));
    // From here on, calls queued to this object run on the new thread. Qt allows the move only
    // from the thread the object lives in, and only without a parent.
    moveToThread(m_thread);
    m_thread->start();
    // Registered from its own thread, where QtDBus then delivers its calls.
    bool registered = false;
    // The blocking call keeps the local flag alive until the lambda has written it. SubPath also
    // brings in calls to paths below the portal's, such as Close on a session.
    QMetaObject::invokeMethod(
        this, [this, &registered] { registered = m_bus.registerVirtualObject(objectPath, this, QDBusConnection::SubPath); },
        Qt::BlockingQueuedConnection);
    // The name comes last, so a client that finds it can call the object at once; it is not asked
    // for when the object could not be registered.
    return registered && m_bus.registerService(serviceName);
}

QList<QList<FakeShortcutsPortal::Shortcut>> FakeShortcutsPortal::bindings() const
{
    // Returns a copy made under the lock, since handle() may append on its own thread meanwhile.
    const QMutexLocker locker(&m_lock);
    return m_bindings;
}

QStringList FakeShortcutsPortal::sessions() const
{
    const QMutexLocker locker(&m_lock);
    return m_sessions;
}

QStringList FakeShortcutsPortal::closedSessions() const
{
    const QMutexLocker locker(&m_lock);
    return m_closed;
}

bool FakeShortcutsPortal::offerAsked() const
{
    const QMutexLocker locker(&m_lock);
    return !m_offerQuestions.isEmpty();
}

void FakeShortcutsPortal::answerOffer(bool offered)
{
    // Answers every question held so far and forgets them, so a second call does not answer them
    // twice. A question that comes later waits for another call.
    const QMutexLocker locker(&m_lock);
    for (const QDBusMessage &question : std::as_const(m_offerQuestions))
        m_bus.send(offerAnswer(question, offered));
    m_offerQuestions.clear();
}

QString FakeShortcutsPortal::introspect(const QString &) const
{
    return {};
}

bool FakeShortcutsPortal::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // False tells QtDBus that the message was not handled here.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Answered where QtDBus calls this (its own thread), so that a client in this process that
    // waits for the version is answered; it touches nothing of this object.
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && message.member() == QLatin1String("Get")) {
        const QList<QVariant> arguments = message.arguments();
        // The size is checked first, so at() stays in range. Properties other than the version of
        // the shortcuts interface get an error below.
        const bool version = arguments.size() == 2 && arguments.at(0).toString() == shortcutsInterface && arguments.at(1).toString() == QLatin1String("version");
        if (version && m_offer == Offer::later) {
            // Marks the reply as coming later; the stored message is what answerOffer() builds it
            // from.
            message.setDelayedReply(true);
            const QMutexLocker locker(&m_lock);
            m_offerQuestions.append(message);
        } else if (version)
            connection.send(offerAnswer(message, m_offer == Offer::shortcuts));
        else
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), message.member()));
        return true;
    }
    message.setDelayedReply(true);
    // The lambda holds copies of the message and the connection, because the references end with
    // this call while handle() runs later.
    QMetaObject::invokeMethod(this, [this, message, connection] { handle(message, connection); }, Qt::QueuedConnection);
    return true;
}

QString FakeShortcutsPortal::requestPath(const QDBusMessage &message, const QVariantMap &options) const
{
    // Sender ":1.42" with handle_token "t1" gives
    // "/org/freedesktop/portal/desktop/request/1_42/t1". A client can work out the same path from
    // its own name and token, and so listen for the Response before it calls.
    return objectPath + QStringLiteral("/request/") + senderPart(message.service()) + u'/'
        + options.value(QStringLiteral("handle_token")).toString();
}

void FakeShortcutsPortal::handle(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QList<QVariant> arguments = message.arguments();
    const auto respond = [connection](const QString &path, const QVariantMap &results) {
        QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << uint(0) << results;
        connection.send(response);
    };
    // Checking the signature here and for BindShortcuts guarantees the arguments that at() reads
    // and the types they are cast to.
    if (message.interface() == shortcutsInterface && message.member() == QLatin1String("CreateSession") && message.signature() == QLatin1String("a{sv}")) {
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(0));
        const QString path = requestPath(message, options);
        // The counter keeps paths apart even when a token is reused: token "s" gives ".../s1",
        // then ".../s2". It is touched only in handle(), on one thread, and so needs no lock.
        const QString session = objectPath + QStringLiteral("/session/") + senderPart(message.service()) + u'/'
            + options.value(QStringLiteral("session_handle_token")).toString() + QString::number(++m_sessionCount);
        {
            const QMutexLocker locker(&m_lock);
            m_sessions.append(session);
        }
        // The reply with the request path goes out before the Response on that path.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        // Sent as a string, as the portal does for this one.
        respond(path, {{QStringLiteral("session_handle"), session}});
        return;
    }
    if (message.interface() == shortcutsInterface && message.member() == QLatin1String("BindShortcuts")
        && message.signature() == QLatin1String("oa(sa{sv})sa{sv}")) {
        const QList<PortalEntry> entries = qdbus_cast<QList<PortalEntry>>(arguments.at(1));
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(3));
        QList<Shortcut> asked;
        QList<PortalEntry> bound;
        for (const PortalEntry &entry : entries) {
            asked.append({entry.id, entry.data.value(QStringLiteral("description")).toString(),
                          entry.data.value(QStringLiteral("preferred_trigger")).toString()});
            // A refused id still shows in bindings(), which keeps what was asked; it is only
            // absent from the shortcuts in the Response.
            if (!m_refused.contains(entry.id))
                bound.append({entry.id, {{QStringLiteral("description"), entry.data.value(QStringLiteral("description"))},
                                         {QStringLiteral("trigger_description"), entry.data.value(QStringLiteral("preferred_trigger"))}}});
        }
        {
            const QMutexLocker locker(&m_lock);
            m_bindings.append(asked);
        }
        const QString path = requestPath(message, options);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        respond(path, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
        return;
    }
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session") && message.member() == QLatin1String("Close")) {
        {
            const QMutexLocker locker(&m_lock);
            // The path the call was sent to names the session. It stays in m_sessions as well, so
            // sessions() lists every session ever opened.
            m_closed.append(message.path());
        }
        connection.send(message.createReply());
        return;
    }
    // Anything else gets an error at once, so the caller is not left waiting for its timeout.
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), message.member()));
}

void FakeShortcutsPortal::activate(const QString &id)
{
    // Reads the sessions through the locking getter, as this runs on the test's thread. Without a
    // session there is no handle to send, so nothing is sent; the id goes out as given, without a
    // check that it was bound.
    const QStringList opened = sessions();
    if (opened.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, shortcutsInterface, QStringLiteral("Activated"));
    signal << QVariant::fromValue(QDBusObjectPath(opened.last())) << id << qulonglong(0) << QVariantMap();
    m_bus.send(signal);
}
