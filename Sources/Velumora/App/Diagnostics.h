#pragma once

// The command-line self tests. The program's entry asks first thing whether the command line
// wants one; a self test prints its findings to standard output and ends the process with a
// status a script can read (0 pass, 1 fail).

#include "Velumora/Audio/StreamProbe.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

struct Diagnostics {
    // Runs the self test the process's arguments ask for and exits; returns when they ask for
    // none.
    static void runIfRequested();

    // The same for given arguments (the program path first), printing to `out`: the exit status
    // when a self test ran, none when no option asked for one.
    [[nodiscard]] static std::optional<int> run(const QStringList &arguments, QTextStream &out);

    // The report of one stream test, labelled with the address tested.
    static void printProbe(const StreamProbe::Result &result, const QString &label, QTextStream &out);
    // A stream test passes when some audio was decoded and nothing went wrong.
    [[nodiscard]] static bool passes(const StreamProbe::Result &result);

    // The engine test of one station and the test of every catalog stream (EngineProbe,
    // CatalogProbe), on the probes' catalog: their exit status.
    [[nodiscard]] static int probeEngine(const QString &stationID, double seconds, QTextStream &out);
    [[nodiscard]] static int probeCatalog(double seconds, QTextStream &out);

    // A SECONDS word: a number in plain decimal notation, else the default.
    [[nodiscard]] static double seconds(const QStringList &words, qsizetype index, double fallback);
};
