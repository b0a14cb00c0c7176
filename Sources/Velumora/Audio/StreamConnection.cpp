/*
 * Fetches one address over a socket and turns the answer into events. Bytes travel from receive()
 * to handle(), which gathers the head until accept() judges it, and then to handleBody(), which
 * removes the chunked coding and splits or collects the rest. A redirect goes back through open()
 * with a new socket. Finishing, cancelling and playlist completion all set m_finished and drop the
 * socket, and each socket callback checks that its socket is still the current one. Event handlers
 * may cancel at any moment, so loops that emit events check this again.
 */
#include "Velumora/Audio/StreamConnection.h"

#include "Platform/SerialQueue.h"
#include "VelumoraCore/PublicAddress.h"
#include "VelumoraCore/Stream/ChunkedDecoder.h"
#include "VelumoraCore/Stream/ICYDemuxer.h"
#include "VelumoraCore/Stream/ICYMetadata.h"
#include "VelumoraCore/Stream/Playlist.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(streamLog, "velumora.stream")

using Failure = StreamConnection::Failure;

// Where and how to connect, and the request that goes out once connected.
struct Target {
    // Kept without the brackets an IPv6 literal gets in the Host field, since this form goes to
    // the socket.
    QString host;
    quint16 port = 0;
    bool secure = false;
    QByteArray request;
};

// Only printable ASCII may reach the request line and the Host field: no blank, control character
// or line break that could end the line early or start a header of its own.
bool isSafeRequestText(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

std::optional<Target> targetFor(const QUrl &url, const QString &userAgent)
{
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    QString scheme = url.scheme().toLower();
    // An address without a scheme is taken as http. An icy address is plain as well and shares the
    // default port 80.
    if (scheme.isEmpty())
        scheme = QStringLiteral("http");
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("icy"))
        return std::nullopt;
    const bool secure = scheme == QLatin1String("https");
    const int port = url.port(secure ? 443 : 80);
    if (port < 0 || port > 65535)
        return std::nullopt;

    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (url.hasQuery())
        path += u'?' + url.query(QUrl::FullyEncoded);

    // An IPv6 literal is bracketed, as in an address.
    QString hostField = host.contains(u':') ? u'[' + host + u']' : host;
    if ((secure && port != 443) || (!secure && port != 80))
        hostField += u':' + QString::number(port);
    if (!isSafeRequestText(path) || !isSafeRequestText(hostField))
        return std::nullopt;

    Target target{host, quint16(port), secure, {}};
    // HTTP/1.0 with "Connection: close" lets the server mark the end of the body by closing, which
    // complete() relies on. "Icy-MetaData: 1" asks for titles between the audio bytes.
    target.request = "GET " + path.toUtf8() + " HTTP/1.0\r\nHost: " + hostField.toUtf8() + "\r\nUser-Agent: " + userAgent.toUtf8()
                     + "\r\nAccept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n\r\n";
    return target;
}

// Must name the same plain schemes as targetFor, the empty one included; otherwise a redirect from
// https to a scheme accepted there as plain would not be refused.
bool isPlainScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("icy");
}

} // namespace

// Holds the working state apart from the public object. Jobs on the queue own it through a shared
// pointer and so outlive the public object if need be; signal and timer callbacks hold only a weak
// one, so they neither keep it alive nor touch it once it is gone.
class StreamConnection::Private {
public:
    Private(QUrl url, QString userAgent, SerialQueue &queue, EventHandler onEvent, Settings settings)
        : m_queue(queue), m_userAgent(std::move(userAgent)), m_onEvent(std::move(onEvent)), m_settings(std::move(settings)), m_url(std::move(url))
    {
    }

    ~Private()
    {
        // Possibly on another thread: the objects go on the queue's.
        if (m_socket) {
            // Cuts the signals first, because the socket lives on until its thread's event loop
            // gets to the deletion.
            m_socket->disconnect();
            m_socket->deleteLater();
        }
        if (m_watchdog)
            m_watchdog->deleteLater();
        if (m_connectTimer)
            m_connectTimer->deleteLater();
    }

    // Source of the weak pointers in the callbacks. It must be set before open() or armWatchdog()
    // runs, or every lock would fail and no signal would have an effect.
    std::weak_ptr<Private> self;

    [[nodiscard]] SerialQueue &queue() const { return m_queue; }
    void open();
    void cancel();
    void setReadingPaused(bool paused);

private:
    void log(const QString &line);
    void emitEvent(Event event);
    void dropSocket();
    void armWatchdog();

    void sendRequest(QAbstractSocket *socket);
    void receive(QAbstractSocket *socket);
    void handle(QAbstractSocket *socket, const QByteArray &content);
    // False when the head ended this response (redirect or failure).
    bool accept(const ResponseHead &head);
    void handleBody(QAbstractSocket *socket, QByteArray bytes);
    void complete(QAbstractSocket *socket);
    void finish(std::optional<Error> error);

    // The one test for whether a callback or loop may go on: false after the end, after a cancel,
    // and for a socket that a redirect has replaced.
    [[nodiscard]] bool isCurrent(const QAbstractSocket *socket) const { return !m_finished && socket && m_socket == socket; }
    [[nodiscard]] std::optional<QString> contentType() const { return m_head ? m_head->contentType() : std::nullopt; }

    SerialQueue &m_queue;
    const QString m_userAgent;
    const EventHandler m_onEvent;
    const Settings m_settings;

    QUrl m_url;                          // replaced by each followed redirect
    QPointer<QAbstractSocket> m_socket;  // queue thread; absent before opening and after finishing
    // Kept from open() until the connection, or the TLS handshake, is ready to carry it.
    QByteArray m_request;
    int m_redirects = 0;                 // never reset
    QByteArray m_buffer;                 // head bytes, later the collected playlist body
    std::optional<ResponseHead> m_head;
    std::optional<ICYDemuxer> m_demuxer;
    std::optional<ChunkedDecoder> m_chunked;
    bool m_collectingPlaylist = false;
    bool m_finished = false;             // terminal: every later callback, timer and open is ignored
    bool m_paused = false;               // the owner has enough: nothing is read, the stall timer rests
    QPointer<QTimer> m_watchdog;         // queue thread
    QPointer<QTimer> m_connectTimer;     // queue thread
};

void StreamConnection::Private::log(const QString &line)
{
    if (m_settings.onLog)
        m_settings.onLog(line);
    else
        qCWarning(streamLog).noquote() << line;
}

// The handler runs inside this call and may cancel or pause, so a caller that goes on afterwards
// must look at the state again.
void StreamConnection::Private::emitEvent(Event event)
{
    if (m_onEvent)
        m_onEvent(event);
}

void StreamConnection::Private::dropSocket()
{
    if (m_connectTimer)
        m_connectTimer->stop();
    if (QAbstractSocket *socket = m_socket.data()) {
        // Cleared before abort(), so isCurrent() already rejects this socket. Deletion is deferred
        // because this often runs inside one of the socket's own signals.
        m_socket = nullptr;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
}

void StreamConnection::Private::setReadingPaused(bool paused)
{
    // A repeated call with the same value changes nothing; in particular it does not restart the
    // stall timer.
    if (m_finished || m_paused == paused)
        return;
    m_paused = paused;
    if (paused) {
        if (m_watchdog)
            m_watchdog->stop();
        return;
    }
    // The stall time starts afresh: a long pause does not count as silence from the server.
    armWatchdog();
    // What arrived meanwhile waits in the socket; no new readyRead may come for it.
    if (m_socket) {
        // A close that came during the pause was left unhandled by complete(), and its signal will
        // not come again. It is taken up here, after the rest of the bytes.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            complete(m_socket);
        else
            receive(m_socket);
    }
}

void StreamConnection::Private::armWatchdog()
{
    // Created on first use, since the timer has to be made on the queue's thread and the
    // constructor may run elsewhere.
    if (!m_watchdog) {
        m_watchdog = new QTimer(m_queue.context());
        m_watchdog->setSingleShot(true);
        QObject::connect(m_watchdog, &QTimer::timeout, m_watchdog, [weak = self] {
            if (auto d = weak.lock())
                d->finish(Error(Failure::timeout()));
        });
    }
    // Starting a running timer restarts it, so each call moves the deadline to a full stallTimeout
    // from now.
    m_watchdog->start(m_settings.stallTimeout);
}

// Serves the first address and each redirect. Everything that belongs to one response is reset;
// the redirect count and the pause setting carry over.
void StreamConnection::Private::open()
{
    m_queue.assertCurrent();
    if (m_finished)
        return;
    const std::optional<Target> target = targetFor(m_url, m_userAgent);
    if (!target) {
        finish(Error(Failure::badAddress()));
        return;
    }

    dropSocket();
    m_buffer.clear();
    m_head.reset();
    m_demuxer.reset();
    m_chunked.reset();
    m_collectingPlaylist = false;
    m_request = target->request;

    QAbstractSocket *socket = target->secure ? new QSslSocket(m_queue.context()) : new QTcpSocket(m_queue.context());
    m_socket = socket;
    // Bounds what piles up while reading is paused. Once the buffer is full the socket takes no
    // more, and TCP flow control slows the server down.
    socket->setReadBufferSize(readSize);

    // Wraps each slot so that it runs only while the connection exists and this socket is current.
    // The locked pointer also keeps the state alive through the step, even if a handler destroys
    // the public object.
    const auto guarded = [weak = self, socket](auto step) {
        return [weak, socket, step](auto &&...args) {
            auto d = weak.lock();
            if (d && d->isCurrent(socket))
                step(*d, args...);
        };
    };
    QObject::connect(socket, &QAbstractSocket::connected, socket, guarded([](Private &d) {
        if (d.m_connectTimer)
            d.m_connectTimer->stop();
        d.m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        // Over TLS this signal comes before the handshake, so the request waits for encrypted;
        // sending here is for plain sockets only.
        if (!qobject_cast<QSslSocket *>(d.m_socket))
            d.sendRequest(d.m_socket);
    }));
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        QObject::connect(tls, &QSslSocket::encrypted, socket, guarded([](Private &d) { d.sendRequest(d.m_socket); }));
    QObject::connect(socket, &QIODevice::readyRead, socket, guarded([](Private &d) { d.receive(d.m_socket); }));
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, guarded([](Private &d, QAbstractSocket::SocketError error) {
        // For this protocol a close by the server is the regular end, not a failure. The
        // disconnected signal may report the same close again; by then the socket is no longer
        // current, unless a pause has put the end off.
        if (error == QAbstractSocket::RemoteHostClosedError)
            d.complete(d.m_socket);
        else
            d.finish(Error(NetworkError{int(error), d.m_socket->errorString()}));
    }));
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, guarded([](Private &d) { d.complete(d.m_socket); }));

    if (!m_connectTimer) {
        m_connectTimer = new QTimer(m_queue.context());
        m_connectTimer->setSingleShot(true);
        QObject::connect(m_connectTimer, &QTimer::timeout, m_connectTimer, [weak = self] {
            if (auto d = weak.lock())
                d->finish(Error(NetworkError{int(QAbstractSocket::SocketTimeoutError), QStringLiteral("The connection timed out")}));
        });
    }
    // Both timers start together. The connect timer stops once TCP is up, while the stall timer
    // runs on through the handshake and the wait for the head. With the defaults, a server that
    // connects after 9 seconds has 6 left to send its first byte.
    armWatchdog();
    m_connectTimer->start(m_settings.connectTimeout);
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        tls->connectToHostEncrypted(target->host, target->port);
    else
        socket->connectToHost(target->host, target->port);
}

void StreamConnection::Private::sendRequest(QAbstractSocket *socket)
{
    // Write errors arrive through errorOccurred.
    socket->write(m_request);
}

void StreamConnection::Private::receive(QAbstractSocket *socket)
{
    // Each round checks everything again, because the piece just handled may have ended the
    // connection, led to a new socket or made the owner pause.
    while (isCurrent(socket) && !m_paused && socket->bytesAvailable() > 0) {
        const QByteArray content = socket->read(readSize);
        if (content.isEmpty())
            return;
        armWatchdog();
        handle(socket, content);
    }
}

void StreamConnection::Private::handle(QAbstractSocket *socket, const QByteArray &content)
{
    if (m_head) {
        handleBody(socket, content);
        return;
    }
    // The head may arrive in several pieces, so each attempt parses everything gathered so far. A
    // parse without a value means the head is not complete yet; an error ends the connection.
    m_buffer.append(content);
    auto parsed = ResponseHead::parse(m_buffer, headLimit);
    if (!parsed) {
        finish(Error(parsed.error()));
        return;
    }
    if (!parsed->has_value())
        return;
    const ResponseHead::Parsed &result = **parsed;
    // The read that completes the head often carries the first body bytes, which must not be lost.
    // The buffer is then emptied because a playlist body is collected in it next.
    QByteArray body = m_buffer.mid(result.bodyOffset);
    m_buffer.clear();
    if (!accept(result.head))
        return;
    // The Head event may have made the owner cancel. A pause is not checked, since bytes already
    // read are still handed on.
    if (isCurrent(socket) && !body.isEmpty())
        handleBody(socket, std::move(body));
}

bool StreamConnection::Private::accept(const ResponseHead &head)
{
    if (head.isRedirect()) {
        // A redirect whose location is missing, empty or invalid falls through to the status check
        // below and ends as a status failure.
        if (const std::optional<QString> location = head.location()) {
            const QUrl relative(*location, QUrl::StrictMode);
            if (!location->isEmpty() && relative.isValid()) {
                const QUrl next = m_url.resolved(relative);
                // Five redirects are followed and the sixth ends the connection, which also breaks
                // a loop of addresses.
                if (++m_redirects > redirectLimit) {
                    finish(Error(Failure::tooManyRedirects()));
                    return false;
                }
                // Past a plain hop anyone on the way could read and replace the sound and titles.
                if (m_url.scheme().toLower() == QLatin1String("https") && isPlainScheme(next)) {
                    log(QStringLiteral("Refused a redirect from secure ") + PublicAddress::text(m_url) + QStringLiteral(" to plain ")
                        + PublicAddress::text(next));
                    finish(Error(Failure::insecureRedirect()));
                    return false;
                }
                // The address is replaced before open(), which builds the request from it. Later
                // it is also the base for relative redirects and playlist entries, so those
                // resolve against the final address.
                dropSocket();
                m_url = next;
                open();
                return false;
            }
        }
    }
    if (head.statusCode < 200 || head.statusCode > 299) {
        finish(Error(Failure::status(head.statusCode)));
        return false;
    }
    // From here on handle() treats everything it gets as body.
    m_head = head;
    if (head.isChunked())
        m_chunked.emplace();
    const QString type = head.contentType().value_or(QString());
    // Text and XML are collected too, as playlists are often served under general types. No Head
    // event is sent for them; the owner hears only the outcome, once the server has closed.
    if (::Playlist::looksLikePlaylist(m_url, head.contentType()) || type.startsWith(QLatin1String("text/")) || type.contains(QLatin1String("xml"))) {
        m_collectingPlaylist = true;
        return true;
    }
    // Without an interval there is no demuxer, and the body passes through as pure audio.
    if (const std::optional<qint64> interval = head.metaInterval())
        m_demuxer.emplace(*interval);
    Event::Head facts;
    facts.protocolName = head.protocolName;
    facts.statusCode = head.statusCode;
    facts.contentType = head.contentType();
    facts.bitrate = head.bitrate();
    facts.stationName = head.stationName();
    facts.icyName = head.header("icy-name");
    facts.metaInterval = head.metaInterval();
    facts.url = m_url;
    emitEvent(Event{std::move(facts)});
    return true;
}

void StreamConnection::Private::handleBody(QAbstractSocket *socket, QByteArray bytes)
{
    // Chunked coding comes off first: the metadata interval counts body bytes, and chunk headers
    // would shift every block after them.
    if (m_chunked)
        bytes = m_chunked->feed(bytes);
    if (m_collectingPlaylist) {
        m_buffer.append(bytes);
        // A body of exactly 524288 bytes is still accepted; one more byte ends it as not audio.
        // This stops an endless stream labelled as text from filling memory.
        if (m_buffer.size() > playlistLimit)
            finish(Error(Failure::notAudio(contentType())));
        return;
    }
    if (!m_demuxer) {
        // A read that held only chunk framing leaves nothing to hand on.
        if (!bytes.isEmpty())
            emitEvent(Event{Event::Audio{std::move(bytes)}});
        return;
    }
    for (ICYDemuxer::Piece &piece : m_demuxer->pieces(bytes)) {
        // One read can hold several pieces, and the handler of an earlier one may have cancelled;
        // the rest is then dropped.
        if (!isCurrent(socket))
            return;
        if (piece.kind == ICYDemuxer::Piece::Kind::audio)
            emitEvent(Event{Event::Audio{std::move(piece.bytes)}});
        else
            emitEvent(Event{Event::Metadata{ICYMetadata::fields(piece.bytes)}});
    }
}

// Reached by the close of the connection, or by resuming after a close during a pause. It may
// therefore run more than once for one socket, and only the first run that gets past the checks
// has an effect.
void StreamConnection::Private::complete(QAbstractSocket *socket)
{
    // Bytes that arrived with the close are still the stream's.
    receive(socket);
    // The close is taken once the owner reads on and the rest has been handed on.
    if (!isCurrent(socket) || m_paused)
        return;
    if (!m_collectingPlaylist) {
        finish(std::nullopt);
        return;
    }
    const QString text = QString::fromUtf8(m_buffer);
    const QList<QUrl> streams = ::Playlist::streams(text, m_url);
    const std::optional<QString> type = contentType();
    const QUrl url = m_url;
    // Marked as finished before the event goes out, so a cancel() from the handler finds nothing
    // left to stop and no second terminal event can follow.
    m_finished = true;
    if (m_watchdog)
        m_watchdog->stop();
    dropSocket();
    // HLS is tested first, because its playlist also lists addresses, which would otherwise be
    // reported as separate streams. Text that is neither HLS nor names an address ends as not
    // audio.
    if (::Playlist::kind(text, std::nullopt) == ::Playlist::Kind::hls)
        emitEvent(Event{Event::HLSPlaylist{url, text}});
    else if (!streams.isEmpty())
        emitEvent(Event{Event::Streams{streams}});
    else
        emitEvent(Event{Event::End{Error(Failure::notAudio(type))}});
}

// The first caller wins: timers and socket errors can report the same trouble in turn, and the
// later ones return at once. Everything is stopped before End is emitted, which makes it the last
// event.
void StreamConnection::Private::finish(std::optional<Error> error)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_watchdog)
        m_watchdog->stop();
    dropSocket();
    emitEvent(Event{Event::End{std::move(error)}});
}

// Does what finish() does but emits nothing. It may run before open(), which then returns at once,
// and may be repeated.
void StreamConnection::Private::cancel()
{
    m_finished = true;
    if (m_watchdog)
        m_watchdog->stop();
    dropSocket();
}

StreamConnection::StreamConnection(QUrl url, QString userAgent, SerialQueue &queue, EventHandler onEvent)
    : StreamConnection(std::move(url), std::move(userAgent), queue, std::move(onEvent), Settings{})
{
}

StreamConnection::StreamConnection(QUrl url, QString userAgent, SerialQueue &queue, EventHandler onEvent, Settings settings)
    : d(std::make_shared<Private>(std::move(url), std::move(userAgent), queue, std::move(onEvent), std::move(settings)))
{
    // Only possible here: the shared pointer does not exist yet while Private's constructor runs.
    d->self = d;
}

StreamConnection::~StreamConnection() = default;

std::optional<QByteArray> StreamConnection::request(const QUrl &url, const QString &userAgent)
{
    const std::optional<Target> target = targetFor(url, userAgent);
    if (!target)
        return std::nullopt;
    return target->request;
}

void StreamConnection::start()
{
    // The copied pointer keeps the state alive until the job has run, even if the public object is
    // destroyed first.
    d->queue().async([d = d] { d->open(); });
}

void StreamConnection::setReadingPaused(bool paused)
{
    // On the queue the call acts at once, so a pause from inside an event handler stops the read
    // loop before its next read.
    if (d->queue().isCurrent())
        d->setReadingPaused(paused);
    else
        d->queue().async([d = d, paused] { d->setReadingPaused(paused); });
}

void StreamConnection::cancel()
{
    if (d->queue().isCurrent())
        d->cancel();
    else
        d->queue().async([d = d] { d->cancel(); });
}
