/*
 * Plays one HTTP exchange as a chain of callbacks on the socket's event loop. Arriving bytes
 * gather in m_received until takeRequest() finds a whole request; play() then copies the scripted
 * steps, and run() works through them, going back to the event loop at a delay, a stall or a full
 * send buffer and resuming at m_step. m_phase only moves forward and decides which callbacks still
 * act. Whether the script, the client or an error ends the connection, closed() reports it once
 * and schedules the deletion.
 */
#include "Support/HttpFixtureConnection.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qsizetype requestHeadLimit = 64 * 1024;
constexpr qint64 requestBodyLimit = 16 * 1024 * 1024;
// Generated bodies wait while this much is still unsent, so an endless body to a slow reader
// does not fill the memory.
constexpr qint64 highWater = 256 * 1024;
// The gap between the two marks makes a paused step resume in one large go: it stops above 256 KiB
// and continues at 64 KiB or less, not after every small write.
constexpr qint64 lowWater = 64 * 1024;
constexpr qint64 repeatPiece = 16 * 1024;
constexpr std::chrono::milliseconds repeatTick{10};

// Heads are split at '\n' alone, so a line ended by CRLF still carries its '\r' here, while one
// ended by a bare LF does not.
QByteArray chomp(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

HttpFixtureConnection::HttpFixtureConnection(HttpFixture *fixture, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_fixture(fixture), m_socket(socket), m_serial(fixture->connectionOpened())
{
    m_socket->setParent(this);
    connect(m_socket, &QIODevice::readyRead, this, &HttpFixtureConnection::read);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpFixtureConnection::closed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpFixtureConnection::closed);
    connect(m_socket, &QIODevice::bytesWritten, this, &HttpFixtureConnection::drained);
    if (auto *secure = qobject_cast<QSslSocket *>(m_socket))
        connect(secure, &QSslSocket::encryptedBytesWritten, this, &HttpFixtureConnection::drained);
    // The socket may have closed or received bytes before the signals above were connected, and
    // those signals would not come again for them. The zero timers make up for that after the
    // constructor has returned.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        QTimer::singleShot(0, this, &HttpFixtureConnection::closed);
    else if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpFixtureConnection::read);
}

HttpFixtureConnection::~HttpFixtureConnection()
{
    // The socket must not call back into a half-destroyed connection while it closes.
    disconnect(m_socket, nullptr, this, nullptr);
    // When closed() has run, it has already reported the end, so the fixture's open count drops
    // once per connection on either path.
    if (m_phase != Phase::closed)
        m_fixture->connectionClosed();
}

void HttpFixtureConnection::read()
{
    const QByteArray bytes = m_socket->readAll();
    if (m_phase != Phase::request)
        return; // what the client sends after its request is not looked at
    m_received += bytes;
    if (auto request = takeRequest())
        play(m_fixture->answer(*request));
}

std::optional<HttpFixture::Request> HttpFixtureConnection::takeRequest()
{
    // Either form of empty line ends the head, whichever comes first. Without the comparison, a
    // body containing CRLF CRLF could be taken for part of a head that ended with bare line feeds.
    qsizetype headEnd = m_received.indexOf("\r\n\r\n");
    qsizetype separator = 4;
    const qsizetype bareEnd = m_received.indexOf("\n\n");
    if (bareEnd >= 0 && (headEnd < 0 || bareEnd < headEnd)) {
        headEnd = bareEnd;
        separator = 2;
    }
    if (headEnd < 0) {
        if (m_received.size() > requestHeadLimit)
            finish();
        return std::nullopt;
    }
    HttpFixture::Request request;
    const QList<QByteArray> lines = m_received.left(headEnd).split('\n');
    request.requestLine = chomp(lines.first());
    const QList<QByteArray> parts = request.requestLine.split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    request.version = parts.value(2);
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = chomp(lines[i]);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        HttpFixture::Header header{line.left(colon), line.mid(colon + 1).trimmed()};
        // Text that is not a number gives 0, a negative value becomes 0 and a huge one is cut to
        // 16 MiB. With repeated Content-Length headers the last one counts.
        if (header.name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = std::clamp<qint64>(header.value.toLongLong(), 0, requestBodyLimit);
        request.headers.append(std::move(header));
    }
    const qsizetype bodyStart = headEnd + separator;
    // Nothing has been consumed yet, so the next read() parses the same head again with more bytes
    // behind it.
    if (m_received.size() - bodyStart < contentLength)
        return std::nullopt;
    request.body = m_received.mid(bodyStart, contentLength);
    request.connection = m_serial;
    request.peerAddress = m_socket->peerAddress().toString();
    m_received.clear();
    return request;
}

void HttpFixtureConnection::play(const HttpFixture::Response &response)
{
    m_phase = Phase::answer;
    if (response.m_headDelay.count() > 0)
        m_steps.append(Step{Step::Kind::delay, {}, response.m_headDelay, {}, 0});
    if (response.m_statusLine)
        m_steps.append(Step{Step::Kind::write, response.headBytes(), {}, {}, 0});
    // The steps are copied because the response is a temporary in read(), while the script may run
    // across many later timer and socket events.
    m_steps += response.m_steps;
    run();
}

void HttpFixtureConnection::nextStep()
{
    // The counters belong to one step: a second repeat step must start at the beginning of its
    // pattern and measure its rate from its own start.
    ++m_step;
    m_produced = 0;
    m_stepClock.invalidate();
}

// Entered from play(), from a timer or from drained(). A step that waits leaves just one of these
// pending, so the script is never resumed twice. If the connection closed meanwhile, the phase
// check makes a late timer harmless.
void HttpFixtureConnection::run()
{
    while (m_phase == Phase::answer && m_step < m_steps.size()) {
        const Step &step = m_steps[m_step];
        switch (step.kind) {
        case Step::Kind::write:
            if (!send(step.bytes))
                return;
            nextStep();
            break;
        case Step::Kind::delay:
            // Moves on before waiting, so that the timer resumes at the step after the delay and
            // does not start the same delay again.
            nextStep();
            QTimer::singleShot(step.duration, this, &HttpFixtureConnection::run);
            return;
        case Step::Kind::stall:
            m_phase = Phase::stalled;
            return;
        case Step::Kind::close:
            finish();
            return;
        case Step::Kind::generate: {
            if (unsentBytes() > highWater) {
                m_waitingForDrain = true;
                return;
            }
            const QByteArray piece = step.producer(m_produced);
            if (piece.isEmpty()) {
                nextStep();
                break;
            }
            // Counted before the next call, as the producer is given the offset of the piece it
            // has to make.
            m_produced += piece.size();
            if (!send(piece))
                return;
            if (step.duration.count() > 0) {
                QTimer::singleShot(step.duration, this, &HttpFixtureConnection::run);
                return;
            }
            break;
        }
        case Step::Kind::repeat: {
            if (step.bytes.isEmpty()) {
                nextStep();
                break;
            }
            if (unsentBytes() > highWater) {
                m_waitingForDrain = true;
                return;
            }
            if (!m_stepClock.isValid())
                m_stepClock.start();
            qint64 allowed = repeatPiece;
            // Sends what the elapsed time permits minus what is already out. At 40000 bytes per
            // second, 25 ms allow 1000 bytes; if 400 have gone, 600 follow. After a long pause the
            // 16 KiB limit spreads the backlog over several pieces.
            if (step.bytesPerSecond > 0)
                allowed = std::min(allowed, step.bytesPerSecond * m_stepClock.elapsed() / 1000 - m_produced);
            if (allowed <= 0) {
                QTimer::singleShot(repeatTick, this, &HttpFixtureConnection::run);
                return;
            }
            QByteArray piece;
            piece.reserve(allowed);
            const qsizetype length = step.bytes.size();
            // Continues the pattern where the last piece broke off: with 36 bytes of pattern and
            // 16384 produced, the next piece starts at index 4.
            qsizetype at = m_produced % length;
            while (piece.size() < allowed) {
                const qsizetype take = std::min<qint64>(length - at, allowed - piece.size());
                piece.append(step.bytes.constData() + at, take);
                at = 0;
            }
            m_produced += piece.size();
            if (!send(piece))
                return;
            break;
        }
        }
    }
    if (m_phase == Phase::answer)
        finish();
}

bool HttpFixtureConnection::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    if (m_socket->write(bytes) == bytes.size())
        return true;
    closed();
    return false;
}

qint64 HttpFixtureConnection::unsentBytes() const
{
    qint64 unsent = m_socket->bytesToWrite();
    // Over TLS, bytes wait in two places: as plain text not yet encrypted and as encrypted data
    // not yet on the wire. Counting only one would let the other grow.
    if (auto *secure = qobject_cast<QSslSocket *>(m_socket))
        unsent += secure->encryptedBytesToWrite();
    return unsent;
}

void HttpFixtureConnection::drained()
{
    if (m_waitingForDrain && unsentBytes() <= lowWater) {
        m_waitingForDrain = false;
        run();
    }
}

void HttpFixtureConnection::finish()
{
    if (m_phase == Phase::closing || m_phase == Phase::closed)
        return;
    m_phase = Phase::closing;
    // Sends what is still buffered, then closes; disconnected() follows.
    m_socket->disconnectFromHost();
}

void HttpFixtureConnection::closed()
{
    // A lost connection can raise both errorOccurred and disconnected, and a failed send() comes
    // here too; only the first call counts.
    if (m_phase == Phase::closed)
        return;
    m_phase = Phase::closed;
    m_fixture->connectionClosed();
    // Deletion is deferred because run() or a signal of the child socket may still be on the
    // stack.
    deleteLater();
}
