// The small tools the peers share: program lookup, ports and the control-interface GET.
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PeerTools, FindsInstalledProgramsAndNamesTheFirstMissingOne)
{
    EXPECT_TRUE(PeerTools::findProgram(QStringLiteral("sh")).endsWith(QStringLiteral("/sh")));
    EXPECT_TRUE(PeerTools::findProgram(QStringLiteral("velumora-no-such-program")).isEmpty());
    EXPECT_TRUE(PeerTools::missingProgramMessage({QStringLiteral("sh")}).isEmpty());
    // Two programs are absent, and only the one listed first may appear in the message.
    EXPECT_EQ(PeerTools::missingProgramMessage({QStringLiteral("sh"), QStringLiteral("velumora-absent-a"),
                                                QStringLiteral("velumora-absent-b")}),
              QStringLiteral("velumora-absent-a is not installed (tools/install-deps.sh installs it)"));
}

TEST(PeerTools, RandomTokensAreLettersAndDigitsAndDiffer)
{
    const QString first = PeerTools::randomToken();
    EXPECT_EQ(first.size(), 24);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(PeerTools::randomToken(), first);
    EXPECT_EQ(PeerTools::randomToken(5).size(), 5);
}

TEST(PeerTools, WaitForPortSeesALateListener)
{
    const quint16 port = PeerTools::freeTcpPort();
    ASSERT_NE(port, 0);
    // Nothing listens yet, so the single probe and the timed wait must both fail before the late
    // listener is tried.
    EXPECT_FALSE(PeerTools::acceptsConnections(port));
    EXPECT_FALSE(PeerTools::waitForPort(port, 200));
    QTcpServer server;
    // The timer fires on this thread, so the listener appears only because waitForPort runs events
    // between its probes.
    QTimer::singleShot(100, [&] { server.listen(QHostAddress::LocalHost, port); });
    EXPECT_TRUE(PeerTools::waitForPort(port, 10000));
}

// A one-shot server in this process that answers the first request with `answer` and closes.
class ScriptedServer {
public:
    explicit ScriptedServer(QByteArray answer) : m_answer(std::move(answer))
    {
        // Port 0 lets the kernel pick a free port, which port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // A request may arrive in pieces, so they are gathered until the blank line that
                // ends its head.
                m_request += socket->readAll();
                if (m_request.contains("\r\n\r\n")) {
                    socket->write(m_answer);
                    // Pending bytes are still sent before the socket closes, and the close is what
                    // tells httpGet that the body is complete. With an empty answer the client
                    // sees just the close.
                    socket->disconnectFromHost();
                }
            });
        });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] const QByteArray &request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
};

// httpGet blocks its thread, so the scripted server runs on another one.
class ServerThread {
public:
    explicit ServerThread(QByteArray answer)
    {
        m_thread.start();
        // The server is created on the thread that will run it, because Qt sockets belong to the
        // thread that makes them. The blocking call returns once it listens, so port() has its
        // value as soon as the constructor is done.
        QMetaObject::invokeMethod(
            m_context.get(), [this, answer] { m_server = std::make_unique<ScriptedServer>(answer); }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        // The server is destroyed on its own thread and before quit. Once the event loop had
        // ended, nobody would run the queued call and this would wait forever.
        QMetaObject::invokeMethod(m_context.get(), [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    [[nodiscard]] quint16 port() const { return m_server->port(); }
    [[nodiscard]] QByteArray request() const
    {
        QByteArray copy;
        // The server's thread appends to the request as data arrives, so the copy is made there,
        // between its events.
        QMetaObject::invokeMethod(m_context.get(), [&] { copy = m_server->request(); }, Qt::BlockingQueuedConnection);
        return copy;
    }

private:
    // Declared before the context, whose initialiser moves it to this thread; members are
    // initialised in the order of declaration.
    QThread m_thread;
    // Queued calls run on the thread their receiver belongs to, so this empty object serves as the
    // address for work meant for the server's thread.
    std::unique_ptr<QObject> m_context = [this] {
        auto context = std::make_unique<QObject>();
        context->moveToThread(&m_thread);
        return context;
    }();
    std::unique_ptr<ScriptedServer> m_server;
};

TEST(PeerTools, HttpGetReadsStatusHeadAndBodyAndSendsCredentials)
{
    // An error status shows that httpGet returns such a reply as a success with its number, not as
    // a failure.
    ServerThread server("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\nno such mount");
    const auto reply = PeerTools::httpGet(server.port(), "/admin/metadata?mount=%2Fa.mp3", QStringLiteral("admin"),
                                          QStringLiteral("s3cret"));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->head, "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain");
    EXPECT_EQ(reply->body, "no such mount");
    // The encoded slash must arrive as %2F, neither decoded nor encoded a second time.
    EXPECT_TRUE(server.request().startsWith("GET /admin/metadata?mount=%2Fa.mp3 HTTP/1.0\r\n"));
    EXPECT_TRUE(server.request().contains("Authorization: Basic " + QByteArray("admin:s3cret").toBase64() + "\r\n"));
}

TEST(PeerTools, HttpGetRefusesAnswersWithoutAHead)
{
    // In turn: a head cut off before its blank line, a blank line after text with no status code,
    // and a connection closed without a byte.
    for (const QByteArray &answer : {QByteArray("HTTP/1.0 200 OK\r\nContent-"), QByteArray("garbage\r\n\r\n"), QByteArray()}) {
        ServerThread server(answer);
        const auto reply = PeerTools::httpGet(server.port(), "/");
        EXPECT_FALSE(reply) << answer.toStdString();
    }
    EXPECT_FALSE(PeerTools::httpGet(PeerTools::freeTcpPort(), "/", {}, {}, 2000)) << "nobody listens";
}

} // namespace
