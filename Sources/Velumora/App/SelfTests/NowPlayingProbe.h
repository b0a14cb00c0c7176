#pragma once

// The now-playing self test: a model of its own, without an engine, publishes a station and a
// title on the desktop's media controls (MPRIS on the session bus) as the program does; another
// connection reads back what the controls show, then again after a pause.

#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>

struct NowPlayingProbe {
    static constexpr char sampleStation[] = "ukrainian-radio";
    static constexpr char sampleArtist[] = "Velumora";
    static constexpr char sampleTitle[] = "Probe Song";

    // 0 when the title, artist, station and both states came back (the picture is only reported); 1 otherwise, without
    // the sample station (no line) or without test settings.
    [[nodiscard]] static int run(const StationCatalog &catalog, QTextStream &out);
};
