// The whole program beside mpv and Goodvibes (a GTK radio player), in one run: the installed-shape
// program (the `velumora` binary), started as a user starts it (no backend or other setting
// forced) on a private X server with Mesa, playing a loopback Icecast MP3 stream into a private
// PulseAudio server, with mpv and Goodvibes (its window open) playing the same stream into the
// same server. All three are measured the same way, from /proc, over the same time: CPU seconds
// and resident memory; for the program also the frames it drew and the largest parts of its
// resident memory. Three states of the program, each in a run of its own: its main window on the
// favourites page with 13 station cards, on the home page, and closed to the tray (a tray host's
// watcher runs on the private bus, as desktops have it). The stream plays
// a sound whose spectrum moves all the time, as music does (a beat, a tune and a hi-hat), so the
// spectrum has a new picture at every frame; one more run plays a steady tone, whose picture
// stands still, to show that a window with nothing changing draws nothing.
//
//     build/default/Benchmarks/NowPlayingBenchmark
//     VELUMORA_BENCHMARK_LOG=/tmp/program.log VELUMORA_BENCHMARK_PROGRAM_ENV="NAME=value" …
//         keeps the program's log and memory map, and gives it more settings (for finding costs)
//     VELUMORA_BENCHMARK_PROGRAM=/tmp/velumora-before …   runs another build of the program

#include "ProcessFigures.h"
#include "ProgramSession.h"
#include "Support/DBusSession.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/TrayWatcher.h"
#include "Support/XClient.h"
#include "Support/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int patience = 30000;

enum class Shown { favourites, home, hidden };
enum class Sound { moving, steady };

// Twelve seconds of sound with a spectrum that never rests, looped by the source: a 55 Hz beat
// twice a second, a tune stepping through five notes four times a second, a noise hi-hat off the beat.
bool writeMovingSound(const QString &file)
{
    QProcess ffmpeg;
    ffmpeg.start(PeerTools::findProgram(QStringLiteral("ffmpeg")),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("aevalsrc=exprs=0.5*sin(2*PI*55*t)*exp(-6*mod(t\\,0.5))"
                                 "+0.2*sin(2*PI*(330+110*floor(mod(t*4\\,5)))*t)*(0.6+0.4*sin(2*PI*0.9*t))"
                                 "+0.12*(random(0)*2-1)*exp(-25*mod(t+0.25\\,0.5)):s=44100:d=12"),
                  QStringLiteral("-ac"), QStringLiteral("2"), file});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0 && QFile::exists(file);
}

// The window closed as the listener closes it (the window manager's close), once the program's
// icon is in the tray.
bool closeToTray(const QString &display, const TrayWatcher &watcher, const QString &window)
{
    if (!PeerTools::waitFor([&] { return !watcher.items().isEmpty(); }, patience))
        return false;
    qputenv("DISPLAY", display.toLocal8Bit());
    XClient x;
    return x.isConnected() && x.close(XClient::Window(window.toULong())).has_value();
}

const char *nameOf(Shown shown)
{
    switch (shown) {
    case Shown::favourites:
        return "main window, favourites page (13 cards)";
    case Shown::home:
        return "main window, home page";
    case Shown::hidden:
        return "main window closed to the tray";
    }
    return "";
}

void ProgramBesideMpvAndGoodvibes(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "NowPlayingBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const int seconds = int(state.range(0));
    const auto shown = Shown(state.range(1));
    const auto sound = Sound(state.range(2));
    const QString missing =
        PeerTools::missingProgramMessage(IcecastServer::programs() + PulseServer::programs() + DBusSession::programs()
                                         + QStringList{QStringLiteral("mpv"), QStringLiteral("xdotool")});
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toStdString().c_str());
        return;
    }
    if (!QFile::exists(ProgramSession::program())) {
        state.SkipWithError("the program is not built");
        return;
    }
    // Goodvibes where Debian has it installed: the comparison that has a window too.
    const QString goodvibesProgram = PeerTools::findProgram(QStringLiteral("goodvibes"));
    XvfbDisplay display;
    DBusSession bus;
    IcecastServer icecast;
    PulseServer pulse(QList<PulseServer::Sink>{PulseServer::Sink(QStringLiteral("speakers"))});
    QTemporaryDir sounds;
    IcecastServer::Source source;
    if (sound == Sound::moving) {
        source.file = sounds.filePath(QStringLiteral("moving.wav"));
        if (!writeMovingSound(source.file)) {
            state.SkipWithError("ffmpeg did not write the sound");
            return;
        }
    }
    if (!display.start(QSize(1400, 900)) || !bus.start() || !icecast.start()
        || !icecast.startSource(QStringLiteral("/live.mp3"), source) || !pulse.start()) {
        state.SkipWithError("the peers did not start");
        return;
    }
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));
    (void)icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Океан Ельзи - Обійми"));

    QTemporaryDir home;
    QTemporaryDir goodvibesHome;
    if (!ProgramSession::writeLibrary(home.filePath(QStringLiteral("data/Velumora")), mount, 13)) {
        state.SkipWithError("the library could not be written");
        return;
    }
    const QProcessEnvironment environment = ProgramSession::environment(pulse.environment(), display.display(), bus.address(), home);

    // A tray to live in, as the desktop has it; its icon registers before the window can close to it.
    TrayWatcher watcher;
    QDBusConnection trayHost = bus.connect(QStringLiteral("tray-host"));
    if (!watcher.serveOn(trayHost)) {
        state.SkipWithError("the tray's watcher did not start");
        return;
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(ProgramSession::program(), {QStringLiteral("velumora://play?station=") + ProgramSession::firstStationID()});
    QProcess mpv;
    mpv.setProcessEnvironment(pulse.environment());
    mpv.start(PeerTools::findProgram(QStringLiteral("mpv")),
              {QStringLiteral("--no-config"), QStringLiteral("--no-video"), QStringLiteral("--ao=pulse"),
               QStringLiteral("--really-quiet"), QStringLiteral("--no-terminal"), mount.toString()});
    QProcess goodvibes;
    if (!goodvibesProgram.isEmpty()) {
        goodvibes.setProcessEnvironment(ProgramSession::environment(pulse.environment(), display.display(), bus.address(), goodvibesHome));
        goodvibes.setStandardOutputFile(QProcess::nullDevice());
        goodvibes.setStandardErrorFile(QProcess::nullDevice());
        goodvibes.start(goodvibesProgram, {mount.toString()});
    }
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
        const QString window = ProgramSession::mainWindow(environment, program.processId());
        if (shown == Shown::favourites)
            ProgramSession::showFavourites(environment, window);
        else if (shown == Shown::hidden && !closeToTray(display.display(), watcher, window)) {
            state.SkipWithError("the window did not close to the tray");
            break;
        }
        // Past the start: buffering done, the page drawn, the first title in.
        PeerTools::waitFor([&] { readLog(); return false; }, 3000);

        const qsizetype framesBefore = log.count("Frame rendered");
        const double programStart = cpuSecondsOf(program.processId());
        const double mpvStart = cpuSecondsOf(mpv.processId());
        const double goodvibesStart = goodvibesProgram.isEmpty() ? 0 : cpuSecondsOf(goodvibes.processId());
        PeerTools::waitFor([&] { readLog(); return false; }, seconds * 1000);
        const double programCPU = cpuSecondsOf(program.processId()) - programStart;
        const double mpvCPU = cpuSecondsOf(mpv.processId()) - mpvStart;
        const double goodvibesCPU = goodvibesProgram.isEmpty() ? 0 : cpuSecondsOf(goodvibes.processId()) - goodvibesStart;
        const double programRSS = memoryOf(program.processId(), "VmRSS:");
        const double goodvibesRSS = goodvibesProgram.isEmpty() ? 0 : memoryOf(goodvibes.processId(), "VmRSS:");
        state.counters["program_cpu_s"] = programCPU;
        state.counters["mpv_cpu_s"] = mpvCPU;
        state.counters["cpu_ratio"] = mpvCPU > 0 ? programCPU / mpvCPU : 0;
        state.counters["program_rss_mib"] = programRSS;
        state.counters["program_anon_mib"] = memoryOf(program.processId(), "RssAnon:");
        state.counters["mpv_rss_mib"] = memoryOf(mpv.processId(), "VmRSS:");
        state.counters["frames_per_s"] = double(log.count("Frame rendered") - framesBefore) / seconds;
        if (!goodvibesProgram.isEmpty()) {
            state.counters["goodvibes_cpu_s"] = goodvibesCPU;
            state.counters["goodvibes_rss_mib"] = goodvibesRSS;
            state.counters["rss_ratio_goodvibes"] = goodvibesRSS > 0 ? programRSS / goodvibesRSS : 0;
        }
        std::fprintf(stderr, "\n%s, %s, %d s: program %.2f s CPU, %.1f MiB; mpv %.2f s, %.1f MiB", nameOf(shown),
                     sound == Sound::moving ? "moving sound" : "steady tone", seconds, programCPU,
                     programRSS, mpvCPU, memoryOf(mpv.processId(), "VmRSS:"));
        if (!goodvibesProgram.isEmpty())
            std::fprintf(stderr, "; Goodvibes %.2f s, %.1f MiB", goodvibesCPU, goodvibesRSS);
        else
            std::fprintf(stderr, "; Goodvibes is not installed");
        std::fprintf(stderr, "\nthe program's resident memory by part:\n");
        for (const auto &[part, mib] : memoryParts(program.processId()))
            std::fprintf(stderr, "  %6.1f MiB  %s\n", mib, part.toUtf8().constData());
        if (const QByteArray keep = qgetenv("VELUMORA_BENCHMARK_LOG"); !keep.isEmpty()) {
            QFile file(QString::fromLocal8Bit(keep));
            if (file.open(QIODevice::WriteOnly))
                file.write(log);
            QFile maps(QStringLiteral("/proc/%1/smaps").arg(program.processId()));
            QFile copy(QString::fromLocal8Bit(keep) + QStringLiteral(".smaps"));
            if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
                copy.write(maps.readAll());
        }
        const bool goodvibesPlayed = goodvibesProgram.isEmpty() || goodvibes.state() == QProcess::Running;
        state.counters["all_played_throughout"] =
            program.state() == QProcess::Running && mpv.state() == QProcess::Running && goodvibesPlayed ? 1 : 0;
    }
    for (QProcess *process : {&program, &mpv, &goodvibes})
        ProgramSession::stop(*process);
}

} // namespace

BENCHMARK(ProgramBesideMpvAndGoodvibes)
    ->ArgNames({"seconds", "state", "sound"})
    ->Args({20, int(Shown::favourites), int(Sound::moving)})
    ->Args({20, int(Shown::home), int(Sound::moving)})
    ->Args({20, int(Shown::hidden), int(Sound::moving)})
    ->Args({20, int(Shown::home), int(Sound::steady)})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
