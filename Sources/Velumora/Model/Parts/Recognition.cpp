/*
 * Names the song on air from the audio heard last. The tick's recognizeIfNeeded and the user's
 * requests meet in recognizeSong, which starts a recognition when there is enough audio; otherwise
 * a manual request polls through checkForSound and an automatic one gives up. The recognizer's
 * answer and a time-out both go to recognitionAnswered, which lets the first through to
 * finishRecognition, where state changes and signals follow. m_isRecognizing keeps recognizeSong
 * from overlapping a wait or a request, and m_lastRecognitionAttempt paces the automatic attempts,
 * also serving as their back-off when set ahead of now.
 */
#include "Velumora/Model/Parts/Recognition.h"

#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Recognizer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

const QString recognizeAutomaticallyKey = QStringLiteral("recognizeAutomatically");

// The audio handed to the recognizer: at most this much of what was heard last, and nothing
// below the least.
constexpr double recognitionSeconds = 12;
constexpr double leastRecognitionSeconds = 6;

// Earlier than any attempt: the next automatic one may run at once.
QDateTime distantPast()
{
    return QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC);
}

// Later than any attempt: automatic recognition stops for the rest of the run.
QDateTime distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

Recognition::Recognition(Recognizer &recognizer, PlaybackEngine *engine, const Player &player, const Listening &listening,
                         std::function<QDateTime()> now, UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_recognizer(recognizer), m_engine(engine), m_player(player), m_listening(listening),
      m_now(std::move(now)), m_defaults(defaults), m_lastRecognitionAttempt(distantPast())
{
    // The recognizer is only referenced here and may outlive this object, so its callback checks a
    // QPointer. The timers need no such check: with this as their context, Qt drops them when the
    // object is destroyed.
    m_recognizer.onConfigurationChanged = [self = QPointer<Recognition>(this)] {
        if (self)
            self->recognitionConfigurationChanged();
    };
}

void Recognition::readSettings()
{
    // Automatic recognition is on when nothing has been stored.
    m_recognizeAutomatically = m_defaults.boolean(recognizeAutomaticallyKey).value_or(true);
}

void Recognition::setResult(const std::optional<RecognitionResult> &value)
{
    if (m_result == value)
        return;
    m_result = value;
    Q_EMIT resultChanged();
}

void Recognition::setIsRecognizing(bool value)
{
    if (m_isRecognizing == value)
        return;
    m_isRecognizing = value;
    Q_EMIT isRecognizingChanged();
}

void Recognition::setRecognitionTrouble(const std::optional<RecognitionTrouble> &value)
{
    if (m_recognitionTrouble == value)
        return;
    m_recognitionTrouble = value;
    Q_EMIT recognitionTroubleChanged();
}

void Recognition::setRecognizeAutomatically(bool value)
{
    const bool changed = m_recognizeAutomatically != value;
    m_recognizeAutomatically = value;
    m_defaults.set(recognizeAutomaticallyKey, value);
    if (changed)
        Q_EMIT recognizeAutomaticallyChanged();
}

void Recognition::recognizeIfNeeded()
{
    const Player &player = m_player;
    // Audio goes to a third party only once the listener has set a service up.
    if (!m_recognizeAutomatically || !m_engine || player.state() != PlaybackState::playing || m_isRecognizing
        || !m_recognizer.isConfigured())
        return;
    // The station sends its own titles.
    if (player.track() && player.trackSource() != PlayedTrack::Source::shazam)
        return;
    // With the default timings, 60 seconds after the last attempt a station without a title is
    // tried again (30 needed), while one with a recognized title waits on (90 needed).
    const std::chrono::seconds interval = player.track() ? m_timings.recognizedInterval : m_timings.untitledInterval;
    // An attempt time in the future gives a negative difference, which is below either interval;
    // this is how the back-off and the stop after a refusal take hold.
    if (m_lastRecognitionAttempt.msecsTo(m_now()) >= std::chrono::milliseconds(interval).count())
        recognizeSong(false);
}

bool Recognition::recognitionConfigured() const
{
    return m_recognizer.isConfigured();
}

QUrl Recognition::recognitionTokenPage() const
{
    return m_recognizer.tokenPage();
}

bool Recognition::setRecognitionToken(const QString &token)
{
    return m_recognizer.setToken(token);
}

void Recognition::recognitionConfigurationChanged()
{
    // Only a refusal is lifted, since it put the last attempt far ahead and automatic attempts
    // would otherwise stay blocked under the new configuration. The back-off after an ordinary
    // failure runs on.
    if (m_recognitionTrouble == RecognitionTrouble::notAllowed) {
        setRecognitionTrouble(std::nullopt);
        m_lastRecognitionAttempt = distantPast();
    }
    Q_EMIT recognitionConfiguredChanged();
}

void Recognition::recognizeSong(bool manual)
{
    PlaybackEngine *engine = m_engine;
    const Player &player = m_player;
    if (!engine || m_isRecognizing || !player.state().isActive() || !player.currentStation())
        return;
    // Silence and too little audio both leave this empty and are treated alike.
    std::optional<SpectrumMeter::RecentAudio> audio;
    if (!engine->isSilent())
        audio = engine->recentAudio(recognitionSeconds, leastRecognitionSeconds);
    if (audio) {
        startRecognition(audio->samples, audio->sampleRate, player.currentStation()->id, manual);
        return;
    }
    // An automatic attempt leaves the last attempt as it was, so the next tick tries again.
    if (manual)
        waitForSound(player.currentStation()->id);
}

void Recognition::startRecognition(const QList<float> &samples, double sampleRate, const QString &stationID, bool manual)
{
    setIsRecognizing(true);
    if (manual)
        setResult(std::nullopt);
    // Taken at the start, so intervals run from start to start, and a manual request postpones the
    // next automatic one too.
    m_lastRecognitionAttempt = m_now();

    // The number is pending before the recognizer is called, so even an immediate answer is
    // accepted. The timer is not cancelled by an answer: if request 1 is answered after 5 seconds
    // and request 2 is under way when the first timer fires at 30, the numbers 1 and 2 differ and
    // it changes nothing.
    const quint64 request = ++m_recognitionRequests;
    m_pendingRecognition = request;
    const QPointer<Recognition> self(this);
    // One request that never answers must not keep every later one out.
    QTimer::singleShot(m_timings.recognitionTimeout, this, [this, request, stationID, manual] {
        const QString details = QStringLiteral("no answer within %1 seconds").arg(m_timings.recognitionTimeout.count() / 1000.0);
        recognitionAnswered(request,
                            RecognitionResult::failure(QCoreApplication::translate("Velumora", "Розпізнавання не відповіло"), details),
                            stationID, manual);
    });
    m_recognizer.recognize(samples, sampleRate, [self, request, stationID, manual](const RecognitionResult &result) {
        if (self)
            self->recognitionAnswered(request, result, stationID, manual);
    });
}

void Recognition::recognitionAnswered(quint64 request, const RecognitionResult &result, const QString &stationID, bool manual)
{
    // A late answer after the time-out, or a second answer, changes nothing.
    if (m_pendingRecognition != request)
        return;
    // Cleared before the result is applied: finishRecognition emits signals, and a slot that
    // started a new recognition would otherwise have its pending number wiped here.
    m_pendingRecognition.reset();
    finishRecognition(result, stationID, manual);
}

void Recognition::waitForSound(const QString &stationID)
{
    // Raised during the wait as well, so neither a tick nor a second request can start beside it.
    setIsRecognizing(true);
    setResult(std::nullopt);
    // The steady clock keeps the wait at its length when the system time is changed. The defaults
    // give a look every 500 milliseconds for about 20 seconds, some 40 looks.
    const auto deadline = std::chrono::steady_clock::now() + m_timings.soundWait;
    QTimer::singleShot(m_timings.soundStep, this, [this, stationID, deadline] { checkForSound(stationID, deadline); });
}

void Recognition::checkForSound(const QString &stationID, std::chrono::steady_clock::time_point deadline)
{
    PlaybackEngine *engine = m_engine;
    const Player &player = m_player;
    // Another station or stopped playback ends the wait quietly: the result stays empty instead of
    // reporting no sound.
    if (!player.currentStation() || player.currentStation()->id != stationID || !player.state().isActive() || !engine) {
        setIsRecognizing(false);
        return;
    }
    std::optional<SpectrumMeter::RecentAudio> audio;
    if (!engine->isSilent())
        audio = engine->recentAudio(recognitionSeconds, leastRecognitionSeconds);
    if (audio) {
        setIsRecognizing(false);
        startRecognition(audio->samples, audio->sampleRate, stationID, true);
        return;
    }
    // Tested after the audio, so sound that arrives by the last look is still used.
    if (std::chrono::steady_clock::now() >= deadline) {
        setIsRecognizing(false);
        setResult(RecognitionResult::noSound);
        return;
    }
    QTimer::singleShot(m_timings.soundStep, this, [this, stationID, deadline] { checkForSound(stationID, deadline); });
}

void Recognition::finishRecognition(const RecognitionResult &result, const QString &stationID, bool manual)
{
    // The flag is lowered and a manual result shown before the station check, so the user gets an
    // answer even after switching stations. Only the effects on the title, the trouble and the
    // pacing need the same station still active.
    setIsRecognizing(false);
    if (manual)
        setResult(result);
    const Player &player = m_player;
    if (!player.currentStation() || player.currentStation()->id != stationID || !player.state().isActive())
        return;

    switch (result.kind()) {
    case RecognitionResult::found: {
        if (!result.song())
            return;
        const RecognizedSong &song = *result.song();
        Q_EMIT logLine(QStringLiteral("Recognition: ") + song.track.display());
        setRecognitionTrouble(std::nullopt);
        // A station's own title is never replaced.
        if (player.track() && player.trackSource() != PlayedTrack::Source::shazam)
            return;
        // The player takes it at once: the history has opened its entry when the details follow.
        if (player.track() != song.track)
            Q_EMIT titleRecognized(song.track);
        // A song matched again skips the signal above but still sends its details for the running
        // play. Without a running play there is nothing to attach them to.
        if (const std::optional<QUuid> play = m_listening.currentPlayID())
            Q_EMIT songOnAir(song.track, *play, song.details);
        return;
    }
    case RecognitionResult::notAllowed:
        Q_EMIT logLine(QStringLiteral("The recognition service refuses: ") + result.details().value_or(QString()));
        setRecognitionTrouble(RecognitionTrouble::notAllowed);
        // Holds until the configuration changes or a manual request, which ignores this time,
        // records a new attempt.
        m_lastRecognitionAttempt = distantFuture();
        return;
    case RecognitionResult::failed:
        Q_EMIT logLine(QStringLiteral("Recognition failed: ") + result.details().value_or(result.message()));
        setRecognitionTrouble(RecognitionTrouble::failing);
        // The usual interval is added on top: with the defaults, the next automatic attempt comes
        // 600 + 30 = 630 seconds after the failure without a title, or 690 over a recognized one.
        // A time-out arrives here as well.
        m_lastRecognitionAttempt = m_now().addSecs(m_timings.failureBackOff.count());
        return;
    case RecognitionResult::notFound: {
        Q_EMIT logLine(QStringLiteral("Recognition: no match"));
        const std::optional<PlayedTrack> current = m_listening.history().current();
        // One miss does not remove a recognized title at once. With the default of 180 seconds, a
        // title on for 100 seconds stays and one on for 190 goes; a title from the stream is left
        // alone.
        if (player.trackSource() == PlayedTrack::Source::shazam && current
            && current->started.msecsTo(m_now()) > std::chrono::milliseconds(m_timings.unmatchedDrop).count()) {
            Q_EMIT recognizedTitleUnmatched();
        }
        return;
    }
    case RecognitionResult::noSound:
        return;
    }
}
