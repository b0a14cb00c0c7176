#pragma once

// A failure of one stream attempt as the engine and the probe report it: the failing piece (source,
// decoder or output) has already put it into the user's words; the library's own words, when it
// gave any, follow for the event log.

#include <QString>

struct StreamError {
    // The user-facing description, in the user's language.
    QString description;
    // What the network or sound library said ("Connection refused"), in English; may be empty.
    QString detail {};

    bool operator==(const StreamError &) const = default;
};
