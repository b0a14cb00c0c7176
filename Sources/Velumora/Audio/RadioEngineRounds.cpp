// Phases, connection rounds and failover: which address to open next, how long to wait, when the
// station has failed, and how the late events of abandoned connections are kept out.

#include "Velumora/Audio/RadioEngine.h"

#include "Platform/SerialQueue.h"
#include "Velumora/Audio/SourceError.h"
#include "Velumora/Audio/StreamAttempt.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/PublicAddress.h"

#include <QTimer>

#include <algorithm>

// Moves to a phase, together with what it means for the output and the reported status. Waiting is
// the exception: it reports nothing and leaves the output alone, so between attempts the owner
// still has the status of the phase before. A silent engine skips each output call but reports
// just the same.
void RadioEngine::enter(Phase phase, const std::optional<QString> &failure)
{
    m_phase = phase;
    switch (phase) {
    case Phase::stopped:
        if (!m_silent)
            outputPart().stop();
        report(Status::stopped);
        break;
    case Phase::connecting:
        report(Status::connecting);
        break;
    case Phase::buffering:
        if (!m_silent)
            outputPart().pause();
        report(Status::buffering);
        break;
    case Phase::playing:
        if (!m_silent)
            outputPart().play();
        // Playing clears the count of rounds, so a later break gets the full allowance again, not
        // what an earlier one left over.
        m_round = 0;
        report(Status::playing);
        break;
    case Phase::waiting:
        break;
    case Phase::failed:
        if (!m_silent)
            outputPart().stop();
        report(Status::failure(failure.value_or(QString())));
        break;
    }
}

// Drops the current connection with its monitor and queued sound. Raising m_attempt also voids the
// waits begun by afterWait, which compare that number before they run.
void RadioEngine::release()
{
    ++m_attempt;
    if (m_stream) {
        m_stream->cancel();
        // Possibly inside one of its own handlers: it goes once they have returned.
        m_queue->async([stream = std::move(m_stream)] {});
    }
    m_monitor.reset();
    if (!m_silent)
        outputPart().reset();
    m_readingHeld = false;
}

// Picks the next step once the old connection is gone: another mirror, another round, or failure.
// With a limit of 3 rounds, m_round 0 and 1 lead to a new round and 2 gives up, so the list is
// gone through three times.
void RadioEngine::connect()
{
    release();
    if (!m_station)
        return;
    if (m_candidateIndex < m_candidates.size())
        openNext();
    else if (m_round + 1 < m_reconnectRounds.load())
        startNextRound();
    else
        giveUp();
}

// Needs m_candidateIndex within m_candidates, which connect has just checked. m_gotAudio is
// cleared first because fail judges each attempt by it.
void RadioEngine::openNext()
{
    m_gotAudio = false;
    m_scheduledFrames = 0;
    enter(Phase::connecting);
    const QUrl url = m_candidates.at(m_candidateIndex).url;
    log(QStringLiteral("Connecting to ") + PublicAddress::text(url));
    StreamAttempt::Handlers handlers;
    handlers.onHead = [this](const SourceEvent::Head &head, StreamCodec codec) { handleHead(head, codec); };
    handlers.onAudio = [this](const QByteArray &bytes) { handleAudio(bytes); };
    handlers.onDecoded = [this](const EngineParts::Decoded &decoded) { received(decoded); };
    handlers.onMetadata = [this](const QHash<QString, QString> &fields) { handleMetadata(fields); };
    // The address is captured by value: the handler outlives this call, and m_candidateIndex may
    // have moved on when it runs.
    handlers.onStreams = [this, url](const QList<QUrl> &urls) { handleStreams(urls, url); };
    // The monitor and the output go on with the HLS client.
    handlers.onHLS = [this](const QUrl &playlist) { log(QStringLiteral("HLS ") + PublicAddress::text(playlist)); };
    handlers.onEnd = [this, url](const std::optional<StreamError> &error) { handleEnd(error, url); };
    handlers.onLog = [this](const QString &line) { log(line); };
    m_stream = std::make_shared<StreamAttempt>(*m_parts, *m_queue, m_userAgent, !m_silent,
                                               m_silent ? nullptr : &outputPart(), std::move(handlers));
    m_readingHeld = false;
    m_stream->start(url);
    startMonitor();
}

// Begins another pass with the station's own addresses at index 0, whatever the list held in the
// round before.
void RadioEngine::startNextRound()
{
    ++m_round;
    m_candidateIndex = 0;
    m_candidates.clear();
    for (const QUrl &url : m_station->streams)
        m_candidates.append(Candidate{url, 0});
    // The wait doubles with each round. m_round was raised just above, so with a unit of 1 s the
    // waits are 2 s, 4 s, 8 s. The exponent stops at 30 to keep the shift within 64 bits.
    const auto wait = m_settings.roundWaitUnit * (qint64(1) << std::min(m_round, 30));
    log(m_station->name + QStringLiteral(": all mirrors failed, round ") + QString::number(m_round + 1) + QStringLiteral(" in ")
        + QString::number(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + QStringLiteral(" s"));
    enter(Phase::waiting);
    afterWait(wait, [this] { connect(); });
}

// m_lastInsecure is set anew by each call of fail, so the reason shown comes from the latest
// failure and not from all the mirrors.
void RadioEngine::giveUp()
{
    const int rounds = m_reconnectRounds.load();
    ++m_round;
    // A station that only sends the player on to plain http did answer: the listener is told why.
    enter(Phase::failed, m_lastInsecure ? StreamFailure::insecureRedirect().description() : Localization::text("Станція не відповідає"));
    log(m_station->name + QStringLiteral(": no mirror answered after ") + QString::number(rounds) + QStringLiteral(" rounds"));
    raw(RawStation{std::nullopt});
}

// Chooses between the same address and the next. One that had given audio keeps its index and is
// tried again; one that gave none is passed over. With two mirrors, silent failures move the index
// from 0 to 1 to 2, where connect turns to a new round or gives up.
void RadioEngine::fail(const StreamError &error, const std::optional<QUrl> &url)
{
    log(QStringLiteral("Failed ") + (url ? PublicAddress::text(*url) : QString()) + QStringLiteral(": ") + error.description +
        (error.detail.isEmpty() ? QString() : QStringLiteral(" (") + error.detail + QLatin1Char(')')));
    m_lastInsecure = error.insecureRedirect;
    const bool played = m_gotAudio;
    // Must come before retryAfter: release raises m_attempt, and a wait begun earlier would find
    // the number changed and do nothing.
    release();
    if (!played)
        ++m_candidateIndex;
    retryAfter(played ? m_settings.retryAfterAudio : m_settings.retryBeforeAudio);
}

void RadioEngine::retryAfter(std::chrono::milliseconds wait)
{
    enter(Phase::waiting);
    afterWait(wait, [this] {
        if (m_station)
            connect();
    });
}

// Runs the work only if no release came in between, so a wait needs no cancelling. A wait begun at
// attempt 5 does nothing once release has made it 6.
void RadioEngine::afterWait(std::chrono::milliseconds wait, std::function<void()> work)
{
    const quint64 attempt = m_attempt;
    m_queue->asyncAfter(wait, [this, attempt, work = std::move(work)] {
        if (m_attempt == attempt)
            work();
    });
}

// Absent when the index is past the end, as it is after the last mirror failed and before the next
// round resets it.
std::optional<QUrl> RadioEngine::currentCandidate() const
{
    if (m_candidateIndex >= 0 && m_candidateIndex < m_candidates.size())
        return m_candidates.at(m_candidateIndex).url;
    return std::nullopt;
}
