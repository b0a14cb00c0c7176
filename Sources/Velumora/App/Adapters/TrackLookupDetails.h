#pragma once

// The model's details lookup through the program's track-lookup cache.

#include "Velumora/Model/Ports/TrackDetailsLookup.h"

#include <QObject>

class TrackLookup;

class TrackLookupDetails final : public TrackDetailsLookup {
public:
    // The process's one lookup by default.
    explicit TrackLookupDetails(TrackLookup *lookup = nullptr);

    void details(const TrackInfo &track, Done done) override;

private:
    TrackLookup &m_lookup;
    // Answers arrive on this object's thread, and none after it is gone.
    QObject m_receiver;
};
