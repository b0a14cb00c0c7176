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
#include "VelumoraCore/Stream/ResponseHead.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <any>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class SerialQueue;

// An error type that can say what went wrong: a description() of its own or a describe() overload.
template <typename E>
concept DescribedError = requires(const E &error) {
    { error.description() } -> std::convertible_to<QString>;
} || requires(const E &error) {
    { describe(error) } -> std::convertible_to<QString>;
};

class StreamConnection final : public AudioSource {
public:
    // The failures of stream sources that a listener may be shown (HLS uses some of them too).
    struct Failure {
        enum class Kind { status, notAudio, badAddress, tooManyRedirects, timeout };

        Kind kind = Kind::badAddress;
        qint64 statusCode = 0;              // status: the answer's code
        std::optional<QString> contentType; // notAudio: the answer's content type, lower-cased

        [[nodiscard]] static Failure status(qint64 code) { return {Kind::status, code, std::nullopt}; }
        [[nodiscard]] static Failure notAudio(std::optional<QString> type) { return {Kind::notAudio, 0, std::move(type)}; }
        [[nodiscard]] static Failure badAddress() { return {Kind::badAddress, 0, std::nullopt}; }
        [[nodiscard]] static Failure tooManyRedirects() { return {Kind::tooManyRedirects, 0, std::nullopt}; }
        [[nodiscard]] static Failure timeout() { return {Kind::timeout, 0, std::nullopt}; }

        // The text in the user's language.
        [[nodiscard]] QString description() const;
        bool operator==(const Failure &) const = default;
    };

    // An error of the network layer, with its own (English) text.
    struct NetworkError {
        int code = 0; // QAbstractSocket::SocketError, or another layer's code
        QString message;

        [[nodiscard]] QString description() const { return message; }
        bool operator==(const NetworkError &) const = default;
    };

    // Why a source ended: a Failure, a ResponseHead::ParseError, a NetworkError, or another source's
    // own failure type. Anything with description() (or a describe() overload) can be held.
    class Error {
    public:
        template <typename E>
            requires(!std::is_same_v<std::remove_cvref_t<E>, Error> && DescribedError<std::remove_cvref_t<E>>)
        Error(E error) : m_value(std::move(error)), m_describe(&describeAs<std::remove_cvref_t<E>>)
        {
        }

        [[nodiscard]] QString description() const { return m_describe(m_value); }
        // The error as that type, or null when it is of another.
        template <typename E>
        [[nodiscard]] const E *get() const
        {
            return std::any_cast<E>(&m_value);
        }

    private:
        template <typename E>
        static QString describeAs(const std::any &value)
        {
            const E &error = std::any_cast<const E &>(value);
            if constexpr (requires { error.description(); })
                return error.description();
            else
                return describe(error);
        }

        std::any m_value;
        QString (*m_describe)(const std::any &);
    };

    struct Event {
        // A 2xx head of an audio stream, with the final address after redirects; once, first.
        struct Head {
            ResponseHead head;
            QUrl url;
        };
        // Audio bytes without chunk framing or metadata; never empty.
        struct Audio {
            QByteArray bytes;
        };
        // The fields of one complete, non-empty metadata block (the map itself may be empty).
        struct Metadata {
            QHash<QString, QString> fields;
        };
        // Terminal: the collected body named these stream addresses.
        struct Playlist {
            QList<QUrl> streams;
        };
        // Terminal: the collected body is an HLS playlist.
        struct Hls {
            QUrl url;
            QString text;
        };
        // Terminal: no error when the server closed an audio stream.
        struct End {
            std::optional<Error> error;
        };

        std::variant<Head, Audio, Metadata, Playlist, Hls, End> value;

        template <typename T>
        [[nodiscard]] const T *get() const
        {
            return std::get_if<T>(&value);
        }
        [[nodiscard]] bool isTerminal() const { return get<Playlist>() || get<Hls>() || get<End>(); }
    };

    using EventHandler = std::function<void(const Event &)>;

    // Time constants; tests shorten them.
    struct Settings {
        std::chrono::milliseconds connectTimeout{10000}; // until the TCP connection is up
        std::chrono::milliseconds stallTimeout{15000};   // without a received byte, in any phase
        // English log lines (a redirect from https to plain http); absent: the "velumora.stream"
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
