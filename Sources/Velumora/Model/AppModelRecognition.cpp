// Song recognition for stations that send no titles: automatic attempts on the tick, requests of
// the user, the wait for enough heard audio, and what each result does to the title on air.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Recognizer.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The audio handed to the recognizer: at most this much of what was heard last, and nothing
// below the least.
constexpr double recognitionSeconds = 12;
constexpr double leastRecognitionSeconds = 6;

// Later than any attempt: automatic recognition stops for the rest of the run.
const QDateTime distantFuture = QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);

} // namespace

// Runs on each tick and starts an attempt only when every condition holds. A title that itself
// came from recognition does not stop it, so the song is checked again and can be replaced or
// dropped once the music changes.
void AppModel::recognizeIfNeeded()
{
    // Audio goes to a third party only once the listener has set a service up.
    if (!m_recognizeAutomatically || !m_engine || m_player->state() != PlaybackState::playing || m_isRecognizing
        || !m_recognizer->isConfigured())
        return;
    // The station sends its own titles.
    if (m_player->track() && m_player->trackSource() != PlayedTrack::Source::shazam)
        return;
    // A recognized title and no title at all each have their own interval.
    const std::chrono::seconds interval = m_player->track() ? m_trackTimings.recognizedInterval : m_trackTimings.untitledInterval;
    // The last attempt may lie in the future, after a failure or a refusal. msecsTo is then
    // negative, so the condition stays false until that time plus the interval has passed.
    if (m_lastRecognitionAttempt.msecsTo(m_now()) >= std::chrono::milliseconds(interval).count())
        recognizeSong(false);
}

bool AppModel::recognitionConfigured() const
{
    return m_recognizer->isConfigured();
}

QUrl AppModel::recognitionTokenPage() const
{
    return m_recognizer->tokenPage();
}

bool AppModel::setRecognitionToken(const QString &token)
{
    return m_recognizer->setToken(token);
}

// Only a refusal is lifted by new settings; the back-off after an ordinary failure keeps running.
// The trouble is cleared together with the time that finishRecognition had set to distantFuture.
void AppModel::recognitionConfigurationChanged()
{
    if (m_recognitionTrouble == RecognitionTrouble::notAllowed) {
        setRecognitionTrouble(std::nullopt);
        // A moment so long past that any interval has elapsed, so the next tick may try at once.
        m_lastRecognitionAttempt = QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC);
    }
    Q_EMIT recognitionConfiguredChanged();
}

// Automatic and manual requests both come through here. With enough audio the request starts at
// once; without it only a manual one goes on to wait, and an automatic one ends without a trace.
void AppModel::recognizeSong(bool manual)
{
    // m_isRecognizing covers the wait for sound as well as a running request, so the two cannot
    // overlap.
    if (!m_engine || m_isRecognizing || !m_player->state().isActive() || !m_player->currentStation())
        return;
    std::optional<SpectrumMeter::RecentAudio> audio;
    if (!m_engine->isSilent())
        audio = m_engine->recentAudio(recognitionSeconds, leastRecognitionSeconds);
    if (audio) {
        startRecognition(audio->samples, audio->sampleRate, m_player->currentStation()->id, manual);
        return;
    }
    // An automatic attempt leaves the last attempt as it was, so the next tick tries again.
    if (manual)
        waitForSound(m_player->currentStation()->id);
}

// Marks the model busy, then lets the recognizer's answer and a timer race; recognitionAnswered
// takes whichever comes first. The attempt is dated at its start, so the interval does not count
// from the answer, though a failure or refusal later moves that date on.
void AppModel::startRecognition(const QList<float> &samples, double sampleRate, const QString &stationID, bool manual)
{
    setIsRecognizing(true);
    if (manual)
        setRecognition(std::nullopt);
    m_lastRecognitionAttempt = m_now();

    // The number ties an answer to its request. If request 7 times out and 8 is started, a late
    // answer to 7 finds 8 pending and is dropped. It is stored before recognize is called, so even
    // an immediate answer would match.
    const quint64 request = ++m_recognitionRequests;
    m_pendingRecognition = request;
    // The recognizer's callback may outlive the model, hence the guarded pointer. The timer needs
    // none, because the model is its context object and its destruction cancels the call.
    const QPointer<AppModel> self(this);
    // One request that never answers must not keep every later one out.
    QTimer::singleShot(m_trackTimings.recognitionTimeout, this, [this, request, stationID, manual] {
        // The time-out is counted in milliseconds: 1500 gives "1.5 seconds".
        const QString details = QStringLiteral("no answer within %1 seconds").arg(m_trackTimings.recognitionTimeout.count() / 1000.0);
        recognitionAnswered(request,
                            RecognitionResult::failure(QCoreApplication::translate("Velumora", "Розпізнавання не відповіло"), details),
                            stationID, manual);
    });
    m_recognizer->recognize(samples, sampleRate, [self, request, stationID, manual](const RecognitionResult &result) {
        if (self)
            self->recognitionAnswered(request, result, stationID, manual);
    });
}

void AppModel::recognitionAnswered(quint64 request, const RecognitionResult &result, const QString &stationID, bool manual)
{
    // A late answer after the time-out, or a second answer, changes nothing.
    if (m_pendingRecognition != request)
        return;
    // Cleared before the result is handled, so the loser of the race no longer matches.
    m_pendingRecognition.reset();
    finishRecognition(result, stationID, manual);
}

// Holds the busy flag for the whole wait and clears the previous result. The deadline is on the
// steady clock, so a change of the wall clock neither shortens nor lengthens the wait.
void AppModel::waitForSound(const QString &stationID)
{
    setIsRecognizing(true);
    setRecognition(std::nullopt);
    const auto deadline = std::chrono::steady_clock::now() + m_trackTimings.soundWait;
    QTimer::singleShot(m_trackTimings.soundStep, this, [this, stationID, deadline] { checkForSound(stationID, deadline); });
}

// One step of the wait. Each call either ends it, clearing the busy flag, or arms one more
// single-shot timer with the same station and deadline.
void AppModel::checkForSound(const QString &stationID, std::chrono::steady_clock::time_point deadline)
{
    // Another station or stopped playback ends the wait silently, with no result shown.
    if (!m_player->currentStation() || m_player->currentStation()->id != stationID || !m_player->state().isActive() || !m_engine) {
        setIsRecognizing(false);
        return;
    }
    std::optional<SpectrumMeter::RecentAudio> audio;
    if (!m_engine->isSilent())
        audio = m_engine->recentAudio(recognitionSeconds, leastRecognitionSeconds);
    if (audio) {
        setIsRecognizing(false);
        startRecognition(audio->samples, audio->sampleRate, stationID, true);
        return;
    }
    // Tested after the audio, so the last look still counts. The wait can overrun by a step: with
    // a limit of 10 s and steps of 3 s, looks at 3, 6 and 9 s are followed by a last one at about
    // 12 s.
    if (std::chrono::steady_clock::now() >= deadline) {
        setIsRecognizing(false);
        setRecognition(RecognitionResult::noSound);
        return;
    }
    QTimer::singleShot(m_trackTimings.soundStep, this, [this, stationID, deadline] { checkForSound(stationID, deadline); });
}

// The user sees the result of a manual request even if the station has changed meanwhile. All that
// follows, the title, the trouble and the next attempt's time, applies only while the same station
// is still active.
void AppModel::finishRecognition(const RecognitionResult &result, const QString &stationID, bool manual)
{
    setIsRecognizing(false);
    if (manual)
        setRecognition(result);
    if (!m_player->currentStation() || m_player->currentStation()->id != stationID || !m_player->state().isActive())
        return;

    switch (result.kind()) {
    case RecognitionResult::found: {
        if (!result.song())
            return;
        const RecognizedSong &song = *result.song();
        m_eventLog->addLog(QStringLiteral("Recognition: ") + song.track.display());
        setRecognitionTrouble(std::nullopt);
        // A station's own title is never replaced.
        if (m_player->track() && m_player->trackSource() != PlayedTrack::Source::shazam)
            return;
        // The same song found again leaves the title as it is; only the details lookup below runs
        // again.
        if (m_player->track() != song.track) {
            // The source goes first, so that it is already right when the title changes.
            m_player->setTrackSource(PlayedTrack::Source::shazam);
            m_player->setTrack(song.track);
        }
        // The play ID is read after setTrack, so it is the one current after the change. The
        // recognizer's own details go in as the known ones and win over the lookup's, field by
        // field.
        if (m_listening->currentPlayID())
            m_trackFlow->lookUpDetails(song.track, *m_listening->currentPlayID(), song.details);
        return;
    }
    case RecognitionResult::notAllowed:
        m_eventLog->addLog(QStringLiteral("The recognition service refuses: ") + result.details().value_or(QString()));
        setRecognitionTrouble(RecognitionTrouble::notAllowed);
        // Holds back only the automatic attempts. A manual request does not look at this time, and
        // overwrites it when it starts.
        m_lastRecognitionAttempt = distantFuture;
        return;
    case RecognitionResult::failed:
        m_eventLog->addLog(QStringLiteral("Recognition failed: ") + result.details().value_or(result.message()));
        setRecognitionTrouble(RecognitionTrouble::failing);
        // The back-off comes on top of the usual interval: with 300 s and an interval of 60 s, the
        // next automatic attempt is due after 360 s.
        m_lastRecognitionAttempt = m_now().addSecs(m_trackTimings.failureBackOff.count());
        return;
    case RecognitionResult::notFound: {
        m_eventLog->addLog(QStringLiteral("Recognition: no match"));
        const std::optional<PlayedTrack> current = m_listening->history().current();
        // One miss does not take a recognized title away at once; it goes only when its history
        // entry began longer ago than unmatchedDrop. A title the station sent is left alone.
        if (m_player->trackSource() == PlayedTrack::Source::shazam && current
            && current->started.msecsTo(m_now()) > std::chrono::milliseconds(m_trackTimings.unmatchedDrop).count()) {
            m_player->setTrackSource(PlayedTrack::Source::stream);
            m_player->setTrack(std::nullopt);
        }
        return;
    }
    case RecognitionResult::noSound:
        return;
    }
}
