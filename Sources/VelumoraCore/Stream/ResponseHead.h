#pragma once

// The head of an HTTP or ICY answer: found in the bytes received so far, parsed into its status
// line and header lines, with the few facts the player reads from it.

#include "VelumoraCore/Expected.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

struct ResponseHead {
    // No user-facing text: these end one attempt, which the engine logs and retries.
    enum class ParseError { tooLong, notAResponse };

    // A complete head and where its body starts in the bytes given to parse.
    struct Parsed;

    QString protocolName;             // "HTTP/1.0", "HTTP/1.1", "ICY"
    qint64 statusCode = 0;
    QHash<QString, QString> headers;  // lower-cased names, trimmed values; the first line of a name wins

    bool operator==(const ResponseHead &) const = default;

    // Bytes from the first byte of the answer. Nothing yet (std::nullopt) while more bytes are
    // needed; reads no more than the first limit + 4 bytes.
    [[nodiscard]] static Expected<std::optional<Parsed>, ParseError> parse(QByteArrayView data, qsizetype limit);

    [[nodiscard]] std::optional<qint64> metaInterval() const;
    [[nodiscard]] std::optional<QString> contentType() const;
    [[nodiscard]] bool isRedirect() const;
    [[nodiscard]] std::optional<QString> location() const;
    [[nodiscard]] bool isChunked() const;
    [[nodiscard]] std::optional<QString> stationName() const;
    [[nodiscard]] std::optional<qint64> bitrate() const;

    [[nodiscard]] std::optional<QString> header(const char *lowerCaseName) const;
};

struct ResponseHead::Parsed {
    ResponseHead head;
    qsizetype bodyOffset = 0;

    bool operator==(const Parsed &) const = default;
};

// A short English text for log lines.
[[nodiscard]] QString describe(ResponseHead::ParseError error);
