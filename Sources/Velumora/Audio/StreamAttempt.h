#pragma once

// One attempt at one stream address, as the engine and the probe make it: opens the stream
// connection, hands an HLS playlist answer on to the HLS client for the same attempt, makes the
// decoder for the answer's codec and feeds it the audio, whose PCM goes straight to the output.
// The owner hears what happened through its handlers, in stream order, on its queue.
//
// Queue only. cancel() lets go of the source and the decoder: no handler runs after it, not even
// from a feed in progress. The owner may cancel from inside a handler, but must keep the object
// alive until that handler has returned (it hands it to its queue to be destroyed).

#include "Velumora/Audio/EngineParts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

class StreamAttempt {
public:
    struct Handlers {
        // The answer's head as it came, before anything is made of it.
        std::function<void(const SourceEvent::Head &head)> onAnswer;
        // The same head once the decoder for its codec exists (not when it cannot be made).
        std::function<void(const SourceEvent::Head &head, StreamCodec codec)> onHead;
        // Audio bytes as the source delivered them, before they are decoded.
        std::function<void(const QByteArray &bytes)> onAudio;
        // Each buffer the decoder handed to the output.
        EngineParts::DecodedCallback onDecoded;
        std::function<void(const QHash<QString, QString> &fields)> onMetadata;
        // Terminal: the answer was a playlist of these addresses.
        std::function<void(const QList<QUrl> &urls)> onStreams;
        // The answer was an HLS playlist; the HLS client goes on in this attempt.
        std::function<void(const QUrl &playlist)> onHLS;
        // Terminal: the stream is over, with the failure that ended it (the source's, the
        // decoder's or the output's), or none when the server closed an audio stream.
        std::function<void(const std::optional<StreamError> &error)> onEnd;
        // The source's English notes.
        EngineParts::LogCallback onLog;
    };

    // Without decoding (a silent engine), audio is only handed to onAudio; without an output the
    // decoded PCM is dropped.
    StreamAttempt(EngineParts &parts, SerialQueue &queue, QString userAgent, bool decode, EngineParts::Output *output,
                  Handlers handlers);
    ~StreamAttempt();
    StreamAttempt(const StreamAttempt &) = delete;
    StreamAttempt &operator=(const StreamAttempt &) = delete;

    void start(const QUrl &url);
    void cancel();
    // See AudioSource::setReadingPaused; it holds for the HLS client that may follow.
    void setReadingPaused(bool paused);

    // "MP3, 44100 Hz, 2 ch"; none before the decoder knows.
    [[nodiscard]] std::optional<QString> formatDescription() const;

private:
    void open(const std::function<std::unique_ptr<AudioSource>(EngineParts::SourceCallback)> &make);
    void letGoOfSource();
    void handle(const SourceEvent &event);
    void handleHead(const SourceEvent::Head &head);
    void handleAudio(const QByteArray &bytes);

    EngineParts &m_parts;
    SerialQueue &m_queue;
    const QString m_userAgent;
    const bool m_decode;
    EngineParts::Output *const m_output;
    const Handlers m_handlers;

    bool m_cancelled = false;
    bool m_paused = false;
    std::unique_ptr<AudioSource> m_source;
    std::shared_ptr<bool> m_sourceLive; // false once the source is let go of: its late events are dropped
    std::shared_ptr<EngineParts::Decoder> m_decoder; // kept alive by a feed in progress
};
