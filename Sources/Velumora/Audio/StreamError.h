#pragma once

// A failure of one stream attempt as the engine and the probe report it: the failing piece (source,
// decoder or output) has already put it into the user's words; the library's own words, when it
// gave any, follow for the event log.

#include <QString>

#include <optional>

struct StreamError {
    // The user-facing description, in the user's language.
    QString description;
    // A secure address sent the player on to a plain one: what the listener is told when the
    // station gives nothing else.
    bool insecureRedirect = false;
    // The server's status when it answered with one that carries no stream (404, 503…).
    std::optional<qint64> statusCode {};
    // What the network or sound library said ("Connection refused"), in English; may be empty.
    QString detail {};

    bool operator==(const StreamError &) const = default;
};
