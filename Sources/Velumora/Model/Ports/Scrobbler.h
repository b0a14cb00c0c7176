#pragma once

// What the model uses of the Last.fm connection: the title playing now and each title that ended.
//
// This class itself sends and queues nothing. The Last.fm client is adapted to it.

#include "VelumoraCore/Metadata/PlayedTrack.h"

class LastFMAccount;

class Scrobbler {
public:
    virtual ~Scrobbler() = default;

    // Reports the entry as playing now, when connected and scrobbling is on. Returns at once.
    virtual void nowPlaying(const PlayedTrack &track) { (void)track; }
    // An ended entry; finished when it ran out by itself. Returns at once.
    virtual void trackEnded(const PlayedTrack &track, bool finished) { (void)track, (void)finished; }
    // Writes what waits to be sent (the program's end).
    virtual void flush() {}
    // The account behind it, which the settings show; none for a build without Last.fm.
    [[nodiscard]] virtual LastFMAccount *account() const { return nullptr; }
};
