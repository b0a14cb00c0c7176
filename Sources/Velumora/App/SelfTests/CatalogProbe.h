#pragma once

// The catalog self test: tests every stream address of every catalog station with the stream
// tester, six at a time on worker threads, and counts how many play. The caller's thread only
// hands out the work and waits; the report comes in catalog order, whatever order the tests end in.

#include "Velumora/Audio/StreamProbe.h"
#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>
#include <QUrl>

#include <functional>

class CatalogProbe {
public:
    // Tests one address for some seconds; blocks its worker until the test is over.
    using Tester = std::function<StreamProbe::Result(const QUrl &url, double seconds)>;

    struct Settings {
        int concurrency = 6; // tests at once
    };

    // Names a catalog file to test in place of the built-in one (test catalogs of loopback
    // stations); the engine test reads it too.
    static constexpr char catalogVariable[] = "VELUMORA_PROBE_CATALOG";

    // The catalog the probes work on: the built-in one, or the file the variable names; an empty
    // catalog of version 1 when it cannot be read or decoded.
    [[nodiscard]] static StationCatalog catalog();

    // Prints each address's report and the count line to `out`: the exit status (0 every stream
    // plays, 1 any fails or there is none).
    [[nodiscard]] static int run(const StationCatalog &catalog, double seconds, QTextStream &out);
    // The same with another tester (tests).
    [[nodiscard]] static int run(const StationCatalog &catalog, double seconds, QTextStream &out, const Tester &test,
                                 Settings settings);
};
