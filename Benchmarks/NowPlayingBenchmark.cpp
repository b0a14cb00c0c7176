// The whole program beside mpv, in one run: the installed-shape program (the `velumora` binary)
// on a private X server with its main window open, playing a loopback Icecast MP3 stream into a
// private PulseAudio server with the player bar's spectrum running, and mpv playing the same
// stream into the same server. Both are measured the same way, from /proc, over the same minute:
// CPU seconds of each, the program's resident memory, and the frames it drew (from the scene
// graph's render-loop timing lines), which shows the spectrum kept moving.
//
//     build/default/Benchmarks/NowPlayingBenchmark
//     VELUMORA_BENCHMARK_LOG=/tmp/program.log VELUMORA_BENCHMARK_PROGRAM_ENV="NAME=value" …
//         keeps the program's log and memory map, and gives it more settings (for finding costs)
//
// The program draws with Qt Quick's software renderer, as every window test does: Xvfb has no
// graphics card, and a software OpenGL would measure the emulator rather than the program.

#include "ProcessFigures.h"
#include "Support/DBusSession.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/XvfbDisplay.h"
#include "Velumora/Model/LibraryStore.h"
#include "VelumoraCore/Library.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#ifndef VELUMORA_PROGRAM
#define VELUMORA_PROGRAM ""
#endif

namespace {

constexpr int patience = 30000;
const QString stationID = QStringLiteral("own:benchmark");

// The library the program starts with: one station, the loopback mount.
bool writeLibrary(const QString &folder, const QUrl &mount)
{
    Station station;
    station.id = stationID;
    station.name = QStringLiteral("Benchmark FM");
    station.tags = {QStringLiteral("rock")};
    station.streams = {mount};
    Library library;
    library.add(station.id, std::nullopt, std::nullopt, station);
    LibraryStore store(folder);
    store.save(library);
    store.flush();
    return QFile::exists(QDir(folder).filePath(QStringLiteral("Library.json")));
}

void ProgramBesideMpv(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "NowPlayingBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const int seconds = int(state.range(0));
    const QString missing = PeerTools::missingProgramMessage(IcecastServer::programs() + PulseServer::programs()
                                                             + DBusSession::programs() + QStringList{QStringLiteral("mpv")});
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toStdString().c_str());
        return;
    }
    if (!QFile::exists(QStringLiteral(VELUMORA_PROGRAM))) {
        state.SkipWithError("the program is not built");
        return;
    }
    XvfbDisplay display;
    DBusSession bus;
    IcecastServer icecast;
    PulseServer pulse(QList<PulseServer::Sink>{PulseServer::Sink(QStringLiteral("speakers"))});
    if (!display.start(QSize(1400, 900)) || !bus.start() || !icecast.start() || !icecast.startSource(QStringLiteral("/live.mp3"))
        || !pulse.start()) {
        state.SkipWithError("the peers did not start");
        return;
    }
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    (void)icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Океан Ельзи - Обійми"));

    // A home of its own: settings, library, caches.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    if (!writeLibrary(data + QStringLiteral("/Velumora"), mount)) {
        state.SkipWithError("the library could not be written");
        return;
    }
    QProcessEnvironment environment = pulse.environment();
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("uk_UA.UTF-8"));
    // More settings for the program, for finding where its time goes: "NAME=value NAME=value".
    for (const QString &setting : qEnvironmentVariable("VELUMORA_BENCHMARK_PROGRAM_ENV").split(u' ', Qt::SkipEmptyParts))
        if (const qsizetype equals = setting.indexOf(u'='); equals > 0)
            environment.insert(setting.left(equals), setting.mid(equals + 1));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELUMORA_PROGRAM), {QStringLiteral("velumora://play?station=") + stationID});
    QProcess mpv;
    mpv.setProcessEnvironment(pulse.environment());
    mpv.start(PeerTools::findProgram(QStringLiteral("mpv")),
              {QStringLiteral("--no-config"), QStringLiteral("--no-video"), QStringLiteral("--ao=pulse"),
               QStringLiteral("--really-quiet"), QStringLiteral("--no-terminal"), mount.toString()});
    if (!program.waitForStarted(10000) || !mpv.waitForStarted(10000)) {
        state.SkipWithError("the program or mpv did not start");
        return;
    }

    QByteArray log;
    const auto readLog = [&] { log += program.readAllStandardError(); };
    for (auto _ : state) {
        const bool playing = PeerTools::waitFor(
            [&] {
                readLog();
                return log.contains("Decoding ") || program.state() != QProcess::Running;
            },
            patience);
        if (!playing || program.state() != QProcess::Running) {
            std::fprintf(stderr, "%s\n", log.constData());
            state.SkipWithError("the program did not play");
            break;
        }
        // Past the start: buffering done, the window drawn, the first title in.
        PeerTools::waitFor([&] { readLog(); return false; }, 3000);

        const qsizetype framesBefore = log.count("Frame rendered");
        const double programStart = cpuSecondsOf(program.processId());
        const double mpvStart = cpuSecondsOf(mpv.processId());
        PeerTools::waitFor([&] { readLog(); return false; }, seconds * 1000);
        const double programCPU = cpuSecondsOf(program.processId()) - programStart;
        const double mpvCPU = cpuSecondsOf(mpv.processId()) - mpvStart;
        state.counters["program_cpu_s"] = programCPU;
        state.counters["mpv_cpu_s"] = mpvCPU;
        state.counters["cpu_ratio"] = mpvCPU > 0 ? programCPU / mpvCPU : 0;
        state.counters["program_rss_mib"] = memoryOf(program.processId(), "VmRSS:");
        state.counters["program_rss_peak_mib"] = memoryOf(program.processId(), "VmHWM:");
        state.counters["program_anon_mib"] = memoryOf(program.processId(), "RssAnon:");
        state.counters["mpv_rss_mib"] = memoryOf(mpv.processId(), "VmRSS:");
        state.counters["frames_per_s"] = double(log.count("Frame rendered") - framesBefore) / seconds;
        if (const QByteArray keep = qgetenv("VELUMORA_BENCHMARK_LOG"); !keep.isEmpty()) {
            QFile file(QString::fromLocal8Bit(keep));
            if (file.open(QIODevice::WriteOnly))
                file.write(log);
            // Where the resident memory lies, mapping by mapping.
            QFile maps(QStringLiteral("/proc/%1/smaps").arg(program.processId()));
            QFile copy(QString::fromLocal8Bit(keep) + QStringLiteral(".smaps"));
            if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
                copy.write(maps.readAll());
        }
        state.counters["both_played_throughout"] =
            program.state() == QProcess::Running && mpv.state() == QProcess::Running ? 1 : 0;
    }
    for (QProcess *process : {&program, &mpv}) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

} // namespace

BENCHMARK(ProgramBesideMpv)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
