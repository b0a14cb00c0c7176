#pragma once

// Song recognition for stations that send no titles: automatic attempts on the model's tick,
// requests of the user with the wait for enough heard audio, and what each result does to the
// title on air. It reads the player and the history; a recognized title, a dropped one and the
// details found with it are announced, and the model connects them to the player and the title
// flow. The setting is written back at every assignment; a changed value is announced after it.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/RecognitionResult.h"
#include "Velumora/Model/RecognitionTrouble.h"
#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class Listening;
class PlaybackEngine;
class Player;
class Recognizer;

class Recognition final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    // The last result of a request of the user; automatic attempts leave it alone.
    Q_PROPERTY(std::optional<RecognitionResult> result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(bool isRecognizing READ isRecognizing WRITE setIsRecognizing NOTIFY isRecognizingChanged)
    Q_PROPERTY(std::optional<RecognitionTrouble> recognitionTrouble READ recognitionTrouble WRITE setRecognitionTrouble NOTIFY recognitionTroubleChanged)
    Q_PROPERTY(bool recognizeAutomatically READ recognizeAutomatically WRITE setRecognizeAutomatically NOTIFY recognizeAutomaticallyChanged)
    // A recognition service is set up (the listener gave a token for it).
    Q_PROPERTY(bool recognitionConfigured READ recognitionConfigured NOTIFY recognitionConfiguredChanged)

public:
    // The waits and intervals of recognition; tests shorten them.
    struct Timings {
        // A recognition that has not answered by then ends as failed, so that the next can run.
        std::chrono::milliseconds recognitionTimeout {30000};
        // A request of the user without enough heard audio looks again at every step, so long.
        std::chrono::milliseconds soundStep {500};
        std::chrono::milliseconds soundWait {20000};
        // Automatic recognition: the least time since the last attempt, without a title and over
        // a recognized one.
        std::chrono::seconds untitledInterval {30};
        std::chrono::seconds recognizedInterval {90};
        // The extra wait of automatic recognition after a failure.
        std::chrono::seconds failureBackOff {600};
        // A recognized title that the next attempt does not match is dropped once on this long.
        std::chrono::seconds unmatchedDrop {180};
    };

    // Follows the model's recognizer: a token given or forgotten is announced.
    // The engine may be none (a model without sound).
    Recognition(Recognizer &recognizer, PlaybackEngine *engine, const Player &player, const Listening &listening,
                std::function<QDateTime()> now, UserDefaults &defaults, QObject *parent);

    // Reads the setting, storing it without writing back.
    void readSettings();

    [[nodiscard]] const std::optional<RecognitionResult> &result() const { return m_result; }
    [[nodiscard]] bool isRecognizing() const { return m_isRecognizing; }
    [[nodiscard]] const std::optional<RecognitionTrouble> &recognitionTrouble() const { return m_recognitionTrouble; }
    [[nodiscard]] bool recognizeAutomatically() const { return m_recognizeAutomatically; }
    [[nodiscard]] bool recognitionConfigured() const;
    void setResult(const std::optional<RecognitionResult> &value);
    void setIsRecognizing(bool value);
    void setRecognitionTrouble(const std::optional<RecognitionTrouble> &value);
    void setRecognizeAutomatically(bool value);

    [[nodiscard]] const Timings &timings() const { return m_timings; }
    void setTimings(const Timings &timings) { m_timings = timings; }
    // When the last attempt started, or the time before which automatic attempts wait (not
    // observed).
    [[nodiscard]] const QDateTime &lastRecognitionAttempt() const { return m_lastRecognitionAttempt; }
    void setLastRecognitionAttempt(const QDateTime &at) { m_lastRecognitionAttempt = at; }

    // Where the listener gets a token for the recognition service; empty when there is none to get.
    [[nodiscard]] QUrl recognitionTokenPage() const;
    // Hands the listener's token to the recognizer, which keeps it in the secret store (empty
    // forgets it); false when the text cannot be a token.
    Q_INVOKABLE bool setRecognitionToken(const QString &token);

    // Recognizes the song on air: manual for a request of the user, which waits for enough heard
    // audio and is never held back by earlier failures.
    Q_INVOKABLE void recognizeSong(bool manual);
    // Automatic song recognition when a station sends no titles; the model's tick calls it.
    void recognizeIfNeeded();
    void startRecognition(const QList<float> &samples, double sampleRate, const QString &stationID, bool manual);
    // Waits for enough heard audio, then recognizes; "no sound" when none comes in time.
    void waitForSound(const QString &stationID);
    // Applies a recognition's result to the station it was made for, while it still plays.
    void finishRecognition(const RecognitionResult &result, const QString &stationID, bool manual);

Q_SIGNALS:
    void resultChanged();
    void isRecognizingChanged();
    void recognitionTroubleChanged();
    void recognizeAutomaticallyChanged();
    void recognitionConfiguredChanged();
    // A song was recognized on a station without titles of its own: it is to go on air.
    void titleRecognized(const TrackInfo &track);
    // The recognized title on air has not been matched again for long: it is to go.
    void recognizedTitleUnmatched();
    // A recognized title is on air as the history's running entry: its details, found with it
    // or to be looked up, belong to that play.
    void songOnAir(const TrackInfo &track, const QUuid &playID, const std::optional<TrackDetails> &known);
    // A line for the event log.
    void logLine(const QString &line);

private:
    void checkForSound(const QString &stationID, std::chrono::steady_clock::time_point deadline);
    void recognitionAnswered(quint64 request, const RecognitionResult &result, const QString &stationID, bool manual);
    // A token given or forgotten: a refusal of the last one no longer holds.
    void recognitionConfigurationChanged();

    Recognizer &m_recognizer;
    PlaybackEngine *m_engine;
    const Player &m_player;
    const Listening &m_listening;
    std::function<QDateTime()> m_now;
    UserDefaults &m_defaults;
    std::optional<RecognitionResult> m_result;
    bool m_isRecognizing = false;
    std::optional<RecognitionTrouble> m_recognitionTrouble;
    bool m_recognizeAutomatically = true;
    Timings m_timings;
    QDateTime m_lastRecognitionAttempt;
    // Recognitions are numbered; only the one under way may answer, and only once.
    quint64 m_recognitionRequests = 0;
    std::optional<quint64> m_pendingRecognition;
};
