#pragma once

// What the model uses of the track lookup: album, cover and length of a title, from the cache
// or an online search.
//
// This class itself finds nothing: every lookup answers none at once. The lookup cache is
// adapted to it.

#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <functional>
#include <optional>

class TrackDetailsLookup {
public:
    using Done = std::function<void(const std::optional<TrackDetails> &details)>;

    virtual ~TrackDetailsLookup() = default;

    // The callback runs once, on the main thread; none on any failure or when nothing matches.
    virtual void details(const TrackInfo &track, Done done)
    {
        (void)track;
        if (done)
            done(std::nullopt);
    }
};
