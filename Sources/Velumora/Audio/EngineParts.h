#pragma once

// The pieces the radio engine and the stream probe drive: stream sources, decoders, the output
// graph and the system watchers. The program uses the real ones (StandardEngineParts); tests hand
// in their own to script what a source says or how full the output is.

#include "Platform/PCMBuffer.h"
#include "Velumora/Audio/AudioSource.h"
#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Audio/SourceEvent.h"
#include "Velumora/Audio/StreamError.h"
#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AudioOutput;
class NetworkWatcher;
class QObject;
class SerialQueue;

class EngineParts {
public:
    // Called on the owner's queue for every event of a source.
    using SourceCallback = std::function<void(const SourceEvent &)>;
    // An English note of a source for its owner's log (a refused redirect from https to plain http),
    // called on the owner's queue.
    using LogCallback = std::function<void(const QString &)>;

    // The output graph: plays queued buffers and counts what is queued and not yet heard.
    class Output {
    public:
        // What enqueue did to the graph: kept it as it was, or connected it for a new format, which
        // dropped what was queued and stopped the player.
        enum class Prepared { kept, renewed };

        virtual ~Output() = default;
        // Connects the graph for the buffer's format when it is a new one, starts the graph and
        // queues the buffer.
        [[nodiscard]] virtual Expected<Prepared, StreamError> enqueue(const PCMBufferRef &buffer) = 0;
        virtual void play() = 0;
        // Pauses the player and keeps what is queued.
        virtual void pause() = 0;
        // Drops what is queued and stops the player.
        virtual void reset() = 0;
        // Marks the output inactive, drops what is queued and stops the graph.
        virtual void stop() = 0;
        [[nodiscard]] virtual double queuedSeconds() const = 0;
        // Absent: the system's default output.
        virtual void setDevice(const std::optional<OutputDevice> &device) = 0;
        // The program's output graph behind this one, for volume, equalizer and meter; none for
        // stand-ins.
        [[nodiscard]] virtual AudioOutput *audioOutput() { return nullptr; }
    };

    // What its owner learns of one decoded buffer: its size, and what the output made of it.
    struct Decoded {
        qint64 frames = 0;
        double sampleRate = 0;
        bool renewed = false; // the output was set up anew for a new format
        std::optional<StreamError> outputFailure; // the output could not take it
    };
    using DecodedCallback = std::function<void(const Decoded &)>;

    // Turns the compressed bytes of one stream into PCM, which goes straight to the output it was
    // made for (none: decoded and dropped, as the probe wants); its owner hears of each buffer
    // through the callback, before feed returns.
    class Decoder {
    public:
        virtual ~Decoder() = default;
        [[nodiscard]] virtual Expected<void, StreamError> feed(const QByteArray &bytes) = 0;
        // Nothing more goes to the output or the callback, even from a feed in progress.
        virtual void detach() = 0;
        // "MP3, 44100 Hz, 2 ch"; none until the format is known.
        [[nodiscard]] virtual std::optional<QString> formatDescription() const = 0;
        [[nodiscard]] virtual qint64 decodedFrames() const = 0;
    };

    virtual ~EngineParts() = default;

    // A stream connection for one address, not yet started (the owner calls its start); it runs
    // on the queue and reports there.
    [[nodiscard]] virtual std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent,
                                                                  SerialQueue &queue, SourceCallback onEvent,
                                                                  LogCallback onLog) = 0;
    // An HLS client for a playlist already received, not yet started.
    [[nodiscard]] virtual std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text,
                                                               const QString &userAgent, SerialQueue &queue,
                                                               SourceCallback onEvent) = 0;
    [[nodiscard]] virtual Expected<std::unique_ptr<Decoder>, StreamError> makeDecoder(StreamCodec codec, Output *output,
                                                                                      DecodedCallback onDecoded) = 0;
    [[nodiscard]] virtual std::unique_ptr<Output> makeOutput() = 0;
    // Calls onWake on the context's thread each time the computer wakes; stops when the returned
    // object (a child of the context) is destroyed.
    [[nodiscard]] virtual std::unique_ptr<QObject> watchWake(QObject *context, std::function<void()> onWake) = 0;
    [[nodiscard]] virtual std::unique_ptr<NetworkWatcher> watchNetwork() = 0;
};
