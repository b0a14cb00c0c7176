#pragma once

// Turns the audio an engine delivers into recording files, on a serial queue of its own. It runs
// at most two recordings at once: the continuous one (one file, or one per title), and the capture
// of the song on air, which starts with what was kept since the last title change. Files are cut
// at frame starts (MP3, AAC) or page starts (Ogg), named from the user's template, written as
// streamed or converted, and tagged. While anything records the computer does not go to sleep.
//
// The engine's raw events arrive through handle() on the engine's queue and are moved here in
// order; start, stop and saveSong come from the main thread. Status, finished recordings and log
// lines go back to the main thread in the order they happen.

#include "Platform/SerialQueue.h"
#include "Velumora/Recording/StreamCuts.h"
#include "Velumora/Model/Ports/Recorder.h"
#include "VelumoraCore/Recording/RecordedTrack.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/Stream/StreamCodec.h"
#include "VelumoraCore/TrackInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class TrackWriter;

class AudioRecorder final : public Recorder {
public:
    using Options = Recorder::Options;

    // What the recorder needs of its surroundings; tests give their own.
    struct Environment {
        std::function<QDateTime()> now;
        // Keeps the computer awake while the returned hold lives.
        std::function<std::shared_ptr<void>()> holdAwake;
    };

    // Untitled audio is held back this long for a title to name the file after.
    static constexpr double holdSeconds = 5.0;
    // The same for streams without frames, in bytes (this many still wait).
    static constexpr qsizetype holdBytes = 160000;
    // The song buffer's limit; past it the buffer empties until the next title. Only a recorder
    // that is not scheduled keeps one (a scheduled run never saves the song).
    static constexpr qsizetype songBufferLimit = 0x3000000;

    explicit AudioRecorder(bool scheduled);
    AudioRecorder(bool scheduled, Environment environment);
    // Stops the queue; files still open stay as far as written.
    ~AudioRecorder() override;

    void handle(const PlaybackEngine::RawEvent &event) override;
    void start(const Options &options, const Station &station) override;
    void stop() override;
    void saveSong(const Options &options) override;
    // Blocks until every file is closed; the records, continuous first. Logs and reports nothing.
    [[nodiscard]] QList<RecordedTrack> finishAll() override;

    // Waits until the work queued so far has run (for tests and probes).
    void waitUntilIdle();

private:
    struct Session;
    struct Chunk;
    struct SongBuffer {
        QByteArray data;
        qint64 samples = 0;
        QDateTime started;
        std::optional<TrackInfo> track;
        bool overflowed = false;
        // What a file made of the buffer must begin with.
        StreamCuts::Lead lead;
    };

    void handleOnQueue(const PlaybackEngine::RawEvent &event);
    void startOnQueue(const Options &options, const Station &station);
    void saveSongOnQueue(const Options &options);
    void process(const QByteArray &bytes);
    void write(const Chunk &chunk);
    void writeSession(const std::shared_ptr<Session> &session, Chunk chunk);
    void changeTrack();
    Expected<void, QString> open(Session &session, const StreamCuts::Lead &lead);
    Expected<void, QString> openHeld(Session &session);
    std::optional<RecordedTrack> closeFile(Session &session);
    void finishFile(Session &session);
    void drop(const std::shared_ptr<Session> &session);
    void fail(const std::shared_ptr<Session> &session, const QString &error);
    void updateActivity();
    void report();
    void log(const QString &line);
    [[nodiscard]] SongBuffer freshSong(const std::optional<TrackInfo> &track) const;
    void appendToSong(const Chunk &chunk, qint64 samples);
    [[nodiscard]] StreamCuts::Lead leadForChunk() const;
    [[nodiscard]] QList<std::shared_ptr<Session>> sessions() const;

    const bool m_scheduled;
    Environment m_environment;
    // Declared last of what the queue touches, so it stops before they go.
    std::optional<Station> m_station;
    StreamCodec m_codec = StreamCodec::unknown;
    std::optional<QUrl> m_streamURL;
    std::unique_ptr<StreamCuts> m_cuts;
    bool m_skipToFrame = true;
    // The end of the last chunk that is no whole frame yet.
    QByteArray m_carry;
    // The cuts that begin in it.
    QList<StreamCuts::Cut> m_carryCuts;
    // A FLAC stream's signature and metadata, which a file starting later must begin with.
    QByteArray m_flacHead;
    bool m_flacHeadComplete = false;
    qint64 m_connectionBytes = 0;
    std::optional<TrackInfo> m_track;
    bool m_trackChanged = false;
    SongBuffer m_song;
    std::shared_ptr<Session> m_continuous;
    std::shared_ptr<Session> m_songCapture;
    std::shared_ptr<void> m_activity;
    SerialQueue m_queue;
};
