/*
 * Serves scripted HTTP or HTTPS answers on loopback addresses. A Response is only a recipe: its
 * builder calls collect headers and steps, which a connection can play later. The servers and
 * connections live on the thread of m_queue, while the test adds routes and reads counts from its
 * own, so m_mutex guards the routes, requests and counters. answer() logs a request and picks its
 * response. A failed start leaves its reason in m_error rather than throwing.
 */
#include "Support/HttpFixture.h"

#include "Support/HttpFixtureConnection.h"
#include "Support/TestCertificates.h"

#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace {

QByteArray contentTypeFor(const QString &fileName)
{
    static const QList<std::pair<QString, QByteArray>> types = {
        {QStringLiteral("m3u8"), "application/vnd.apple.mpegurl"},
        {QStringLiteral("ts"), "video/mp2t"},
        {QStringLiteral("aac"), "audio/aac"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("json"), "application/json"},
    };
    // Lower case on both sides, so "A.MP3" is served as audio/mpeg too.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto &[extension, type] : types)
        if (extension == suffix)
            return type;
    return "application/octet-stream";
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    default:
        return "Redirect";
    }
}

} // namespace

// Request

QByteArray HttpFixture::Request::path() const
{
    // Splits at the first question mark, as query() does: "/a?b=1?c" has the path "/a" and the
    // query "b=1?c".
    const qsizetype question = target.indexOf('?');
    return question < 0 ? target : target.left(question);
}

QByteArray HttpFixture::Request::query() const
{
    const qsizetype question = target.indexOf('?');
    return question < 0 ? QByteArray() : target.mid(question + 1);
}

std::optional<QByteArray> HttpFixture::Request::header(const QByteArray &name) const
{
    // Names match in any case, and the first of several equal headers wins. An empty value is
    // still a value; nullopt means that the header was not sent.
    for (const Header &header : headers)
        if (header.name.compare(name, Qt::CaseInsensitive) == 0)
            return header.value;
    return std::nullopt;
}

// Response

HttpFixture::Response::Response(QByteArray statusLine) : m_statusLine(std::move(statusLine)) {}

HttpFixture::Response HttpFixture::Response::raw(QByteArray bytes)
{
    // Without a status line headBytes() is empty, so these bytes are all that is sent, head
    // included if the test wants one.
    Response response;
    response.write(std::move(bytes));
    return response;
}

HttpFixture::Response HttpFixture::Response::ok(QByteArray body, QByteArray contentType)
{
    Response response("HTTP/1.1 200 OK");
    // The size is taken before the body is moved into write(): since C++17 each call of a chain is
    // evaluated before the arguments of the next.
    response.header("Content-Type", std::move(contentType))
        .header("Content-Length", QByteArray::number(body.size()))
        .header("Connection", "close")
        .write(std::move(body));
    return response;
}

HttpFixture::Response HttpFixture::Response::okChunked(const QByteArray &body, QList<qsizetype> chunkSizes,
                                                       QByteArray contentType)
{
    Response response("HTTP/1.1 200 OK");
    response.header("Content-Type", std::move(contentType))
        .header("Transfer-Encoding", "chunked")
        .header("Connection", "close")
        .chunked(body, std::move(chunkSizes));
    return response;
}

HttpFixture::Response HttpFixture::Response::redirect(QByteArray location, int status)
{
    // Status 302 gives "HTTP/1.1 302 Found"; a status missing from the table gets the phrase
    // "Redirect".
    Response response("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status));
    response.header("Location", std::move(location)).header("Content-Length", "0").header("Connection", "close");
    return response;
}

HttpFixture::Response HttpFixture::Response::notFound()
{
    Response response("HTTP/1.1 404 Not Found");
    response.header("Content-Length", "0").header("Connection", "close");
    return response;
}

HttpFixture::Response &HttpFixture::Response::header(QByteArray name, QByteArray value)
{
    // Appends without looking for the name, so a header can be sent twice, and the order of the
    // calls is the order on the wire.
    m_headers.append(Header{std::move(name), std::move(value)});
    return *this;
}

HttpFixture::Response &HttpFixture::Response::delayHead(std::chrono::milliseconds delay)
{
    m_headDelay = delay;
    return *this;
}

HttpFixture::Response &HttpFixture::Response::write(QByteArray bytes)
{
    // Empty bytes add no step.
    if (!bytes.isEmpty())
        m_steps.append(Step{Step::Kind::write, std::move(bytes), {}, {}, 0});
    return *this;
}

HttpFixture::Response &HttpFixture::Response::writeInPieces(const QByteArray &bytes, qsizetype pieceSize,
                                                            std::chrono::milliseconds gap)
{
    // A size of zero or less would keep the loop from advancing. Ten bytes in pieces of 4 become
    // 4, 4 and 2, with a gap between pieces but none before the first or after the last.
    pieceSize = std::max<qsizetype>(pieceSize, 1);
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        if (at > 0)
            delay(gap);
        write(bytes.mid(at, pieceSize));
    }
    return *this;
}

HttpFixture::Response &HttpFixture::Response::chunk(const QByteArray &data)
{
    // The size is in hexadecimal, as chunked coding wants: 26 bytes start with "1a". Empty data
    // gives "0" and a blank line, the same bytes as lastChunk() without a trailer, and so ends the
    // body.
    return write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
}

HttpFixture::Response &HttpFixture::Response::lastChunk(const QList<QByteArray> &trailer)
{
    // The trailer lines stand between the zero size and the blank line that ends the body.
    QByteArray bytes = "0\r\n";
    for (const QByteArray &line : trailer)
        bytes += line + "\r\n";
    return write(bytes + "\r\n");
}

HttpFixture::Response &HttpFixture::Response::chunked(const QByteArray &bytes, QList<qsizetype> sizes,
                                                      std::chrono::milliseconds gap)
{
    qsizetype at = 0;
    for (qsizetype index = 0; at < bytes.size(); ++index) {
        if (index > 0 && gap.count() > 0)
            delay(gap);
        // Once the list runs out its last size repeats, and mid() cuts the final chunk short: 12
        // bytes with sizes 3 and 5 go as 3, 5 and 4. No sizes means one chunk for everything, and
        // sizes below 1 count as 1 so that the loop advances.
        const qsizetype size = sizes.isEmpty() ? bytes.size() : std::max<qsizetype>(sizes.value(index, sizes.last()), 1);
        chunk(bytes.mid(at, size));
        at += size;
    }
    // The gap also comes before the closing chunk, so the end arrives apart from the data; an
    // empty body has no gap at all.
    if (at > 0 && gap.count() > 0)
        delay(gap);
    return lastChunk();
}

HttpFixture::Response &HttpFixture::Response::delay(std::chrono::milliseconds delay)
{
    m_steps.append(Step{Step::Kind::delay, {}, delay, {}, 0});
    return *this;
}

HttpFixture::Response &HttpFixture::Response::generate(Producer producer, std::chrono::milliseconds interval)
{
    // The interval is stored in the field that a delay step uses for its wait.
    m_steps.append(Step{Step::Kind::generate, {}, interval, std::move(producer), 0});
    return *this;
}

HttpFixture::Response &HttpFixture::Response::repeat(QByteArray pattern, qint64 bytesPerSecond)
{
    m_steps.append(Step{Step::Kind::repeat, std::move(pattern), {}, {}, bytesPerSecond});
    return *this;
}

HttpFixture::Response &HttpFixture::Response::stall()
{
    m_steps.append(Step{Step::Kind::stall, {}, {}, {}, 0});
    return *this;
}

HttpFixture::Response &HttpFixture::Response::close()
{
    m_steps.append(Step{Step::Kind::close, {}, {}, {}, 0});
    return *this;
}

QByteArray HttpFixture::Response::headBytes() const
{
    // No status line means a raw response, whose headers, if any were added, are not sent.
    if (!m_statusLine)
        return {};
    QByteArray head = *m_statusLine + "\r\n";
    for (const Header &header : m_headers)
        head += header.name + ": " + header.value + "\r\n";
    return head + "\r\n";
}

// The fixture

HttpFixture::HttpFixture() : HttpFixture(Options{}) {}

HttpFixture::HttpFixture(Options options) : m_queue(QStringLiteral("org.velumora.test.http"))
{
    start(options);
}

HttpFixture::~HttpFixture()
{
    // Servers and connections go on their own thread, before the thread ends.
    m_queue.sync([this] {
        // Deleting the root deletes its children, the servers among them. It is null when start()
        // gave up early, which delete accepts.
        delete m_root;
        m_root = nullptr;
    });
    m_queue.stop();
}

void HttpFixture::start(const Options &options)
{
    // Kept even if the start fails, since baseUrl() and urlIpv6() choose their scheme by it.
    m_secure = options.security != Security::plain;
    QSslConfiguration tls;
    if (m_secure) {
        auto certificates = TestCertificates::shared();
        if (!certificates) {
            m_error = certificates.error().message;
            // Leaves before any server is made, so the port is never set.
            return;
        }
        const bool wrongHost = options.security == Security::tlsWrongHost;
        tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(wrongHost ? certificates->wrongHost : certificates->localhost);
        tls.setPrivateKey(wrongHost ? certificates->wrongHostKey : certificates->localhostKey);
        // The server does not ask its clients for a certificate; whether a client accepts the
        // server's is up to the client.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    }

    // sync() waits for the lambda, so it may use the locals by reference, and the port is known
    // when the constructor returns. A return inside it leaves only the lambda.
    m_queue.sync([&] {
        // Made on the queue's thread, because a QObject belongs to the thread that creates it and
        // sockets need that thread's event loop.
        m_root = new QObject(m_queue.context());
        auto makeServer = [&]() -> QTcpServer * {
            QTcpServer *server = nullptr;
            if (m_secure) {
                auto *secure = new QSslServer(m_root);
                secure->setSslConfiguration(tls);
                server = secure;
            } else {
                server = new QTcpServer(m_root);
            }
            QObject::connect(server, &QTcpServer::pendingConnectionAvailable, server, [this, server] {
                // Takes every waiting connection, as more than one may be queued by the time this
                // runs.
                while (QTcpSocket *socket = server->nextPendingConnection())
                    new HttpFixtureConnection(this, socket, m_root);
            });
            return server;
        };

        bool ipv6Available = false;
        {
            // The probe takes any free port and gives it back at the end of this block, before the
            // real servers listen.
            QTcpServer probe;
            ipv6Available = probe.listen(QHostAddress::LocalHostIPv6, 0);
        }
        if (options.ipv6 && !ipv6Available) {
            m_error = QStringLiteral("this machine has no IPv6 loopback (::1)");
            return;
        }
        const bool wantIpv6 = ipv6Available && (options.ipv6 || m_secure);
        // Both families share one port, so one address works over either; another program may
        // hold the IPv6 side of a free IPv4 port, hence the retries.
        for (int attempt = 0; attempt < 20; ++attempt) {
            QTcpServer *ipv4 = makeServer();
            // Port 0 lets the system choose. A failure here ends the start, as the retries are
            // only for a clash on the IPv6 side.
            if (!ipv4->listen(QHostAddress::LocalHost, 0)) {
                m_error = QStringLiteral("cannot listen on 127.0.0.1: ") + ipv4->errorString();
                delete ipv4;
                return;
            }
            if (!wantIpv6) {
                m_port = ipv4->serverPort();
                return;
            }
            QTcpServer *ipv6 = makeServer();
            if (ipv6->listen(QHostAddress::LocalHostIPv6, ipv4->serverPort())) {
                m_port = ipv4->serverPort();
                m_ipv6 = true;
                return;
            }
            // Both go, so the next attempt starts with a newly chosen port instead of the one that
            // clashed.
            delete ipv6;
            delete ipv4;
        }
        m_error = QStringLiteral("found no port free on both 127.0.0.1 and ::1");
    });
}

QUrl HttpFixture::baseUrl() const
{
    return QUrl(QStringLiteral("%1://%2:%3")
                    .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"),
                         m_secure ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"))
                    .arg(m_port));
}

QUrl HttpFixture::url(const QString &pathAndQuery) const
{
    // Both "a.ts" and "/a.ts" lead to the same address.
    const QString separator = pathAndQuery.startsWith(u'/') ? QString() : QStringLiteral("/");
    return QUrl(baseUrl().toString() + separator + pathAndQuery);
}

QUrl HttpFixture::urlIpv6(const QString &pathAndQuery) const
{
    const QString separator = pathAndQuery.startsWith(u'/') ? QString() : QStringLiteral("/");
    // An IPv6 address needs brackets in a URL, to keep its colons apart from the one before the
    // port.
    return QUrl(QStringLiteral("%1://[::1]:%2").arg(m_secure ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port)
                + separator + pathAndQuery);
}

void HttpFixture::addRoute(Route route)
{
    std::lock_guard lock(m_mutex);
    auto same = std::find_if(m_routes.begin(), m_routes.end(), [&](const Route &existing) {
        // A file route and a directory route may share a path; only the same kind is replaced, and
        // it keeps its place in the list.
        return existing.path == route.path && existing.isDirectory == route.isDirectory;
    });
    if (same != m_routes.end())
        *same = std::move(route);
    else
        m_routes.append(std::move(route));
}

void HttpFixture::route(const QByteArray &path, Response response)
{
    // A fixed response becomes a handler that returns a fresh copy for each request, so answer()
    // knows only one kind.
    route(path, [response = std::move(response)](const Request &) { return response; });
}

void HttpFixture::route(const QByteArray &path, Handler handler)
{
    addRoute(Route{path, false, {}, std::move(handler)});
}

void HttpFixture::serveDirectory(const QByteArray &prefix, const QString &folder)
{
    // The closing slash keeps "/media" from matching "/media2/x".
    addRoute(Route{prefix.endsWith('/') ? prefix : prefix + '/', true, folder, {}});
}

void HttpFixture::setDefaultRoute(Response response)
{
    setDefaultRoute([response = std::move(response)](const Request &) { return response; });
}

void HttpFixture::setDefaultRoute(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_defaultRoute = std::move(handler);
}

HttpFixture::Response HttpFixture::answer(const Request &request)
{
    // Held as copies, since another thread may change the routes once the lock is released.
    std::optional<Route> found;
    Handler fallback;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the lookup, so requests that end in a 404 are counted too.
        m_requests.append(request);
        const QByteArray path = request.path();
        for (const Route &route : std::as_const(m_routes)) {
            // An exact path wins at once, wherever it stands in the list. Among directories the
            // longest prefix wins: "/a/b/c.ts" goes to "/a/b/" rather than "/a/".
            if (!route.isDirectory && route.path == path) {
                found = route;
                break;
            }
            if (route.isDirectory && path.startsWith(route.path)
                && (!found || (found->isDirectory && found->path.size() < route.path.size())))
                found = route;
        }
        fallback = m_defaultRoute;
    }
    // Handlers are the test's code: called without our lock.
    if (found)
        return found->isDirectory ? serveFile(*found, request) : found->handler(request);
    // The default route sees only requests that no route matched; a file missing from a served
    // directory gives a 404 instead.
    if (fallback)
        return fallback(request);
    return Response::notFound();
}

HttpFixture::Response HttpFixture::serveFile(const Route &route, const Request &request) const
{
    // Decoded before the checks, so "%2e%2e" is seen as "..".
    const QByteArray relative = QByteArray::fromPercentEncoding(request.path().mid(route.path.size()));
    if (relative.isEmpty() || relative.contains('\0'))
        return Response::notFound();
    for (const QByteArray &segment : relative.split('/'))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return Response::notFound();
    QFile file(route.folder + u'/' + QString::fromUtf8(relative));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return Response::notFound();
    return Response::ok(file.readAll(), contentTypeFor(file.fileName()));
}

QList<HttpFixture::Request> HttpFixture::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

qsizetype HttpFixture::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void HttpFixture::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool HttpFixture::waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout) const
{
    // Processes this thread's events while it waits, so a client under test that lives here keeps
    // running. False means that the condition still failed when the time ran out.
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

bool HttpFixture::waitForRequests(qsizetype count, std::chrono::milliseconds timeout) const
{
    // Counts from the last clearRequests() and accepts more than asked for, while
    // waitForOpenConnections() wants the exact number.
    return waitFor([&] { return requestCount() >= count; }, timeout);
}

int HttpFixture::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connectionCount;
}

int HttpFixture::openConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openConnections;
}

bool HttpFixture::waitForOpenConnections(int count, std::chrono::milliseconds timeout) const
{
    return waitFor([&] { return openConnectionCount() == count; }, timeout);
}

int HttpFixture::connectionOpened()
{
    std::lock_guard lock(m_mutex);
    ++m_openConnections;
    // The total never goes down, so the result numbers the connections from 1; only the open count
    // falls in connectionClosed().
    return ++m_connectionCount;
}

void HttpFixture::connectionClosed()
{
    std::lock_guard lock(m_mutex);
    --m_openConnections;
}
