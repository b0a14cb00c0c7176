// The program's start with a small and a large library: the installed-shape program, started as
// a user starts it on a private X server with Mesa (no backend forced), with 1, 5,000 or 40,000
// library stations (the large ones in 20 folders). It prints the time from the start of the
// process to the main window's first frame, and the resident memory once the favourites page
// (the whole library) shows. No sound plays: the cost measured is the views'.
//
//     build/default/Benchmarks/LibrarySizeBenchmark
//     VELUMORA_BENCHMARK_LOG=/tmp/library …   keeps the program's memory map of each run
//         (/tmp/library.5000.smaps); VELUMORA_BENCHMARK_PROGRAM runs another build of the program

#include "ProcessFigures.h"
#include "ProgramSession.h"
#include "Support/DBusSession.h"
#include "Support/PeerTools.h"
#include "Support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int patience = 120000;

void StartWithLibrary(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "LibrarySizeBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const int stations = int(state.range(0));
    const QString missing = PeerTools::missingProgramMessage(DBusSession::programs() + QStringList{QStringLiteral("xdotool")});
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toStdString().c_str());
        return;
    }
    if (!QFile::exists(ProgramSession::program())) {
        state.SkipWithError("the program is not built");
        return;
    }
    XvfbDisplay display;
    DBusSession bus;
    if (!display.start(QSize(1400, 900)) || !bus.start()) {
        state.SkipWithError("the peers did not start");
        return;
    }
    QTemporaryDir home;
    // A loopback address nobody serves: nothing plays.
    if (!ProgramSession::writeLibrary(home.filePath(QStringLiteral("data/Velumora")), QUrl(QStringLiteral("http://127.0.0.1:9/none.mp3")),
                                      stations, stations > 1 ? 20 : 0)) {
        state.SkipWithError("the library could not be written");
        return;
    }
    const QProcessEnvironment environment =
        ProgramSession::environment(QProcessEnvironment::systemEnvironment(), display.display(), bus.address(), home);

    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        QByteArray log;
        QElapsedTimer clock;
        clock.start();
        program.start(ProgramSession::program(), QStringList());
        const bool drawn = PeerTools::waitFor(
            [&] {
                log += program.readAllStandardError();
                return log.contains("Frame rendered") || program.state() == QProcess::NotRunning;
            },
            patience);
        const double firstFrame = double(clock.nsecsElapsed()) / 1e9;
        if (!drawn || program.state() == QProcess::NotRunning) {
            std::fprintf(stderr, "%s\n", log.constData());
            state.SkipWithError("the window drew no frame");
            ProgramSession::stop(program);
            break;
        }
        state.SetIterationTime(firstFrame);
        const double homeRSS = memoryOf(program.processId(), "VmRSS:");
        ProgramSession::showFavourites(environment, ProgramSession::mainWindow(environment, program.processId()));
        // The page made and drawn, its pictures in.
        PeerTools::waitFor([&] { log += program.readAllStandardError(); return false; }, 3000);
        const double favouritesRSS = memoryOf(program.processId(), "VmRSS:");
        state.counters["first_frame_s"] = firstFrame;
        state.counters["rss_home_mib"] = homeRSS;
        state.counters["rss_favourites_mib"] = favouritesRSS;
        std::fprintf(stderr, "\n%d stations: first frame after %.2f s, %.1f MiB resident; favourites page shown: %.1f MiB\n", stations,
                     firstFrame, homeRSS, favouritesRSS);
        std::fprintf(stderr, "the program's resident memory by part, favourites page shown:\n");
        for (const auto &[part, mib] : memoryParts(program.processId()))
            std::fprintf(stderr, "  %6.1f MiB  %s\n", mib, part.toUtf8().constData());
        if (const QByteArray keep = qgetenv("VELUMORA_BENCHMARK_LOG"); !keep.isEmpty()) {
            QFile maps(QStringLiteral("/proc/%1/smaps").arg(program.processId()));
            QFile copy(QString::fromLocal8Bit(keep) + QStringLiteral(".%1.smaps").arg(stations));
            if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
                copy.write(maps.readAll());
        }
        ProgramSession::stop(program);
    }
}

} // namespace

BENCHMARK(StartWithLibrary)->ArgName("stations")->Arg(1)->Arg(5000)->Arg(40000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
