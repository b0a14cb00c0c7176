#pragma once

// An HTTP/1.x server on loopback with scripted answers, for tests of network clients. It serves on
// a thread of its own, so a test may run blocking client code on its own thread (or on a
// SerialQueue) while the fixture answers. Each connection carries one request and one answer, as
// HTTP/1.0 servers and ICY casters do: the connection closes when the answer's script ends, unless
// the script stalls.
//
//     HttpFixture server;
//     server.route("/live", HttpFixture::Response("ICY 200 OK")
//                               .header("Content-Type", "audio/mpeg")
//                               .header("icy-metaint", "16000")
//                               .repeat(audioBytes, 16000));
//     client.open(server.url("/live"));
//     ASSERT_TRUE(server.waitForRequests(1));
//     EXPECT_EQ(server.requests()[0].header("Icy-MetaData"), "1");

#include "Platform/SerialQueue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>

class HttpFixtureConnection;
class QObject;

class HttpFixture {
public:
    struct Header {
        QByteArray name;
        QByteArray value;
        bool operator==(const Header &) const = default;
    };

    // A request as it arrived.
    struct Request {
        QByteArray requestLine; // "GET /live?x=1 HTTP/1.0", without the line end
        QByteArray method;
        QByteArray target; // path and query as written
        QByteArray version;
        QList<Header> headers; // in the order received, names as written
        QByteArray body; // the Content-Length bytes, if any
        int connection = 0; // serial number of the connection it came on, from 1
        QString peerAddress; // "127.0.0.1" or "::1"

        [[nodiscard]] QByteArray path() const; // the target up to "?"
        [[nodiscard]] QByteArray query() const; // after "?", empty when none
        // The value of the first header of that name, compared case-insensitively.
        [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const;
        bool operator==(const Request &) const = default;
    };

    // Produces the body bytes that follow `offset` bytes already produced; empty ends the body.
    // Called on the fixture's thread.
    using Producer = std::function<QByteArray(qint64 offset)>;

    // A scripted answer: the head, then steps played in order. The fixture writes exactly what the
    // script says; it adds no header of its own.
    class Response {
    public:
        // The status line is written as given ("HTTP/1.0 200 OK", "ICY 200 OK"), then the headers
        // and the empty line.
        explicit Response(QByteArray statusLine);
        // No head at all: the steps write everything (for malformed or partial heads).
        [[nodiscard]] static Response raw(QByteArray bytes = {});
        // "HTTP/1.1 200 OK" with Content-Type, Content-Length and "Connection: close", then the body.
        [[nodiscard]] static Response ok(QByteArray body, QByteArray contentType = "text/plain");
        // "HTTP/1.1 200 OK" with Content-Type, "Transfer-Encoding: chunked" and "Connection: close",
        // then the body as chunks (see chunked()).
        [[nodiscard]] static Response okChunked(const QByteArray &body, QList<qsizetype> chunkSizes = {},
                                                QByteArray contentType = "text/plain");
        // The status with its usual reason phrase and the location as given (relative or absolute).
        [[nodiscard]] static Response redirect(QByteArray location, int status = 302);
        // "HTTP/1.1 404 Not Found" with an empty body; the answer for paths without a route.
        [[nodiscard]] static Response notFound();

        Response &header(QByteArray name, QByteArray value);
        // Waits before the head is written.
        Response &delayHead(std::chrono::milliseconds delay);

        // Writes the bytes as they are.
        Response &write(QByteArray bytes);
        // Writes the bytes in pieces of pieceSize, waiting `gap` between pieces.
        Response &writeInPieces(const QByteArray &bytes, qsizetype pieceSize, std::chrono::milliseconds gap);
        // One chunk: its size in hex, CRLF, the data, CRLF.
        Response &chunk(const QByteArray &data);
        // The last chunk "0" CRLF, then the trailer lines (each with CRLF) and the final CRLF.
        Response &lastChunk(const QList<QByteArray> &trailer = {});
        // The bytes as chunks of the given sizes, then the last chunk. The last size repeats until
        // the bytes are used up: {1} sends every byte as a chunk of its own, {} all in one chunk.
        Response &chunked(const QByteArray &bytes, QList<qsizetype> sizes = {}, std::chrono::milliseconds gap = {});

        Response &delay(std::chrono::milliseconds delay);
        // Writes what the producer makes until it returns nothing, waiting `interval` after each
        // piece; with no interval as fast as the client reads.
        Response &generate(Producer producer, std::chrono::milliseconds interval = {});
        // Writes the pattern over and over, without end, at the given rate (0: as fast as the
        // client reads). Bytes are counted from the start of this step.
        Response &repeat(QByteArray pattern, qint64 bytesPerSecond = 0);
        // Stops sending but keeps the connection open until the client closes it or the fixture ends.
        Response &stall();
        // Closes the connection here (after what was written so far has been sent).
        Response &close();

        [[nodiscard]] std::optional<QByteArray> statusLine() const { return m_statusLine; }
        [[nodiscard]] QList<Header> headers() const { return m_headers; }
        // The head as written on the wire; empty for raw().
        [[nodiscard]] QByteArray headBytes() const;

    private:
        friend class HttpFixtureConnection;
        struct Step {
            enum class Kind { write, delay, generate, repeat, stall, close };
            Kind kind = Kind::write;
            QByteArray bytes; // write: the bytes; repeat: the pattern
            std::chrono::milliseconds duration{}; // delay; generate: the interval
            Producer producer; // generate
            qint64 bytesPerSecond = 0; // repeat
        };
        Response() = default;

        std::optional<QByteArray> m_statusLine;
        QList<Header> m_headers;
        std::chrono::milliseconds m_headDelay{};
        QList<Step> m_steps;
    };

    // Makes the answer for one request; called on the fixture's thread.
    using Handler = std::function<Response(const Request &)>;

    enum class Security {
        plain, // http://127.0.0.1:PORT
        tls, // https://localhost:PORT with the test authority's "localhost" certificate
        tlsWrongHost, // https://localhost:PORT with the "wrong.example" certificate
    };
    struct Options {
        Security security = Security::plain;
        // Also listen on ::1 (same port). TLS servers always try, as "localhost" may name either.
        bool ipv6 = false;
    };

    HttpFixture();
    explicit HttpFixture(Options options);
    // Closes every connection and joins the fixture's thread.
    ~HttpFixture();
    HttpFixture(const HttpFixture &) = delete;
    HttpFixture &operator=(const HttpFixture &) = delete;

    // False when the server could not start (no port, no certificates); errorString() says why.
    [[nodiscard]] bool isListening() const { return m_port != 0; }
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] bool listensOnIpv6() const { return m_ipv6; }
    // "http://127.0.0.1:PORT" or "https://localhost:PORT".
    [[nodiscard]] QUrl baseUrl() const;
    // The base address followed by the path and query as written ("/a%20b?x=1").
    [[nodiscard]] QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    // The same over IPv6: "http://[::1]:PORT/…".
    [[nodiscard]] QUrl urlIpv6(const QString &pathAndQuery = QStringLiteral("/")) const;

    // Routes may be set and changed at any time, from any thread. A route for the same path
    // replaces the earlier one. Exact paths win over directories, longer directory prefixes over
    // shorter ones; what matches nothing gets the default route, else notFound().
    void route(const QByteArray &path, Response response);
    void route(const QByteArray &path, Handler handler);
    // Answers paths below the prefix ("/hls/") from the files of the folder, read anew for each
    // request, typed by extension (.m3u8, .ts, .aac, .mp3, .json; others application/octet-stream).
    // Missing files and paths with "." or ".." segments get notFound().
    void serveDirectory(const QByteArray &prefix, const QString &folder);
    void setDefaultRoute(Response response);
    void setDefaultRoute(Handler handler);

    // The requests received so far, in order.
    [[nodiscard]] QList<Request> requests() const;
    [[nodiscard]] qsizetype requestCount() const;
    void clearRequests();
    // Waits until at least `count` requests have arrived, running the calling thread's events
    // meanwhile (so a client on that thread makes progress). False on time-out.
    [[nodiscard]] bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Connections accepted so far, and those still open.
    [[nodiscard]] int connectionCount() const;
    [[nodiscard]] int openConnectionCount() const;
    // Waits until exactly `count` connections are open (0: the client has closed its connections).
    [[nodiscard]] bool waitForOpenConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    friend class HttpFixtureConnection;
    struct Route {
        QByteArray path;
        bool isDirectory = false;
        QString folder; // directories
        Handler handler; // others
    };

    void start(const Options &options);
    void addRoute(Route route);
    bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout) const;
    Response serveFile(const Route &route, const Request &request) const;

    // Called by connections on the fixture's thread.
    int connectionOpened();
    void connectionClosed();
    Response answer(const Request &request);

    SerialQueue m_queue;
    QObject *m_root = nullptr; // fixture's thread; owns the servers and their connections
    quint16 m_port = 0; // set before the first connection, then fixed
    bool m_ipv6 = false;
    bool m_secure = false;
    QString m_error;

    mutable std::mutex m_mutex;
    QList<Route> m_routes; // guarded by m_mutex
    Handler m_defaultRoute; // guarded by m_mutex
    QList<Request> m_requests; // guarded by m_mutex
    int m_connectionCount = 0; // guarded by m_mutex
    int m_openConnections = 0; // guarded by m_mutex
};

// Readable GoogleTest output.
inline void PrintTo(const HttpFixture::Header &header, std::ostream *out)
{
    *out << header.name.toStdString() << ": " << header.value.toStdString();
}

inline void PrintTo(const HttpFixture::Request &request, std::ostream *out)
{
    *out << request.requestLine.toStdString() << " (" << request.headers.size() << " headers, "
         << request.body.size() << " body bytes, connection " << request.connection << ')';
}
