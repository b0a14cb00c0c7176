#pragma once

// The station-logo self test: loads the logos of the first catalog stations that have one
// through logo boxes and an image cache, as the station views do, and reports which arrived,
// their size and whether each fills its square. The pictures are kept in a folder of the test's
// own, so every logo comes from its server.

#include "VelumoraCore/StationCatalog.h"

#include <QTextStream>

#include <chrono>

struct LogoProbe {
    struct Settings {
        // The longest wait for the logos; it ends sooner once every box has its answer.
        std::chrono::milliseconds wait {20000};
    };

    // 0 when at least one logo shows; 1 when none does (none to load included), or without test
    // settings.
    [[nodiscard]] static int run(qint64 count, const StationCatalog &catalog, QTextStream &out);
    [[nodiscard]] static int run(qint64 count, const StationCatalog &catalog, QTextStream &out, const Settings &settings);
};
