#pragma once

// Why a stream source ended: one of the failures its sources report, kept as its own type so the
// owner can act on the kind, and able to describe itself in the user's words.

#include "VelumoraCore/Stream/ResponseHead.h"

#include <QString>

#include <optional>
#include <variant>

// The failures of stream sources that a listener may be shown (the HLS client uses some too).
struct StreamFailure {
    enum class Kind { status, notAudio, badAddress, tooManyRedirects, timeout, insecureRedirect };

    Kind kind = Kind::badAddress;
    qint64 statusCode = 0;              // status: the answer's code
    std::optional<QString> contentType; // notAudio: the answer's content type, lower-cased

    [[nodiscard]] static StreamFailure status(qint64 code) { return {Kind::status, code, std::nullopt}; }
    [[nodiscard]] static StreamFailure notAudio(std::optional<QString> type) { return {Kind::notAudio, 0, std::move(type)}; }
    [[nodiscard]] static StreamFailure badAddress() { return {Kind::badAddress, 0, std::nullopt}; }
    [[nodiscard]] static StreamFailure tooManyRedirects() { return {Kind::tooManyRedirects, 0, std::nullopt}; }
    [[nodiscard]] static StreamFailure timeout() { return {Kind::timeout, 0, std::nullopt}; }
    // A secure address sent the player on to a plain one, where anyone on the way could read and
    // change the sound and titles.
    [[nodiscard]] static StreamFailure insecureRedirect() { return {Kind::insecureRedirect, 0, std::nullopt}; }

    // The text in the user's language.
    [[nodiscard]] QString description() const;
    bool operator==(const StreamFailure &) const = default;
};

// An error of the network layer, with its own (English) text.
struct NetworkError {
    // Whose code it is: a socket's, or a network reply's (the HLS client's requests).
    enum class Layer { socket, reply };

    int code = 0; // QAbstractSocket::SocketError, or QNetworkReply::NetworkError for a reply
    QString message;
    Layer layer = Layer::socket;

    // The listener's words for the kind of failure; the message is the library's.
    [[nodiscard]] QString description() const;
    bool operator==(const NetworkError &) const = default;
};

// The HLS client's own failures.
struct HLSFailure {
    enum class Kind { unsupported, notAudio };

    Kind kind = Kind::notAudio;

    // Encrypted or fragmented MP4, or audio that is not MP3 or AAC.
    [[nodiscard]] static HLSFailure unsupported() { return {Kind::unsupported}; }
    // No usable playlist, no stream to choose, or an address that is not http or https.
    [[nodiscard]] static HLSFailure notAudio() { return {Kind::notAudio}; }

    [[nodiscard]] QString description() const;
    bool operator==(const HLSFailure &) const = default;
};

[[nodiscard]] size_t qHash(const HLSFailure &failure, size_t seed = 0);

class SourceError {
public:
    using Value = std::variant<StreamFailure, NetworkError, ResponseHead::ParseError, HLSFailure>;

    template <typename E>
        requires std::is_constructible_v<Value, E>
    SourceError(E error) : m_value(std::move(error))
    {
    }

    [[nodiscard]] QString description() const;
    // The library's own words for the event log: a network error's message, else empty.
    [[nodiscard]] QString detail() const;
    // The error as that type, or null when it is of another.
    template <typename E>
    [[nodiscard]] const E *get() const
    {
        return std::get_if<E>(&m_value);
    }
    [[nodiscard]] const Value &value() const { return m_value; }

    bool operator==(const SourceError &) const = default;

private:
    Value m_value;
};
