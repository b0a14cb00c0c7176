/*
 * Talks to the desktop portal over D-Bus without blocking for an answer. ask() reads the
 * interface's version; bind() closes the old session, then sends CreateSession and, from its
 * answer, BindShortcuts. Those two go through request(), which keeps a callback under the
 * request's object path until response() or a failed call takes it out. Each step remembers
 * m_generation and gives up if bind() or releaseAll() has raised it since. Presses are passed on
 * only for the current session and a wanted id.
 */
#include "Platform/Internal/PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
constexpr int callTimeout = 10000;
// The portal may be started by the question; no answer within the bus's own limit counts as a no.
constexpr int offeredTimeout = 25000;

// One shortcut as it travels on the bus, signature (sa{sv}): the id as text, then its properties.
struct Entry {
    QString id;
    QVariantMap data;
};

// The fields must be written in the order in which operator>> reads them.
QDBusArgument &operator<<(QDBusArgument &argument, const Entry &entry)
{
    argument.beginStructure();
    argument << entry.id << entry.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Entry &entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.data;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

PortalShortcuts::PortalShortcuts(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    // QtDBus can marshal the entries in bindInSession() only once both the entry and its list are
    // registered.
    qDBusRegisterMetaType<Entry>();
    qDBusRegisterMetaType<QList<Entry>>();
    m_bus.connect(QLatin1String(serviceName), QLatin1String(objectPath), QLatin1String(interfaceName), QStringLiteral("Activated"), this,
                  SLOT(activated(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts()
{
    closeSession();
}

void PortalShortcuts::log(const QString &line)
{
    if (onLog)
        onLog(line);
}

void PortalShortcuts::ask()
{
    if (m_asked)
        return;
    m_asked = true;
    // The answer is stored before the callback runs, so offered() is already valid inside it.
    const auto answer = [this](bool offered) {
        m_offered = offered;
        if (onOffered)
            onOffered(offered);
    };
    if (!m_bus.isConnected()) {
        // Told as an answer would be, after the caller has gone on.
        QMetaObject::invokeMethod(this, [answer] { answer(false); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QLatin1String(interfaceName) << QStringLiteral("version");
    // The watcher is a child of this object, so it goes with it if the answer is still
    // outstanding.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, offeredTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // An error reply, an empty one or a version that does not convert to a number (toUInt
        // gives 0) all count as not offered.
        const bool offered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt() >= 1;
        answer(offered);
    });
}

void PortalShortcuts::request(const QString &method, QList<QVariant> arguments, QVariantMap options,
                              std::function<void(uint code, const QVariantMap &results)> done)
{
    // The request's object path is known before the call, so its answer cannot be missed.
    const QString token = QStringLiteral("velumora%1").arg(++m_tokens);
    // The unique bus name becomes a path element: ":1.42" turns into "1_42", and with the token
    // velumora3 the path ends in "/1_42/velumora3".
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0);
    sender.replace(u'.', u'_');
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    m_bus.connect(QLatin1String(serviceName), path, requestInterface, QStringLiteral("Response"), this, SLOT(response(QDBusMessage)));
    m_requests.insert(path, std::move(done));
    // The portal builds the request's path from this token, which is what makes it match the one
    // subscribed to above.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath), QLatin1String(interfaceName), method);
    arguments.append(options);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path, method] {
        watcher->deleteLater();
        // A successful reply only means that the request was accepted; its outcome comes with the
        // Response signal, handled in response().
        if (!watcher->isError())
            return;
        m_bus.disconnect(QLatin1String(serviceName), path, requestInterface, QStringLiteral("Response"), this, SLOT(response(QDBusMessage)));
        // take() removes the callback, so it runs at most once, whether the error or the Response
        // comes first. Callers treat any code but 0 as failure.
        if (auto done = m_requests.take(path))
            done(2, {});
        log(QStringLiteral("Global keys: the desktop portal refused ") + method + QStringLiteral(": ") + watcher->error().message());
    });
}

void PortalShortcuts::response(const QDBusMessage &message)
{
    const QString path = message.path();
    auto done = m_requests.take(path);
    m_bus.disconnect(QLatin1String(serviceName), path, requestInterface, QStringLiteral("Response"), this, SLOT(response(QDBusMessage)));
    if (!done)
        return;
    // A Response carries a code and a map of results; any other shape is passed on as a failure.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2) {
        done(2, {});
        return;
    }
    done(arguments.at(0).toUInt(), qdbus_cast<QVariantMap>(arguments.at(1)));
}

void PortalShortcuts::bind(const QHash<int, Shortcut> &shortcuts)
{
    // Raised before anything else, so that answers still on their way for the earlier set are seen
    // as stale.
    ++m_generation;
    closeSession();
    m_wanted = shortcuts;
    if (!m_wanted.isEmpty())
        createSession();
}

void PortalShortcuts::releaseAll()
{
    // With this raised, a CreateSession still unanswered closes the session it is given instead of
    // binding in it.
    ++m_generation;
    m_wanted.clear();
    closeSession();
}

// Does nothing without a session. Clearing the handle also makes activated() ignore presses that
// arrive late.
void PortalShortcuts::closeSession()
{
    if (m_session.isEmpty())
        return;
    QDBusMessage close = QDBusMessage::createMethodCall(QLatin1String(serviceName), m_session, sessionInterface, QStringLiteral("Close"));
    m_bus.call(close, QDBus::NoBlock);
    m_session.clear();
}

void PortalShortcuts::createSession()
{
    const quint64 generation = m_generation;
    // Session and request tokens share one counter: on a fresh object the session gets velumora1
    // and its request velumora2.
    QVariantMap options{{QStringLiteral("session_handle_token"), QStringLiteral("velumora%1").arg(++m_tokens)}};
    request(QStringLiteral("CreateSession"), {}, options, [this, generation](uint code, const QVariantMap &results) {
        // The handle is accepted either as an object path or as a plain string.
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        const QString session = handle.canConvert<QDBusObjectPath>() && handle.typeId() == qMetaTypeId<QDBusObjectPath>()
            ? handle.value<QDBusObjectPath>().path()
            : handle.toString();
        if (code != 0 || session.isEmpty()) {
            if (generation == m_generation)
                log(QStringLiteral("Global keys: the desktop portal gave no session"));
            return;
        }
        m_session = session;
        if (generation != m_generation) {
            // Bound anew meanwhile: this one is not wanted.
            closeSession();
            return;
        }
        bindInSession();
    });
}

void PortalShortcuts::bindInSession()
{
    QList<Entry> entries;
    QList<int> ids = m_wanted.keys();
    // A hash has no fixed order; sorting hands the desktop the same order for the same ids.
    std::sort(ids.begin(), ids.end());
    for (int id : std::as_const(ids)) {
        const Shortcut &shortcut = m_wanted[id];
        entries.append({QString::number(id), {{QStringLiteral("description"), shortcut.description},
                                              {QStringLiteral("preferred_trigger"), shortcut.trigger}}});
    }
    const quint64 generation = m_generation;
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(entries), QString()}, {},
            [this, generation, ids](uint code, const QVariantMap &results) {
                // Past this check m_wanted is still the set that was sent, so the descriptions
                // looked up below belong to these ids.
                if (generation != m_generation)
                    return;
                if (code != 0) {
                    log(QStringLiteral("Global keys: the desktop did not bind the combinations"));
                    return;
                }
                // The desktop may bind fewer than asked, even with code 0. If the results hold no
                // such list, this is empty and every id is logged as not bound.
                const QList<Entry> bound = qdbus_cast<QList<Entry>>(results.value(QStringLiteral("shortcuts")));
                QStringList missing;
                for (int id : ids)
                    if (std::none_of(bound.cbegin(), bound.cend(), [&](const Entry &entry) { return entry.id == QString::number(id); }))
                        missing.append(m_wanted.value(id).description);
                if (!missing.isEmpty())
                    log(QStringLiteral("Global keys: the desktop did not bind ") + missing.join(QStringLiteral(", ")));
            });
}

void PortalShortcuts::activated(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || m_session.isEmpty())
        return;
    // The signal is subscribed to for the whole object, so presses from a session already closed
    // are sorted out here.
    if (qvariant_cast<QDBusObjectPath>(arguments.at(0)).path() != m_session)
        return;
    bool isNumber = false;
    // Undoes the QString::number of bindInSession(): "7" gives 7. Text that is no number would
    // give 0, which could be a wanted id, hence the flag.
    const int id = arguments.at(1).toString().toInt(&isNumber);
    if (!isNumber || !m_wanted.contains(id))
        return;
    if (onPressed)
        onPressed(id);
}
