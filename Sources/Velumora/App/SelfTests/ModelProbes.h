#pragma once

// The self tests of the model that need no network and no sound: the catalog search with its
// timings, and the sleep timer that stops after the current track. Each makes a model of its own
// without an engine, on test settings of its own, and gives its exit status.

#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>

struct ModelProbes {
    // The catalog station the sleep-timer test plays (it must be in the catalog).
    static constexpr char sampleStation[] = "ukrainian-radio";

    // Searches the catalog as the search field does, twice (the first builds the index), and
    // lists the first six stations found: 0, or 1 without test settings.
    [[nodiscard]] static int search(const QString &query, const StationCatalog &catalog, QTextStream &out);
    // Arms the sleep timer by a title change, looks at its fade one second in and at the pause
    // after it: 0 when it armed, faded and paused, 1 otherwise or without the sample station.
    [[nodiscard]] static int sleepTimer(const StationCatalog &catalog, QTextStream &out);
};
