/*
 * Checks the HTTP fixture from the client's side, over real loopback sockets. fetch() shows what a
 * network access manager makes of an answer, while RawClient shows the exact bytes and whether the
 * connection closes. A test typically sets its routes, sends its requests and compares what the
 * client got with the script or with what the server recorded. Blocking reads work here because
 * the server answers on its own thread. The TLS tests share certificates through a test class; the
 * last of them changes the trust settings of the whole process, so its refusal check has to come
 * before that change.
 */
#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/TestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;
using Response = HttpFixture::Response;

namespace {

// What a QNetworkAccessManager on a local event loop got.
struct Fetched {
    // Stays false when the 20 s guard in fetch() ended the wait. The error is then the one left by
    // the abort, so tests that expect an error check this field first.
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QUrl url;
};

struct FetchOptions {
    // In milliseconds; 0 switches the transfer time-out off and leaves only the guard in fetch().
    int transferTimeoutMs = 0;
    QByteArray postBody; // a POST when not null
    QList<HttpFixture::Header> headers;
};

// Runs one request to its end on a nested event loop, with a new manager each time, so no
// connection or cache carries over from one call to the next.
Fetched fetch(const QUrl &url, const FetchOptions &options = {})
{
    QNetworkAccessManager manager;
    // A proxy configured on the machine must not get between the client and the loopback server.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setTransferTimeout(options.transferTimeoutMs);
    for (const HttpFixture::Header &header : options.headers)
        request.setRawHeader(header.name, header.value);
    // The test is for null, not for empty: an empty but non-null body still makes a POST, while {}
    // makes a GET.
    QNetworkReply *reply = options.postBody.isNull() ? manager.get(request) : manager.post(request, options.postBody);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20s, &loop, &QEventLoop::quit); // a hung client fails the test, not the run
    // A quit() that comes before exec() has no effect, so a reply that has already finished must
    // not enter the loop.
    if (!reply->isFinished())
        loop.exec();
    Fetched result;
    // Recorded before the abort below, which would itself finish the reply and hide the hang.
    result.finished = reply->isFinished();
    if (!result.finished)
        reply->abort();
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed, and reading from a closed device only produces a warning.
    if (reply->isOpen())
        result.body = reply->readAll();
    result.contentType = reply->rawHeader("Content-Type");
    result.url = reply->url();
    // The reply is a child of the manager; deleting it here, while the manager still exists, also
    // removes it from the manager's children.
    delete reply;
    return result;
}

// A plain TCP client with blocking reads, for what a network access manager would hide.
class RawClient {
public:
    explicit RawClient(quint16 port, const QHostAddress &address = QHostAddress::LocalHost)
    {
        m_socket.setProxy(QNetworkProxy::NoProxy);
        m_socket.connectToHost(address, port);
        // A failed connection is only remembered here; a test that depends on it asserts
        // isConnected().
        m_connected = m_socket.waitForConnected(10000);
    }

    [[nodiscard]] bool isConnected() const { return m_connected && m_socket.state() == QAbstractSocket::ConnectedState; }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(10000);
    }

    // Reads until the server closes; false when it keeps the connection open past the timeout.
    bool readUntilClosed(std::chrono::milliseconds timeout = 10s)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeout.count()) {
            // The remaining time is kept at 1 ms or more, because a negative value would make Qt
            // wait without limit. If the clock passes the limit between the loop check and this
            // call, the wait still ends.
            m_socket.waitForReadyRead(static_cast<int>(std::max<qint64>(timeout.count() - clock.elapsed(), 1)));
            m_received += m_socket.readAll();
        }
        // Collects bytes that arrived together with the close, after which the loop does not run
        // again.
        m_received += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    // Reads until at least `count` bytes have arrived in all.
    bool readAtLeast(qsizetype count, std::chrono::milliseconds timeout = 10s)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_received.size() < count && clock.elapsed() < timeout.count()) {
            if (m_socket.bytesAvailable() == 0
                && !m_socket.waitForReadyRead(static_cast<int>(std::max<qint64>(timeout.count() - clock.elapsed(), 1))))
                break;
            // Takes no more than is still missing, so the received data ends at exactly `count`
            // bytes if it was shorter before. The surplus stays in the socket, where
            // staysSilentFor() can see it.
            m_received += m_socket.read(count - m_received.size());
        }
        return m_received.size() >= count;
    }

    // True when nothing arrives for that long and the connection stays open.
    bool staysSilentFor(std::chrono::milliseconds span)
    {
        // Bytes already buffered count as arrived, since waitForReadyRead() reports only new data
        // and would miss them.
        const bool arrived = m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(static_cast<int>(span.count()));
        return !arrived && isConnected();
    }

    [[nodiscard]] const QByteArray &received() const { return m_received; }
    void takeReceived() { m_received.clear(); }
    // Aborts instead of closing in an orderly way, so it neither waits nor flushes; the server
    // sees a client that simply goes away.
    void close() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    bool m_connected = false;
    QByteArray m_received;
};

// Each extra header has to bring its own CRLF, because the empty line that ends the head follows
// directly: "Icy-MetaData: 1\r\n" is right for one header.
QByteArray get(const QByteArray &target, const QByteArray &extraHeaders = {})
{
    return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

TEST(HttpFixture, ServesAPlainBodyToANetworkAccessManager)
{
    HttpFixture server;
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    // Eleven of the 13 characters take two bytes in UTF-8, which makes 24 bytes. A Content-Length
    // counted in characters would cut the body short.
    const QByteArray text = QStringLiteral("Привіт, радіо").toUtf8();
    server.route("/hello", Response::ok(text, "text/plain; charset=utf-8"));

    EXPECT_EQ(server.baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
    const Fetched answer = fetch(server.url(QStringLiteral("/hello")));
    ASSERT_TRUE(answer.finished);
    EXPECT_EQ(answer.error, QNetworkReply::NoError);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, text);
    EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8");
}

TEST(HttpFixture, WritesTheStatusLineAndHeadersVerbatim)
{
    struct Case {
        Response response;
        QByteArray wire;
    };
    // The expected bytes cover what a client library would smooth over: the ICY status line,
    // header names in their given case, a repeated header kept in order and an answer that ends
    // right after its head.
    const QList<Case> cases = {
        {Response("ICY 200 OK").header("icy-metaint", "8").header("content-type", "audio/mpeg").write("12345678"),
         "ICY 200 OK\r\nicy-metaint: 8\r\ncontent-type: audio/mpeg\r\n\r\n12345678"},
        {Response("HTTP/1.0 200 OK").header("Content-Type", "audio/aac").header("Content-Type", "audio/mpeg"),
         "HTTP/1.0 200 OK\r\nContent-Type: audio/aac\r\nContent-Type: audio/mpeg\r\n\r\n"},
        {Response::redirect("/next", 307), "HTTP/1.1 307 Temporary Redirect\r\nLocation: /next\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {Response::notFound(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        // A head with bare line feeds and no end: only raw() can say that.
        {Response::raw("HTTP/1.0 200 OK\nContent-Type: audio/mpeg\n"), "HTTP/1.0 200 OK\nContent-Type: audio/mpeg\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wire.toStdString());
        HttpFixture server;
        server.route("/live", c.response);
        RawClient client(server.port());
        ASSERT_TRUE(client.isConnected());
        // The answer does not depend on the extra header; the script is played unchanged for this
        // request too.
        client.send(get("/live", "Icy-MetaData: 1\r\n"));
        EXPECT_TRUE(client.readUntilClosed());
        EXPECT_EQ(client.received(), c.wire);
    }
}

TEST(HttpFixture, ChunkedBodiesHaveTheChosenBordersAndDecode)
{
    const QByteArray body = "The quick brown fox jumps";
    struct Case {
        QList<qsizetype> sizes;
        QByteArray wire; // the body part on the wire
    };
    // Sizes on the wire are hexadecimal: 25 bytes appear as 19 and 20 bytes as 14. A size of 100
    // is cut to the 25 bytes there are. {3, 5} gives 3, then 5 four times, then the remaining 2.
    const QList<Case> cases = {
        {{}, "19\r\nThe quick brown fox jumps\r\n0\r\n\r\n"},
        {{25}, "19\r\nThe quick brown fox jumps\r\n0\r\n\r\n"},
        {{100}, "19\r\nThe quick brown fox jumps\r\n0\r\n\r\n"},
        {{3, 5}, "3\r\nThe\r\n5\r\n quic\r\n5\r\nk bro\r\n5\r\nwn fo\r\n5\r\nx jum\r\n2\r\nps\r\n0\r\n\r\n"},
        {{20, 1}, "14\r\nThe quick brown fox \r\n1\r\nj\r\n1\r\nu\r\n1\r\nm\r\n1\r\np\r\n1\r\ns\r\n0\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<qsizetype>(c.sizes.begin(), c.sizes.end())));
        HttpFixture server;
        server.route("/chunked", Response::okChunked(body, c.sizes));
        RawClient client(server.port());
        client.send(get("/chunked"));
        EXPECT_TRUE(client.readUntilClosed());
        // The borders can only be seen in the raw bytes. The fetch below then proves that a real
        // client joins the same chunks into the original body.
        EXPECT_EQ(client.received(),
                  "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                      + c.wire);

        const Fetched answer = fetch(server.url(QStringLiteral("/chunked")));
        EXPECT_EQ(answer.error, QNetworkReply::NoError);
        EXPECT_EQ(answer.body, body);
    }
}

TEST(HttpFixture, EveryByteAsAChunkAndAnEmptyChunkedBodyDecode)
{
    QByteArray body;
    for (int i = 0; i < 300; ++i)
        body += char('a' + i % 26);
    // The first body becomes 300 chunks of one byte. The empty one has no data chunk, so the
    // client must accept the last chunk alone as a complete body.
    for (const QByteArray &content : {body, QByteArray()}) {
        HttpFixture server;
        server.route("/bytes", Response::okChunked(content, {1}));
        const Fetched answer = fetch(server.url(QStringLiteral("/bytes")));
        EXPECT_EQ(answer.error, QNetworkReply::NoError);
        EXPECT_EQ(answer.body, content);
    }
}

TEST(HttpFixture, MalformedChunkLinesGoOutAsWritten)
{
    // "zz" is not a hexadecimal size. Writing it through write() shows that declaring chunked
    // encoding in a header does not make the fixture frame or correct the body.
    const QByteArray malformed = "zz\r\nabc\r\n0\r\n\r\n";
    HttpFixture server;
    server.route("/bad", Response("HTTP/1.1 200 OK").header("Transfer-Encoding", "chunked").write(malformed));
    RawClient client(server.port());
    client.send(get("/bad"));
    EXPECT_TRUE(client.readUntilClosed());
    EXPECT_EQ(client.received(), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + malformed);
}

TEST(HttpFixture, RecordsEachRequestWithItsHeadAndBody)
{
    HttpFixture server;
    server.setDefaultRoute(Response::ok("fine"));
    RawClient client(server.port());
    // The Host header names a port that need not be the server's own, which shows that headers are
    // recorded as sent and not rebuilt from the connection.
    client.send("GET /live?x=1&y=%20 HTTP/1.0\r\nHost: 127.0.0.1:8000\r\nUser-Agent: Velumora/dev\r\n"
                "Accept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n\r\n");
    // Waiting for the close before the POST fixes the order of the two recorded requests, on which
    // the indexes below depend.
    EXPECT_TRUE(client.readUntilClosed());
    const Fetched posted = fetch(server.url(QStringLiteral("/2.0/")),
                                 {0,
                                  "method=track.scrobble&artist=%D0%93",
                                  {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Test", "yes"}}});
    EXPECT_EQ(posted.error, QNetworkReply::NoError);

    ASSERT_TRUE(server.waitForRequests(2));
    const QList<HttpFixture::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    const HttpFixture::Request &raw = requests[0];
    EXPECT_EQ(raw.requestLine, "GET /live?x=1&y=%20 HTTP/1.0");
    EXPECT_EQ(raw.method, "GET");
    EXPECT_EQ(raw.target, "/live?x=1&y=%20");
    // Path and query are cut from the target without decoding, so "%20" stays as it was sent.
    EXPECT_EQ(raw.path(), "/live");
    EXPECT_EQ(raw.query(), "x=1&y=%20");
    EXPECT_EQ(raw.version, "HTTP/1.0");
    const QList<HttpFixture::Header> expected = {{"Host", "127.0.0.1:8000"},
                                                 {"User-Agent", "Velumora/dev"},
                                                 {"Accept", "*/*"},
                                                 {"Icy-MetaData", "1"},
                                                 {"Connection", "close"}};
    EXPECT_EQ(raw.headers, expected);
    // The lookup ignores case, while the list compared above keeps the names as they were written.
    // A header that is absent gives nullopt, not an empty value.
    EXPECT_EQ(raw.header("icy-metadata"), QByteArray("1"));
    EXPECT_EQ(raw.header("Range"), std::nullopt);
    EXPECT_TRUE(raw.body.isEmpty());
    EXPECT_EQ(raw.peerAddress, QStringLiteral("127.0.0.1"));

    const HttpFixture::Request &post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path(), "/2.0/");
    EXPECT_EQ(post.body, "method=track.scrobble&artist=%D0%93");
    EXPECT_EQ(post.header("x-test"), QByteArray("yes"));
    // Here the client library wrote the header itself and added the port, as it is not the default
    // one for http.
    EXPECT_EQ(post.header("Host"), QByteArray("127.0.0.1:" + QByteArray::number(server.port())));
    // A connection carries a single request, so two requests cannot share a serial number.
    EXPECT_NE(post.connection, raw.connection);

    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0);
    // With the record empty and no client active, this can only run into its time-out; it checks
    // that the wait gives up and returns false.
    EXPECT_FALSE(server.waitForRequests(1, 50ms));
}

TEST(HttpFixture, RedirectsAreFollowedByTheClient)
{
    struct Case {
        int status;
        bool absolute;
    };
    // The statuses are mixed with relative and absolute locations, so both forms are resolved by
    // the client. A relative "/target" is taken against the address of the first request.
    for (const Case c : {Case{301, false}, Case{302, false}, Case{303, true}, Case{307, true}, Case{308, false}}) {
        SCOPED_TRACE(c.status);
        HttpFixture server;
        const QByteArray location = c.absolute ? server.url(QStringLiteral("/target")).toEncoded() : "/target";
        server.route("/start", Response::redirect(location, c.status));
        server.route("/target", Response::ok("arrived"));
        const Fetched answer = fetch(server.url(QStringLiteral("/start")));
        EXPECT_EQ(answer.error, QNetworkReply::NoError);
        EXPECT_EQ(answer.body, "arrived");
        // The reply's address is the one after the redirect, so this fails if the client merely
        // showed the body of the first answer.
        EXPECT_EQ(answer.url, server.url(QStringLiteral("/target")));
        const QList<HttpFixture::Request> requests = server.requests();
        // Exactly two requests: the client neither repeated one nor asked for the target more than
        // once.
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[0].path(), "/start");
        EXPECT_EQ(requests[1].path(), "/target");
    }
}

TEST(HttpFixture, AStallKeepsTheConnectionOpenUntilTheClientGivesUp)
{
    HttpFixture server;
    // Promises 100 bytes and sends 10, so the client has reason to keep waiting when the script
    // stalls.
    server.route("/stall", Response("HTTP/1.1 200 OK").header("Content-Length", "100").write("0123456789").stall());

    RawClient client(server.port());
    client.send(get("/stall"));
    // The sizeof of a literal includes its terminating null, hence the minus one. Reading the full
    // answer first means that the silence measured below begins after the last scripted byte.
    ASSERT_TRUE(client.readAtLeast(qsizetype(sizeof("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789") - 1)));
    EXPECT_TRUE(client.received().endsWith("0123456789"));
    EXPECT_TRUE(client.staysSilentFor(300ms));
    EXPECT_EQ(server.openConnectionCount(), 1);
    client.close();
    // The server learns of the client's departure on its own thread, so the count is awaited and
    // not read at once.
    EXPECT_TRUE(server.waitForOpenConnections(0));

    // The 300 ms transfer time-out makes the client give up by itself, well before the 20 s guard
    // in fetch().
    const Fetched answer = fetch(server.url(QStringLiteral("/stall")), {300, {}, {}});
    ASSERT_TRUE(answer.finished);
    EXPECT_EQ(answer.error, QNetworkReply::OperationCanceledError); // how the transfer time-out shows
    EXPECT_TRUE(server.waitForOpenConnections(0));
}

TEST(HttpFixture, ClosingMidBodyEndsTheConnectionAfterWhatWasWritten)
{
    HttpFixture server;
    // The step after close() must never be played; its text would show up in the received bytes if
    // it were.
    server.route("/cut", Response("HTTP/1.1 200 OK").header("Content-Length", "100").write("0123456789").close().write("never"));

    RawClient client(server.port());
    client.send(get("/cut"));
    EXPECT_TRUE(client.readUntilClosed());
    EXPECT_EQ(client.received(), "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");

    const Fetched answer = fetch(server.url(QStringLiteral("/cut")));
    ASSERT_TRUE(answer.finished);
    // The manager notices that only 10 of the 100 announced bytes came before the close. Without a
    // Content-Length the same close would be a normal end.
    EXPECT_EQ(answer.error, QNetworkReply::RemoteHostClosedError);
}

TEST(HttpFixture, DelaysHoldTheHeadAndSpaceThePieces)
{
    HttpFixture server;
    // The pieces are "ab", "cd" and "ef" with two gaps between them, so the whole answer takes at
    // least 150 + 2 * 100 = 350 ms.
    server.route("/slow", Response("HTTP/1.0 200 OK").delayHead(150ms).writeInPieces("abcdef", 2, 100ms));
    QElapsedTimer clock;
    // Started before the connection is made, so the server's delays lie wholly within the measured
    // time. Only lower limits are checked, as a busy machine may add any amount.
    clock.start();
    RawClient client(server.port());
    client.send(get("/slow"));
    ASSERT_TRUE(client.readAtLeast(1));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_TRUE(client.readUntilClosed());
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_EQ(client.received(), "HTTP/1.0 200 OK\r\n\r\nabcdef");
}

TEST(HttpFixture, ARepeatedPatternFlowsUntilTheClientLeaves)
{
    const QByteArray pattern = "0123456789abcdefghijklmnopqrstuvwxyz";
    const QByteArray head = "ICY 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n";
    HttpFixture server;
    server.route("/stream", Response("ICY 200 OK").header("Content-Type", "audio/mpeg").repeat(pattern));
    RawClient client(server.port());
    client.send(get("/stream"));
    // At 3 MiB, this is far above the 256 KiB the connection lets wait unsent, so the repeat step
    // has to pause and resume many times, and a slip in the pattern at a piece border would have
    // room to show.
    const qsizetype wanted = head.size() + 3 * 1024 * 1024;
    ASSERT_TRUE(client.readAtLeast(wanted));
    EXPECT_TRUE(client.received().startsWith(head));
    const QByteArray body = client.received().mid(head.size());
    // The stride leaves a remainder of 31 when divided by the 36 bytes of pattern. As 31 and 36
    // share no factor, the 32 samples each fall on a different position of the pattern.
    for (qsizetype at = 0; at < body.size(); at += 100003)
        ASSERT_EQ(body[at], pattern[at % pattern.size()]) << "at " << at;
    client.close();
    EXPECT_TRUE(server.waitForOpenConnections(0));
}

TEST(HttpFixture, ARepeatedPatternKeepsItsRate)
{
    const qint64 rate = 40000;
    HttpFixture server;
    server.route("/stream", Response("HTTP/1.0 200 OK").repeat("x", rate));
    QElapsedTimer clock;
    clock.start(); // before the server's own clock: what arrives can only lag it
    RawClient client(server.port());
    client.send(get("/stream"));
    const qsizetype head = QByteArray("HTTP/1.0 200 OK\r\n\r\n").size();
    // A quarter of the rate is 10000 bytes, which the server may not have sent before about 250
    // ms. readAtLeast() stops at exactly that amount, so the size is known when the clock is read.
    ASSERT_TRUE(client.readAtLeast(head + rate / 4));
    const qint64 elapsed = clock.elapsed();
    // The extra byte absorbs rounding of the elapsed time. At 250 ms the limit is 10001 bytes and
    // the 10000 received pass; at 200 ms it would be 8001 and the test would fail.
    EXPECT_LE(client.received().size() - head, rate * elapsed / 1000 + 1);
    EXPECT_TRUE(client.isConnected());
}

TEST(HttpFixture, AGeneratedBodyEndsWhenTheProducerDoes)
{
    // Atomic because the producer writes it on the fixture's thread. It is declared before the
    // server, so it outlives the thread that uses it.
    std::atomic<bool> onMainThread{false};
    HttpFixture server;
    server.route("/lines", Response("HTTP/1.0 200 OK").generate([&](qint64 offset) {
        // Once true it stays true, so a single call on the wrong thread is enough to fail the
        // test.
        onMainThread = onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        const qint64 line = offset / 7;
        return line < 5 ? QByteArray("line ") + QByteArray::number(line) + '\n' : QByteArray();
    }, 20ms));
    const Fetched answer = fetch(server.url(QStringLiteral("/lines")));
    EXPECT_EQ(answer.error, QNetworkReply::NoError);
    // The head has no Content-Length, so the client takes the closing of the connection as the end
    // of the body.
    EXPECT_EQ(answer.body, "line 0\nline 1\nline 2\nline 3\nline 4\n");
    EXPECT_FALSE(onMainThread);
}

TEST(HttpFixture, ADirectoryIsServedFreshWithTypesByExtension)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        // A failed ASSERT leaves only this lambda; it marks the test as failed, but the caller
        // goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    struct Case {
        QString name;
        QByteArray type;
    };
    // "b.MP3" checks that the extension is compared without regard to case. The last name has no
    // extension, and its space also checks that the path is decoded before the file is looked up.
    const QList<Case> cases = {{QStringLiteral("live.m3u8"), "application/vnd.apple.mpegurl"},
                               {QStringLiteral("segment0.ts"), "video/mp2t"},
                               {QStringLiteral("a.aac"), "audio/aac"},
                               {QStringLiteral("b.MP3"), "audio/mpeg"},
                               {QStringLiteral("stations.json"), "application/json"},
                               {QStringLiteral("blob.bin"), "application/octet-stream"},
                               {QStringLiteral("no extension"), "application/octet-stream"}};
    for (const Case &c : cases)
        put(c.name, c.name.toUtf8() + " content");

    HttpFixture server;
    // The prefix is given without its final slash here and with one in the next test; both must
    // serve the files below it.
    server.serveDirectory("/hls", folder.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Fetched answer = fetch(server.url(QStringLiteral("/hls/") + QString::fromUtf8(QUrl::toPercentEncoding(c.name))));
        EXPECT_EQ(answer.error, QNetworkReply::NoError);
        EXPECT_EQ(answer.contentType, c.type);
        EXPECT_EQ(answer.body, c.name.toUtf8() + " content");
    }

    // The file changes while the server is running, as a live playlist does. An answer kept from
    // the first fetch would return the old content.
    put(QStringLiteral("live.m3u8"), "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:2\n");
    EXPECT_EQ(fetch(server.url(QStringLiteral("/hls/live.m3u8"))).body, "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:2\n");
    EXPECT_EQ(fetch(server.url(QStringLiteral("/hls/missing.ts"))).status, 404);
    // The directory itself is no file, so it gets the same answer as a missing one and no listing.
    EXPECT_EQ(fetch(server.url(QStringLiteral("/hls/"))).status, 404);
}

TEST(HttpFixture, ADirectoryRefusesPathsOutsideIt)
{
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("hls")));
    // The file really exists next to the served folder. The targets with dot segments would reach
    // it if they were resolved, so a 404 for them means refusal and not a missing file.
    QFile secret(parent.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();

    HttpFixture server;
    server.serveDirectory("/hls/", parent.filePath(QStringLiteral("hls")));
    for (const QByteArray target : {"/hls/../secret.txt", "/hls/%2e%2e/secret.txt", "/hls/./../secret.txt", "/hls//secret.txt"}) {
        SCOPED_TRACE(target.toStdString());
        // Needs the raw client, because a URL class may remove dot segments before sending and the
        // server would never see them.
        RawClient client(server.port());
        client.send(get(target));
        EXPECT_TRUE(client.readUntilClosed());
        EXPECT_TRUE(client.received().startsWith("HTTP/1.1 404 Not Found\r\n"));
    }
}

TEST(HttpFixture, RoutesPreferExactPathsThenLongerPrefixesThenTheDefault)
{
    QTemporaryDir outer;
    QTemporaryDir inner;
    ASSERT_TRUE(outer.isValid() && inner.isValid());
    for (const QTemporaryDir *folder : {&outer, &inner}) {
        QFile file(folder->filePath(QStringLiteral("f.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both files have the same name, so only the content tells which folder answered.
        file.write(folder == &outer ? "outer" : "inner");
    }
    HttpFixture server;
    server.serveDirectory("/a/", outer.path());
    server.serveDirectory("/a/b/", inner.path());
    server.route("/a/b/f.txt", Response::ok("exact"));
    struct Case {
        QString path;
        int status;
        QByteArray body;
    };
    // "/a/b/f.txt" fits both directories and the exact route, and the exact one must win although
    // it was added last. "/elsewhere" fits nothing and there is no default route yet.
    const QList<Case> before = {{QStringLiteral("/a/f.txt"), 200, "outer"},
                                {QStringLiteral("/a/b/f.txt"), 200, "exact"},
                                {QStringLiteral("/elsewhere"), 404, ""}};
    for (const Case &c : before) {
        SCOPED_TRACE(c.path.toStdString());
        const Fetched answer = fetch(server.url(c.path));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
    }
    server.route("/a/b/f.txt", Response::ok("replaced"));
    server.setDefaultRoute(Response::ok("default"));
    EXPECT_EQ(fetch(server.url(QStringLiteral("/a/b/f.txt"))).body, "replaced");
    // Only the path takes part in the choice of a route, so the query does not matter here.
    EXPECT_EQ(fetch(server.url(QStringLiteral("/elsewhere?x"))).body, "default");

    HttpFixture second;
    second.serveDirectory("/a/b/", inner.path());
    EXPECT_EQ(fetch(second.url(QStringLiteral("/a/b/f.txt"))).body, "inner");
}

TEST(HttpFixture, AHandlerAnswersStatefully)
{
    HttpFixture server;
    // Counted on the fixture's thread and read on the test's thread, hence atomic.
    std::atomic<int> calls{0};
    server.route("/flaky", [&](const HttpFixture::Request &request) {
        // header() returns a reference to the temporary, but the lambda's deduced return type is a
        // value, so a copy leaves the handler.
        if (calls++ == 0)
            return Response("HTTP/1.1 503 Service Unavailable").header("Content-Length", "0");
        return Response::ok("agent " + request.header("User-Agent").value_or("none"));
    });
    const FetchOptions options{0, {}, {{"User-Agent", "Velumora/probe"}}};
    // The manager must hand the 503 through without retrying; a hidden second try would use up the
    // next answer and raise the call count checked below.
    EXPECT_EQ(fetch(server.url(QStringLiteral("/flaky")), options).status, 503);
    const Fetched second = fetch(server.url(QStringLiteral("/flaky")), options);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, "agent Velumora/probe");
    EXPECT_EQ(calls.load(), 2);
}

TEST(HttpFixture, ServesOverIpv6Loopback)
{
    {
        // The inner scope closes this listener before the fixture starts. Only a machine without
        // ::1 skips the test; where the address works, a fixture that fails to listen on it is an
        // error.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
            GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
    }
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::plain, true});
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    ASSERT_TRUE(server.listensOnIpv6());
    server.route("/six", Response::ok("over ::1"));
    EXPECT_EQ(server.urlIpv6(QStringLiteral("/six")), QUrl(QStringLiteral("http://[::1]:%1/six").arg(server.port())));
    const Fetched answer = fetch(server.urlIpv6(QStringLiteral("/six")));
    EXPECT_EQ(answer.error, QNetworkReply::NoError);
    EXPECT_EQ(answer.body, "over ::1");
    // The same port also answers over IPv4, so one server serves both addresses. The peer
    // addresses recorded below show which way each request came.
    EXPECT_EQ(fetch(server.url(QStringLiteral("/six"))).body, "over ::1");
    const QList<HttpFixture::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].peerAddress, QStringLiteral("::1"));
    EXPECT_EQ(requests[1].peerAddress, QStringLiteral("127.0.0.1"));
}

TEST(HttpFixture, DestructionClosesStalledAndEndlessConnections)
{
    // Held by pointer so that the test can destroy the server while both clients are still
    // connected.
    auto server = std::make_unique<HttpFixture>();
    server->route("/stall", Response("HTTP/1.0 200 OK").stall());
    server->route("/endless", Response("HTTP/1.0 200 OK").repeat("abc"));
    RawClient stalled(server->port());
    RawClient endless(server->port());
    stalled.send(get("/stall"));
    endless.send(get("/endless"));
    // 19 bytes are the whole head: 15 for the status line and 4 for the two line ends. Having read
    // it, and a good part of the endless body, the test knows that both scripts are being played
    // when the server goes.
    ASSERT_TRUE(stalled.readAtLeast(19));
    ASSERT_TRUE(endless.readAtLeast(100000));
    ASSERT_TRUE(server->waitForRequests(2));
    EXPECT_EQ(server->openConnectionCount(), 2);
    // Returns only after the fixture's thread has ended, so this would hang if a stalled or
    // endless script could hold the thread.
    server.reset();
    // Data still on its way may arrive first; what counts is that both clients see the connection
    // end within the time-out.
    EXPECT_TRUE(stalled.readUntilClosed());
    EXPECT_TRUE(endless.readUntilClosed());
}

// TLS

class HttpFixtureTls : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt has no TLS backend";
        VELUMORA_SKIP_WITHOUT(TestCertificates::programs());
        auto certificates = TestCertificates::shared();
        ASSERT_TRUE(certificates) << certificates.error().message.toStdString();
        m_certificates = *certificates;
    }

    // Connects to localhost and returns the TLS errors the client saw (none: it trusts the server).
    static QList<QSslError::SslError> handshake(quint16 port, const QList<QSslCertificate> &trusted)
    {
        QSslSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(trusted);
        socket.setSslConfiguration(configuration);
        QList<QSslError::SslError> errors;
        QObject::connect(&socket, &QSslSocket::sslErrors, [&](const QList<QSslError> &list) {
            // The errors are collected but not ignored, so the handshake still fails because of
            // them.
            for (const QSslError &error : list)
                errors.append(error.error());
        });
        socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
        const bool encrypted = socket.waitForEncrypted(10000);
        // Ties the two results together: a handshake that fails for some other reason, such as a
        // refused connection, gives no TLS errors and would otherwise pass as trusted.
        EXPECT_EQ(encrypted, errors.isEmpty()) << socket.errorString().toStdString();
        return errors;
    }

    TestCertificates m_certificates;
};

TEST_F(HttpFixtureTls, TheTestAuthoritySignsBothServerCertificates)
{
    EXPECT_EQ(m_certificates.localhost.issuerDisplayName(), QStringLiteral("Velumora Test Authority"));
    EXPECT_EQ(m_certificates.wrongHost.issuerDisplayName(), QStringLiteral("Velumora Test Authority"));
    // The whole list is compared, so an additional name in a certificate would fail too. The host
    // name check in the next test relies on each certificate naming just one host.
    EXPECT_EQ(m_certificates.localhost.subjectAlternativeNames().values(QSsl::DnsEntry), QStringList{QStringLiteral("localhost")});
    EXPECT_EQ(m_certificates.wrongHost.subjectAlternativeNames().values(QSsl::DnsEntry), QStringList{QStringLiteral("wrong.example")});
    EXPECT_FALSE(m_certificates.localhostKey.isNull());
    // Made once: a second look gives the same set.
    auto again = TestCertificates::shared();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, m_certificates);
}

TEST_F(HttpFixtureTls, ClientsTrustTheRightHostAndRefuseTheWrongOne)
{
    struct Case {
        HttpFixture::Security security;
        bool trusted;
        QList<QSslError::SslError> errors;
    };
    // The wrong host is signed by a trusted authority, so the name is its only error. Without the
    // authority the name is right but the chain cannot be built, which is reported as two errors
    // in this order.
    const QList<Case> cases = {
        {HttpFixture::Security::tls, true, {}},
        {HttpFixture::Security::tlsWrongHost, true, {QSslError::HostNameMismatch}},
        {HttpFixture::Security::tls, false, {QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "wrong host " << (c.security == HttpFixture::Security::tlsWrongHost)
                                        << ", trusted " << c.trusted);
        HttpFixture server(HttpFixture::Options{c.security, false});
        ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
        EXPECT_EQ(server.baseUrl(), QUrl(QStringLiteral("https://localhost:%1").arg(server.port())));
        const QList<QSslError::SslError> errors =
            handshake(server.port(), c.trusted ? m_certificates.authorities() : QList<QSslCertificate>{});
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(HttpFixtureTls, ANetworkAccessManagerFetchesOnceTheAuthorityIsTrusted)
{
    HttpFixture server(HttpFixture::Options{HttpFixture::Security::tls, false});
    ASSERT_TRUE(server.isListening()) << server.errorString().toStdString();
    server.route("/secure", Response::okChunked("over TLS", {3}));
    server.route("/away", Response::redirect("/secure"));

    // Has to come before the authority is trusted. The request sets no TLS configuration of its
    // own, so it uses the default of the process.
    const Fetched refused = fetch(server.url(QStringLiteral("/secure")));
    EXPECT_EQ(refused.error, QNetworkReply::SslHandshakeFailedError);

    // Changes the default for the rest of the process, so code that runs after this test in the
    // same process trusts the authority as well.
    ASSERT_TRUE(TestCertificates::trustInThisProcess());
    EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(m_certificates.authority));
    // Starts at the redirect, so the client makes two TLS connections, and the second answer
    // checks chunked decoding over TLS.
    const Fetched answer = fetch(server.url(QStringLiteral("/away")));
    EXPECT_EQ(answer.error, QNetworkReply::NoError);
    EXPECT_EQ(answer.body, "over TLS");
    EXPECT_EQ(answer.url, server.url(QStringLiteral("/secure")));
    const QList<HttpFixture::Request> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    // Looks at the last request only, so the check does not rest on how many were recorded before
    // it.
    EXPECT_EQ(requests.last().path(), "/secure");
}

} // namespace
