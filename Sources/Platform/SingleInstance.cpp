#include "Platform/SingleInstance.h"

#include "Platform/RuntimeFolder.h"
#include "VelumoraCore/AppIdentity.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The local socket's folder inside the runtime folder; only the user may enter it.
constexpr char socketFolderName[] = "velumora";
// A frame is a 4-byte big-endian length and a JSON array of texts; the answer is one byte.
constexpr int frameHeader = 4;
constexpr char accepted = '\x01';
// How long the first instance waits for a connected start to send its whole frame.
constexpr int frameTimeoutMs = 5000;
// A start that finds the name just released tries again this many times.
constexpr int busAttempts = 3;

QString errorOf(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

// The user on the other end of a local socket, from the kernel.
std::optional<uid_t> peerUser(const QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    const auto descriptor = static_cast<int>(socket->socketDescriptor());
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

// Without a token the frame is the list of arguments alone, as every start sent it before tokens
// were handed over; with one, an object of both.
QByteArray frame(const SingleInstance::Handover &handed)
{
    const QJsonArray arguments = QJsonArray::fromStringList(handed.arguments);
    const QJsonDocument document = handed.activationToken.isEmpty()
        ? QJsonDocument(arguments)
        : QJsonDocument(QJsonObject{{QStringLiteral("arguments"), arguments}, {QStringLiteral("activationToken"), handed.activationToken}});
    const QByteArray body = document.toJson(QJsonDocument::Compact);
    QByteArray header(frameHeader, '\0');
    qToBigEndian(static_cast<quint32>(body.size()), header.data());
    return header + body;
}

std::optional<QStringList> textsOf(const QJsonArray &array)
{
    QStringList texts;
    for (const QJsonValue &value : array) {
        if (!value.isString())
            return std::nullopt;
        texts << value.toString();
    }
    return texts;
}

std::optional<SingleInstance::Handover> handoverOf(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray()) {
        const std::optional<QStringList> arguments = textsOf(document.array());
        if (!arguments)
            return std::nullopt;
        return SingleInstance::Handover{*arguments, {}};
    }
    const QJsonObject object = document.object();
    const QJsonValue arguments = object.value(QLatin1String("arguments"));
    const QJsonValue token = object.value(QLatin1String("activationToken"));
    if (!document.isObject() || !arguments.isArray() || !token.isString())
        return std::nullopt;
    const std::optional<QStringList> texts = textsOf(arguments.toArray());
    if (!texts)
        return std::nullopt;
    return SingleInstance::Handover{*texts, token.toString()};
}

// The largest frame a hand-over within the limits can make: every character as a six-byte escape.
// The token and the object's keys add their share.
constexpr qint64 maxFrameBody = qint64(SingleInstance::maxCharacters) * 6 + qint64(SingleInstance::maxArguments) * 3 + 2
    + qint64(SingleInstance::maxTokenCharacters) * 6 + 64;

} // namespace

// The object on the bus that later starts call. Its method runs on the instance's thread.
class SingleInstance::BusObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velumora.Velumora.Instance")

public:
    explicit BusObject(SingleInstance *owner) : m_owner(owner) {}

public Q_SLOTS:
    void Open(const QStringList &arguments) { take(arguments, {}); }
    // A later start with the token its launcher gave it.
    void Open(const QStringList &arguments, const QString &activationToken) { take(arguments, activationToken); }

private:
    void take(const QStringList &arguments, const QString &activationToken)
    {
        const QString sender = message().service();
        const QDBusReply<uint> user = connection().interface()->serviceUid(sender);
        if (!user.isValid() || user.value() != geteuid()) {
            m_owner->log(QStringLiteral("Single instance: refused a hand-over from %1 of another user").arg(sender));
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("only the same user may hand over"));
            return;
        }
        if (!SingleInstance::withinLimits(arguments)) {
            m_owner->log(QStringLiteral("Single instance: refused a hand-over of %1 arguments, too large").arg(arguments.size()));
            sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many or too long arguments"));
            return;
        }
        // The caller is answered when this returns; the arguments are taken after that.
        QTimer::singleShot(0, m_owner, [owner = QPointer<SingleInstance>(m_owner), arguments, activationToken, sender] {
            if (owner)
                owner->receive({arguments, activationToken}, QStringLiteral("the session bus (%1)").arg(sender));
        });
    }

    SingleInstance *m_owner;
};

SingleInstance::Options SingleInstance::standard()
{
    Options options;
    options.name = QLatin1String(AppIdentity::identifier);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        options.bus = bus;
    options.runtimeFolder = RuntimeFolder::standard();
    return options;
}

SingleInstance::SingleInstance(Options options, QObject *parent) : QObject(parent), m_options(std::move(options)) {}

SingleInstance::~SingleInstance()
{
    if (m_busObject && m_options.bus) {
        if (m_ownsName)
            m_options.bus->interface()->unregisterService(m_options.name);
        m_options.bus->unregisterObject(QLatin1String(objectPath));
    }
    if (m_server)
        m_server->close(); // removes the socket file
}

bool SingleInstance::withinLimits(const QStringList &arguments)
{
    if (arguments.size() > maxArguments)
        return false;
    qsizetype characters = 0;
    for (const QString &argument : arguments)
        characters += argument.size();
    return characters <= maxCharacters;
}

bool SingleInstance::acceptableToken(const QString &token)
{
    // Tokens are opaque to us; what a launcher makes (a UUID, "kwin-7", a startup id with its
    // "_TIME" stamp) is short printable ASCII, and nothing else is passed on.
    if (token.isEmpty() || token.size() > maxTokenCharacters)
        return false;
    return std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

QString SingleInstance::printable(const QString &argument)
{
    constexpr qsizetype shown = 300;
    QString text;
    for (const QChar c : argument.left(shown)) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    if (argument.size() > shown)
        text += QStringLiteral("…");
    return text;
}

QString SingleInstance::socketPath() const
{
    if (m_options.runtimeFolder.isEmpty())
        return {};
    return QDir(m_options.runtimeFolder).filePath(QLatin1String(socketFolderName) + QLatin1Char('/') + m_options.name);
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments, const QString &activationToken)
{
    if (m_started) {
        log(QStringLiteral("Single instance: started twice"));
        return Role::failed;
    }
    m_started = true;
    // A token that could not be passed on is not sent at all.
    const Handover handed{arguments, acceptableToken(activationToken) ? activationToken : QString()};
    if (m_options.bus && m_options.bus->isConnected())
        return startOnBus(handed);
    return startOnSocket(handed);
}

bool SingleInstance::claim()
{
    m_claimOnly = true;
    return start({}) == Role::first;
}

SingleInstance::Role SingleInstance::startOnBus(const Handover &handed)
{
    m_channel = Channel::sessionBus;
    QDBusConnection &bus = *m_options.bus;
    // The object is there before the name, so a start that finds the name finds the object too.
    m_busObject = std::make_unique<BusObject>(this);
    if (!bus.registerObject(QLatin1String(objectPath), m_busObject.get(), QDBusConnection::ExportAllSlots)) {
        log(QStringLiteral("Single instance: cannot put %1 on the session bus").arg(QLatin1String(objectPath)));
        m_busObject.reset();
        return Role::failed;
    }
    for (int attempt = 0; attempt < busAttempts; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed = bus.interface()->registerService(
            m_options.name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!claimed.isValid()) {
            // A bus whose policy keeps the name from us leaves the local socket.
            log(QStringLiteral("Single instance: the session bus refused the name %1: %2").arg(m_options.name, claimed.error().message()));
            bus.unregisterObject(QLatin1String(objectPath));
            m_busObject.reset();
            return startOnSocket(handed);
        }
        if (claimed.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_ownsName = true;
            log(QStringLiteral("Single instance: running as %1 on the session bus").arg(m_options.name));
            return Role::first;
        }
        if (m_claimOnly) {
            bus.unregisterObject(QLatin1String(objectPath));
            m_busObject.reset();
            m_channel = Channel::none;
            return Role::handedOver;
        }
        // Someone owns the name: hand over. The local loop lets an owner in this very thread answer.
        auto handOver = [&](bool withToken) {
            QDBusMessage call = QDBusMessage::createMethodCall(m_options.name, QLatin1String(objectPath),
                                                               QLatin1String(interface), QLatin1String(method));
            call << handed.arguments;
            if (withToken)
                call << handed.activationToken;
            return bus.call(call, QDBus::BlockWithGui, m_options.timeoutMs);
        };
        QDBusMessage reply = handOver(!handed.activationToken.isEmpty());
        // An instance started before an update knows only the arguments.
        if (!handed.activationToken.isEmpty() && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            reply = handOver(false);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            log(QStringLiteral("Single instance: handed %1 arguments to the running instance").arg(handed.arguments.size()));
            bus.unregisterObject(QLatin1String(objectPath));
            m_busObject.reset();
            m_channel = Channel::none;
            return Role::handedOver;
        }
        // The owner may have quit between the claim and the call: claim once more.
        const QString error = reply.errorName();
        if (error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            && error != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            log(QStringLiteral("Single instance: the running instance did not take the arguments: %1").arg(errorOf(reply)));
            break;
        }
    }
    bus.unregisterObject(QLatin1String(objectPath));
    m_busObject.reset();
    return Role::failed;
}

bool SingleInstance::prepareSocketFolder()
{
    if (m_options.runtimeFolder.isEmpty()) {
        log(QStringLiteral("Single instance: no session bus and no runtime folder"));
        return false;
    }
    const auto folder = RuntimeFolder::prepare(m_options.runtimeFolder, QLatin1String(socketFolderName));
    if (!folder) {
        log(QStringLiteral("Single instance: ") + folder.error().description());
        return false;
    }
    return true;
}

SingleInstance::Role SingleInstance::startOnSocket(const Handover &handed)
{
    m_channel = Channel::localSocket;
    if (!prepareSocketFolder()) {
        m_channel = Channel::none;
        return Role::failed;
    }
    const QString path = socketPath();
    // Two starts at once: the lock lets one of them make the socket while the other waits.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(m_options.timeoutMs * 2)) {
        log(QStringLiteral("Single instance: %1 stays locked").arg(path));
        return Role::failed;
    }

    QLocalSocket socket;
    QEventLoop loop;
    bool settled = false;
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] { settled = true; loop.quit(); });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] { settled = true; loop.quit(); });
    socket.connectToServer(path);
    if (!settled && socket.state() != QLocalSocket::ConnectedState && socket.state() != QLocalSocket::UnconnectedState) {
        QTimer::singleShot(m_options.timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (socket.state() == QLocalSocket::ConnectedState) {
        lock.unlock();
        if (m_claimOnly) {
            socket.abort();
            m_channel = Channel::none;
            return Role::handedOver;
        }
        return handOverOnSocket(socket, handed);
    }
    const QLocalSocket::LocalSocketError error = socket.error();
    if (error != QLocalSocket::ServerNotFoundError && error != QLocalSocket::ConnectionRefusedError) {
        log(QStringLiteral("Single instance: cannot reach %1: %2").arg(path, socket.errorString()));
        return Role::failed;
    }

    // No one listens: a socket left by an instance that ended goes, and this one listens.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        log(QStringLiteral("Single instance: cannot listen on %1: %2").arg(path, m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return Role::failed;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            acceptConnection(socket);
    });
    log(QStringLiteral("Single instance: running on the local socket %1").arg(path));
    return Role::first;
}

SingleInstance::Role SingleInstance::handOverOnSocket(QLocalSocket &socket, const Handover &handed)
{
    if (!withinLimits(handed.arguments)) {
        log(QStringLiteral("Single instance: %1 arguments are too many to hand over").arg(handed.arguments.size()));
        return Role::failed;
    }
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_options.timeoutMs, &loop, &QEventLoop::quit);
    socket.write(frame(handed));
    socket.flush();
    if (socket.bytesAvailable() == 0)
        loop.exec();
    if (socket.read(1) == QByteArray(1, accepted)) {
        log(QStringLiteral("Single instance: handed %1 arguments to the running instance").arg(handed.arguments.size()));
        m_channel = Channel::none;
        return Role::handedOver;
    }
    log(QStringLiteral("Single instance: the running instance did not take the arguments"));
    return Role::failed;
}

void SingleInstance::acceptConnection(QLocalSocket *socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const std::optional<uid_t> user = peerUser(socket);
    if (!user || *user != geteuid()) {
        log(QStringLiteral("Single instance: refused a hand-over on the local socket from another user"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A start that connects and then says nothing is dropped.
    QTimer::singleShot(frameTimeoutMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
    if (socket->bytesAvailable() > 0)
        readFrame(socket);
}

void SingleInstance::readFrame(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < frameHeader)
        return;
    const QByteArray header = socket->peek(frameHeader);
    const quint32 size = qFromBigEndian<quint32>(header.constData());
    if (size > maxFrameBody) {
        log(QStringLiteral("Single instance: refused a hand-over of %1 bytes, too large").arg(size));
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < frameHeader + qint64(size))
        return;
    socket->skip(frameHeader);
    const std::optional<Handover> handed = handoverOf(socket->read(size));
    if (!handed || !withinLimits(handed->arguments)) {
        log(QStringLiteral("Single instance: refused a hand-over on the local socket that is no list of arguments"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(QByteArray(1, accepted));
    socket->flush();
    socket->disconnectFromServer();
    QTimer::singleShot(0, this, [this, handed = *handed] { receive(handed, QStringLiteral("the local socket")); });
}

void SingleInstance::receive(Handover handed, const QString &from)
{
    if (handed.arguments.isEmpty())
        log(QStringLiteral("Single instance: another start through %1, without arguments").arg(from));
    for (const QString &argument : std::as_const(handed.arguments))
        log(QStringLiteral("Single instance: accepted \"%1\" from another start through %2").arg(printable(argument), from));
    // The token goes to the desktop: only a short printable one, and never into a log line.
    if (!handed.activationToken.isEmpty() && !acceptableToken(handed.activationToken)) {
        log(QStringLiteral("Single instance: dropped an activation token from %1 that is no short printable text").arg(from));
        handed.activationToken.clear();
    }
    if (onArguments && m_unreceived.isEmpty())
        onArguments(handed);
    else
        m_unreceived.append(std::move(handed));
}

void SingleInstance::log(const QString &line) const
{
    if (onLog)
        onLog(line);
}

#include "SingleInstance.moc"

void SingleInstance::setReceiver(std::function<void(const Handover &handed)> receiver)
{
    onArguments = std::move(receiver);
    if (!onArguments || m_unreceived.isEmpty())
        return;
    // On the next turn of the event loop, as a hand-over arriving now would be.
    QTimer::singleShot(0, this, [this] {
        while (!m_unreceived.isEmpty() && onArguments)
            onArguments(m_unreceived.takeFirst());
    });
}
