#pragma once

// The command-line self tests. The program's entry asks first thing whether the command line
// wants one; a self test prints its findings to standard output and ends the process with a
// status a script can read (0 pass, 1 fail).

#include "Velumora/Audio/StreamProbe.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

struct Diagnostics {
    // A chosen self test, printing to the stream: its exit status.
    using SelfTest = std::function<int(QTextStream &)>;

    // Runs the self test the command line asks for, under an application object of its own
    // (no window system), and exits; returns, having made no application object, when it asks
    // for none.
    static void runIfRequested(int &argc, char **argv);

    // The self test that the arguments (the program path first) ask for, not yet run; none when
    // no option asks for one. Deciding needs no application object.
    [[nodiscard]] static std::optional<SelfTest> requested(const QStringList &arguments);
    // The same, run, printing to `out`: the exit status when a self test ran, none when no
    // option asked for one.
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
    // A COUNT or ROUNDS word: a whole decimal number with an optional sign that fits in 64 bits,
    // else the default.
    [[nodiscard]] static qint64 count(const QStringList &words, qsizetype index, qint64 fallback);

private:
    // Each output device in turn under one graph with an equalizer and half volume, then back to
    // the system's output: 0 when each took over, 1 otherwise.
    [[nodiscard]] static int probeOutputs(QTextStream &out);
    // Rapid schedule, play and reset rounds on one silent graph while the spectrum is read:
    // 0 without a hang, 1 when the graph cannot start, 2 when the rounds hung.
    [[nodiscard]] static int probeSwitching(qint64 rounds, QTextStream &out);
};
