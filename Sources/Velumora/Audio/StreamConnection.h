#pragma once

// One attempt at one stream address: an HTTP/1.0 GET that asks for ICY metadata, over TCP or TLS,
// following redirects. It judges the answer's head, removes chunked coding and separates the ICY
// metadata blocks from the audio, or collects a playlist and hands over the addresses it names.
// Everything it learns reaches the owner as events, on the owner's queue, in stream order.
//
// Every step runs on the owner's SerialQueue; the sockets and timers live on its thread. A
// connection delivers at most one terminal event (playlist, hls or end) and nothing after it; one
// that is not cancelled always ends with one (the stall timer sees to that). Once cancel has run
// on the queue, nothing at all is delivered. One object serves one attempt.

#include "Velumora/Audio/AudioSource.h"
#include "Velumora/Audio/SourceEvent.h"
#include "VelumoraCore/Stream/ResponseHead.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class SerialQueue;

class StreamConnection final : public AudioSource {
public:
    using Event = SourceEvent;
    using Error = SourceError;
    using Failure = StreamFailure;
    using NetworkError = ::NetworkError;

    using EventHandler = std::function<void(const Event &)>;

    // Time constants; tests shorten them.
    struct Settings {
        std::chrono::milliseconds connectTimeout{10000}; // until the TCP connection is up
        std::chrono::milliseconds stallTimeout{15000};   // without a received byte, in any phase
        // English log lines (a refused redirect from https to plain http); absent: the "velumora.stream"
        // logging category.
        std::function<void(const QString &)> onLog;
    };

    static constexpr qsizetype headLimit = 16384;
    static constexpr qsizetype playlistLimit = 524288;
    static constexpr int redirectLimit = 5;
    static constexpr qint64 readSize = 65536;

    // Does no input or output; the queue must outlive the connection's work.
    StreamConnection(QUrl url, QString userAgent, SerialQueue &queue, EventHandler onEvent);
    StreamConnection(QUrl url, QString userAgent, SerialQueue &queue, EventHandler onEvent, Settings settings);
    ~StreamConnection() override;
    StreamConnection(const StreamConnection &) = delete;
    StreamConnection &operator=(const StreamConnection &) = delete;

    // The request sent for an address: the path and query as encoded, the Host field with the port
    // unless it is the scheme's own. None for an address that cannot be fetched (no host, another
    // scheme, or a target or host that would hold a blank or a control character).
    [[nodiscard]] static std::optional<QByteArray> request(const QUrl &url, const QString &userAgent);

    // Schedules the opening on the queue and returns at once. Call once.
    void start() override;
    // Stops the connection without an event. On the queue it takes effect at once (later pieces
    // of the current read are not delivered); from elsewhere it is scheduled there.
    void cancel() override;
    // While paused nothing more is read and the stall timer rests; the bytes already read are
    // handed on first.
    void setReadingPaused(bool paused) override;

private:
    class Private;
    std::shared_ptr<Private> d;
};
