/*
 * Passes each track to the lookup and hands its answer, which may be none, to the caller's
 * callback if one was given.
 */
#include "Velumora/App/Adapters/TrackLookupDetails.h"

#include "Velumora/Model/Services/TrackLookup.h"

TrackLookupDetails::TrackLookupDetails(TrackLookup *lookup) : m_lookup(lookup ? *lookup : TrackLookup::shared()) {}

void TrackLookupDetails::details(const TrackInfo &track, Done done)
{
    m_lookup.details(track, &m_receiver, [done = std::move(done)](std::optional<TrackDetails> details) {
        if (done)
            done(details);
    });
}
