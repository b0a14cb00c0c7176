#pragma once

// The station-logo self test: loads the logos of the first stations that have one (the
// catalog's, then the library's own records, read and left as they are) through logo boxes and an
// image cache, as the station views do, and reports which arrived, their size and whether each
// fills its square. The pictures are kept in a folder of the test's own, so every logo comes from
// its server.

#include "VelumoraCore/Library.h"
#include "VelumoraCore/StationCatalog.h"

#include <QList>
#include <QTextStream>

#include <chrono>
#include <optional>

struct LogoProbe {
    struct Settings {
        // The longest wait for the logos; it ends sooner once every box has its answer.
        std::chrono::milliseconds wait {20000};
    };

    // 0 when at least one logo shows; 1 when none does (none to load included, which it says when
    // no station names a logo), or without test settings.
    [[nodiscard]] static int run(qint64 count, const StationCatalog &catalog, QTextStream &out);
    [[nodiscard]] static int run(qint64 count, const StationCatalog &catalog, QTextStream &out, const Settings &settings);

    // The stations with a logo address, each once: the catalog's in its order, then the library's
    // records in the library's order.
    [[nodiscard]] static QList<Station> withLogos(const StationCatalog &catalog, const std::optional<Library> &library);
};
