#pragma once

// The command-line self tests. The program's entry asks first thing whether the command line
// wants one; a self test prints its findings to standard output and ends the process with a
// status a script can read (0 pass, 1 fail, 2 a hang).

#include "Velumora/Audio/StreamProbe.h"
#include "VelumoraCore/Expected.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

struct Diagnostics {
    // A chosen self test, printing to the stream: its exit status.
    using SelfTest = std::function<int(QTextStream &)>;

    // What the command line asks for: the option whose row runs, its words as the self test
    // takes them (numbers after their defaults and limits, in their shortest form), and the test.
    struct Request {
        QString option;
        QStringList words;
        SelfTest run;
        // Draws pictures or reads the desktop's palette: runs under a GUI application, off
        // screen.
        bool drawsPictures = false;
    };

    // No number on the command line makes a self test run for ever or loop without end.
    static constexpr double longestSeconds = 24 * 60 * 60;
    static constexpr qint64 largestCount = 1000000;

    // Runs the self test the command line asks for, under an application object of its own
    // (no window system), and exits; returns, having made no application object, when it asks
    // for none.
    static void runIfRequested(int &argc, char **argv);

    // The self test that the arguments (the program path first) ask for, not yet run; none when
    // no option asks for one. "--diagnose" anywhere wins; then the "--probe-" options are tried
    // in a fixed order, each at its first occurrence with the words right after it, and the
    // first that has the words it needs runs, wherever it stands. Deciding needs no application
    // object.
    [[nodiscard]] static std::optional<Request> requested(const QStringList &arguments);
    // The same, run, printing to `out`: the exit status when a self test ran, none when no
    // option asked for one.
    [[nodiscard]] static std::optional<int> run(const QStringList &arguments, QTextStream &out);
    // Runs a chosen self test with the English texts installed, then puts the language before back.
    static int runInEnglish(const Request &request, QTextStream &out);

    // The report of one stream test, labelled with the address tested.
    static void printProbe(const StreamProbe::Result &result, const QString &label, QTextStream &out);
    // A stream test passes when some audio was decoded and nothing went wrong.
    [[nodiscard]] static bool passes(const StreamProbe::Result &result);

    // The build, the program's identifier, its language, the system and the catalog's size.
    static int diagnose(QTextStream &out);

    // The engine test of one station and the test of every catalog stream (EngineProbe,
    // CatalogProbe), on the probes' catalog: their exit status.
    [[nodiscard]] static int probeEngine(const QString &stationID, double seconds, QTextStream &out);
    [[nodiscard]] static int probeCatalog(double seconds, QTextStream &out);

    // A SECONDS word: a number in plain decimal notation, held to 0…longestSeconds; the default
    // for any other word or none. A number too large for a double and the words of infinity and
    // NaN are an error (the text to print).
    [[nodiscard]] static Expected<double, QString> seconds(const QStringList &words, qsizetype index, double fallback);
    // A COUNT or ROUNDS word: a whole decimal number with an optional sign that fits in 64 bits,
    // held to 0…largestCount; else the default. A number no double holds (as for seconds) is an
    // error (the text to print).
    [[nodiscard]] static Expected<qint64, QString> count(const QStringList &words, qsizetype index, qint64 fallback);

    // Each output device in turn under one graph with an equalizer and half volume, then back to
    // the system's output: 0 when each took over, 1 otherwise.
    [[nodiscard]] static int probeOutputs(QTextStream &out);
    // Rapid schedule, play and reset rounds on one silent graph while the spectrum is read:
    // 0 without a hang, 1 when the graph cannot start, 2 when the rounds hung.
    [[nodiscard]] static int probeSwitching(qint64 rounds, QTextStream &out);

};
