// Connection rounds and failover: which address to open next, how long to wait, when the station
// has failed, and how the late events of abandoned connections are kept out.

#include "Velumora/Audio/RadioEngine.h"

#include "Platform/SerialQueue.h"
#include "VelumoraCore/Localization.h"

#include <QTimer>

#include <algorithm>

void RadioEngine::teardown()
{
    if (m_connection) {
        m_connection->cancel();
        m_connection.reset();
    }
    if (m_connectionLive) {
        *m_connectionLive = false;
        m_connectionLive.reset();
    }
    if (m_decoderLive) {
        *m_decoderLive = false;
        m_decoderLive.reset();
    }
    m_decoder.reset();
    m_monitor.reset();
    if (!m_silent)
        outputPart().reset();
    m_buffering = true;
    m_readingHeld = false;
}

void RadioEngine::connect()
{
    teardown();
    if (!m_station)
        return;
    if (m_candidateIndex < m_candidates.size()) {
        ++m_session;
        m_buffering = true;
        m_playedFrames = 0;
        report(Status::connecting);
        const QUrl url = m_candidates.at(m_candidateIndex).url;
        log(QStringLiteral("Connecting to ") + url.toString(QUrl::FullyEncoded));
        openSource(url, [&](EngineParts::SourceCallback onEvent) {
            return m_parts->openStream(url, m_userAgent, *m_queue, std::move(onEvent), [this](const QString &line) { log(line); });
        });
        startMonitor();
        return;
    }

    ++m_round;
    const int rounds = m_reconnectRounds.load();
    if (m_round < rounds) {
        m_candidateIndex = 0;
        m_candidates.clear();
        for (const QUrl &url : m_station->streams)
            m_candidates.append(Candidate{url, 0});
        const auto wait = m_settings.roundWaitUnit * (qint64(1) << std::min(m_round, 30));
        log(m_station->name + QStringLiteral(": all mirrors failed, round ") + QString::number(m_round + 1)
            + QStringLiteral(" in ") + QString::number(std::chrono::duration_cast<std::chrono::seconds>(wait).count())
            + QStringLiteral(" s"));
        const quint64 session = m_session;
        m_queue->asyncAfter(wait, [this, session] {
            if (m_session == session)
                connect();
        });
        return;
    }

    report(Status::failure(Localization::text("Станція не відповідає")));
    log(m_station->name + QStringLiteral(": no mirror answered after ") + QString::number(rounds)
        + QStringLiteral(" rounds"));
    if (!m_silent)
        outputPart().stop();
    raw(RawStation{std::nullopt});
}

// Opens a source for the current session. Its events reach handle() only while the session is
// the same and the engine still holds the source: a source let go of mid-session (after a
// failure, or replaced by the HLS client) may still have events on their way.
void RadioEngine::openSource(const QUrl &url,
                             const std::function<std::unique_ptr<AudioSource>(EngineParts::SourceCallback)> &open)
{
    auto live = std::make_shared<bool>(true);
    const quint64 session = m_session;
    m_connection = open([this, session, live, url](const SourceEvent &event) {
        if (*live && m_session == session)
            handle(event, url);
    });
    m_connectionLive = live;
    m_readingHeld = false;
    if (m_connection)
        m_connection->start();
}

void RadioEngine::fail(const StreamError &error, const std::optional<QUrl> &url)
{
    log(QStringLiteral("Failed ") + (url ? url->toString(QUrl::FullyEncoded) : QString()) + QStringLiteral(": ") + error.description);
    const bool played = m_playedFrames > 0;
    teardown();
    if (!played)
        ++m_candidateIndex;
    retryAfter(played ? m_settings.retryAfterAudio : m_settings.retryBeforeAudio);
}

void RadioEngine::retryAfter(std::chrono::milliseconds wait)
{
    const quint64 session = m_session;
    m_queue->asyncAfter(wait, [this, session] {
        if (m_session == session && m_station)
            connect();
    });
}

std::optional<QUrl> RadioEngine::currentCandidate() const
{
    if (m_candidateIndex >= 0 && m_candidateIndex < m_candidates.size())
        return m_candidates.at(m_candidateIndex).url;
    return std::nullopt;
}
