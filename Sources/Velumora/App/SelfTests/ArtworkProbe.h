#pragma once

// The track-details self test: looks one track up in the track service the program uses and
// fetches its cover through an image cache, as the now-playing views do. The service's address
// comes from a copy of the listener's settings ("trackLookupAddress"); the lookup table and the
// pictures are kept in a folder of the test's own, so every answer comes from the network.

#include <QString>
#include <QTextStream>

#include <chrono>

struct ArtworkProbe {
    struct Settings {
        // For the lookup and the cover together.
        std::chrono::milliseconds deadline {30000};
    };

    // 0 when the service answered in time (a track it does not know and a cover that is not
    // there are answers); 1 when the service or the cover's server did not answer, when the
    // deadline passed, or without test settings.
    [[nodiscard]] static int run(const QString &artist, const QString &title, QTextStream &out);
    [[nodiscard]] static int run(const QString &artist, const QString &title, QTextStream &out, const Settings &settings);
};
