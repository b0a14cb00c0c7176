/*
 * Helpers for tests that drive real programs over loopback. Waiting is built on waitFor, which
 * keeps Qt events flowing between checks, while the probe in acceptsConnections and the whole of
 * httpGet block the calling thread. A server that needs that thread's event loop to answer must
 * therefore run on another thread when httpGet talks to it. Failures come back as empty values,
 * zero, false or a PeerError, leaving the test to decide what they mean.
 */
#include "Support/PeerTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace PeerTools {

QString findProgram(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

QString missingProgramMessage(const QStringList &programs)
{
    for (const QString &program : programs)
        if (findProgram(program).isEmpty())
            return QStringLiteral("%1 is not installed (tools/install-deps.sh installs it)").arg(program);
    return {};
}

quint16 freeTcpPort()
{
    QTcpServer server;
    // Port 0 lets the kernel choose. The server closes on return, which frees the port for the
    // peer; a result of 0 means that listening failed.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

int threadsNamed(const QByteArray &prefix)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // A thread may end between the listing and the open; its file then fails to open and it is not
    // counted.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ++count;
    }
    return count;
}

bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The kernel completes the handshake for a listening socket by itself, so this succeeds even
    // when the listener lives in this blocked thread.
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

bool waitForPort(quint16 port, int timeoutMs)
{
    // Each check makes a real connection, so the peer may see some that close without sending
    // anything.
    return waitFor([port] { return acceptsConnections(port); }, timeoutMs);
}

Expected<HttpReply, PeerError> httpGet(quint16 port, const QByteArray &target, const QString &user,
                                     const QString &password, int timeoutMs)
{
    // One deadline covers connecting and reading together, so the steps cannot each use up the
    // full timeout.
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return peerFailure(QStringLiteral("cannot connect to port %1: %2").arg(port).arg(socket.errorString()));

    // With HTTP/1.0 the server closes the connection after the body. That close marks the end
    // here, as no Content-Length is read.
    QByteArray request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    if (!user.isEmpty())
        request += "Authorization: Basic " + (user + u':' + password).toUtf8().toBase64() + "\r\n";
    request += "\r\n";
    socket.write(request);

    QByteArray answer;
    // Bytes already buffered are still taken after the peer has closed.
    while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
        // The wait is kept at 1 ms or more, since Qt takes -1 as no limit. A wait that fails
        // before the deadline means the connection ended, which is how a complete answer finishes.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (deadline.hasExpired())
                return peerFailure(QStringLiteral("no complete answer to GET %1 within %2 ms")
                                      .arg(QString::fromUtf8(target))
                                      .arg(timeoutMs));
            break;
        }
        answer += socket.readAll();
    }
    answer += socket.readAll();

    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0)
        return peerFailure(QStringLiteral("answer without a complete head: %1").arg(QString::fromUtf8(answer.left(200))));
    HttpReply reply;
    reply.head = answer.left(end);
    // Skips the four bytes of the blank line that separates head and body.
    reply.body = answer.mid(end + 4);
    // "HTTP/1.0 404 Not Found" splits at the spaces into four parts, of which the second, "404",
    // becomes the status. Text there that is no number gives 0.
    const QList<QByteArray> statusLine = reply.head.left(reply.head.indexOf("\r\n")).split(' ');
    if (statusLine.size() < 2)
        return peerFailure(QStringLiteral("malformed status line: %1").arg(QString::fromUtf8(reply.head.left(200))));
    reply.status = statusLine[1].toInt();
    return reply;
}

QString randomToken(int length)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString token;
    token.reserve(length);
    // The array's size counts the closing zero byte: 63 less 1 is 62, and bounded excludes its
    // limit, so the index runs from 0 to 61.
    for (int i = 0; i < length; ++i)
        token += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return token;
}

std::optional<QProcessEnvironment> homeEnvironment(QProcessEnvironment base, const QString &home)
{
    const QDir folder(home);
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    // Creating the runtime folder also creates home when it is absent. Owner-only access is what
    // the XDG rules demand of this folder.
    if (!QDir().mkpath(runtime) || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::nullopt;
    base.insert(QStringLiteral("HOME"), home);
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    base.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    base.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    base.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    base.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LANGUAGE takes precedence over LANG when translations are chosen, so leaving it could bring
    // back another language.
    base.remove(QStringLiteral("LANGUAGE"));
    // The generic desktop: no desktop's own theme decides about the tray.
    base.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    base.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    return base;
}

} // namespace PeerTools
