// The radio engine beside mpv, in one run, on the same loopback Icecast MP3 stream and the same
// private PulseAudio server: the time from play to playing (median of 10 plays), then CPU seconds
// and resident memory of each while both play for 60 s. The engine plays in a process of its own
// (this program started again as a player), so both are measured the same way, from /proc.
//
//     build/default/Benchmarks/RadioEngineBenchmark

#include "ProcessFigures.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Velumora/Audio/RadioEngine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// Milliseconds for one wait. The benchmark allows ten times this, 200 s, for all ten of the
// player's plays together.
constexpr int patience = 20000;
constexpr char playerOption[] = "--engine-player";

// Takes its own copy because it sorts. Ten plays give the mean of sorted values 4 and 5 (counting
// from 0), and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The player process: plays the address ten times to playing and back to stopped, printing the
// milliseconds from play to playing and from the first audio byte to playing, then plays on
// until it is killed. Only the engine runs here.
int runPlayer(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QUrl address(QString::fromLocal8Bit(argv[2]));
    RadioEngine engine(false);
    RadioEngine::Status status = RadioEngine::Status::stopped;
    engine.setOnStatus([&](const RadioEngine::Status &s) { status = s; });
    using Clock = std::chrono::steady_clock;
    // Steady-clock ticks of the current play's first audio event, 0 until one comes. Atomic, so
    // the raw callback may run on another thread than the loop reading it.
    std::atomic<Clock::rep> firstAudio{0};
    engine.setOnRaw([&](const RadioEngine::RawEvent &event) {
        if (std::holds_alternative<RadioEngine::RawAudio>(event) && firstAudio.load() == 0)
            firstAudio = Clock::now().time_since_epoch().count();
    });
    Station station;
    station.id = QStringLiteral("benchmark");
    station.name = QStringLiteral("Benchmark FM");
    station.streams = {address};
    auto waitFor = [&](RadioEngine::Status::Case kind) {
        return PeerTools::waitFor([&] { return status.kind() == kind; }, patience);
    };
    for (int i = 0; i < 10; ++i) {
        // Cleared before play, since the callback stamps only while this is 0; otherwise later
        // plays would keep the first play's time.
        firstAudio = 0;
        const Clock::time_point start = Clock::now();
        engine.play(station);
        if (!waitFor(RadioEngine::Status::playing))
            return 1;
        const Clock::time_point playing = Clock::now();
        const Clock::time_point audio{Clock::duration(firstAudio.load())};
        // The benchmark parses this line as exactly three words. With play at 0 ms, first audio at
        // 300 and playing at 350, it reads "play 350.0 50.0".
        std::printf("play %.1f %.1f\n", std::chrono::duration<double, std::milli>(playing - start).count(),
                    std::chrono::duration<double, std::milli>(playing - audio).count());
        // Standard output is a pipe here and so fully buffered; without a flush the benchmark
        // would not see the line in time.
        std::fflush(stdout);
        engine.stop();
        if (!waitFor(RadioEngine::Status::stopped))
            return 1;
    }
    // An eleventh play, left out of the timings: this is the one running while CPU and memory are
    // measured.
    engine.play(station);
    if (!waitFor(RadioEngine::Status::playing))
        return 1;
    // The marker the benchmark waits for. The timing lines cannot be mistaken for it, as they hold
    // "play" followed by a blank.
    std::printf("playing\n");
    std::fflush(stdout);
    return application.exec();
}

// How long a bare client waits for the first audio byte of the mount: the server's own share of
// the time to playing.
double serverFirstAudioMs(const QUrl &mount)
{
    // The clock starts before connecting, so the connection counts too. Returns -1 if connecting
    // fails, or if data stops before any byte of the body.
    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(mount.port()));
    if (!socket.waitForConnected(patience))
        return -1;
    socket.write("GET " + mount.path().toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\nIcy-MetaData: 1\r\n\r\n");
    QByteArray received;
    while (socket.waitForReadyRead(patience)) {
        received += socket.readAll();
        // Searches everything received so far, as the blank line may be split between reads. With
        // it at 200 the headers take 204 bytes, so 205 received means the first audio byte is
        // here.
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end >= 0 && received.size() > end + 4)
            return double(clock.nsecsElapsed()) / 1e6;
    }
    return -1;
}

void EngineBesideMpv(benchmark::State &state)
{
    // Static because the library may call this function more than once while only one application
    // object may exist, and Qt needs argc and argv to outlive it.
    static int argc = 1;
    static char name[] = "RadioEngineBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const int seconds = int(state.range(0));
    const QString missing = PeerTools::missingProgramMessage(IcecastServer::programs() + PulseServer::programs()
                                                             + QStringList{QStringLiteral("mpv")});
    if (!missing.isEmpty()) {
        state.SkipWithError(missing.toStdString().c_str());
        return;
    }
    IcecastServer icecast;
    PulseServer pulse(QList<PulseServer::Sink>{PulseServer::Sink(QStringLiteral("speakers"))});
    if (!icecast.start() || !icecast.startSource(QStringLiteral("/live.mp3")) || !pulse.start()) {
        state.SkipWithError("the peers did not start");
        return;
    }
    const QUrl mount = icecast.url(QStringLiteral("/live.mp3"));

    QProcess mpv;
    mpv.setProcessEnvironment(pulse.environment());
    mpv.start(PeerTools::findProgram(QStringLiteral("mpv")),
              {QStringLiteral("--no-config"), QStringLiteral("--no-video"), QStringLiteral("--ao=pulse"),
               QStringLiteral("--really-quiet"), QStringLiteral("--no-terminal"), mount.toString()});
    QProcess player;
    player.setProcessEnvironment(pulse.environment());
    // Starts this same executable with two arguments, which main recognises as the player. Its
    // output stays on a pipe, read below.
    player.start(QCoreApplication::applicationFilePath(), {QLatin1String(playerOption), mount.toString()});
    if (!mpv.waitForStarted(10000) || !player.waitForStarted(10000)) {
        state.SkipWithError("mpv or the player did not start");
        return;
    }

    for (auto _ : state) {
        std::vector<double> toPlaying, afterFirstAudio;
        QByteArray output;
        const bool ready = PeerTools::waitFor(
            [&] {
                // Gathered across polls, so a line split between two reads is whole when parsed.
                // The wait also ends if the player exits.
                output += player.readAllStandardOutput();
                return output.contains("playing\n") || player.state() != QProcess::Running;
            },
            10 * patience);
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3 && words[0] == "play") {
                toPlaying.push_back(words[1].toDouble());
                afterFirstAudio.push_back(words[2].toDouble());
            }
        }
        // The wait succeeds on an early exit too, so the ten timing lines are counted as well.
        if (!ready || toPlaying.size() != 10) {
            state.SkipWithError("the engine did not play");
            break;
        }

        // Both playing side by side for the same minute.
        const double playerStart = cpuSecondsOf(player.processId());
        const double mpvStart = cpuSecondsOf(mpv.processId());
        // The condition never holds, so this lasts the full time.
        PeerTools::waitFor([] { return false; }, seconds * 1000);
        state.counters["engine_cpu_s"] = cpuSecondsOf(player.processId()) - playerStart;
        state.counters["mpv_cpu_s"] = cpuSecondsOf(mpv.processId()) - mpvStart;
        state.counters["engine_rss_mib"] = memoryOf(player.processId(), "VmRSS:");
        // The peak covers the player's whole life, the ten plays included, unlike the CPU figures.
        state.counters["engine_rss_peak_mib"] = memoryOf(player.processId(), "VmHWM:");
        state.counters["engine_anon_mib"] = memoryOf(player.processId(), "RssAnon:");
        state.counters["engine_pss_mib"] = memoryOf(player.processId(), "Pss:", "smaps_rollup");
        state.counters["mpv_rss_mib"] = memoryOf(mpv.processId(), "VmRSS:");
        state.counters["mpv_pss_mib"] = memoryOf(mpv.processId(), "Pss:", "smaps_rollup");
        state.counters["play_to_playing_ms_median"] = median(toPlaying);
        state.counters["play_to_playing_ms_max"] = *std::max_element(toPlaying.begin(), toPlaying.end());
        state.counters["first_audio_to_playing_ms_median"] = median(afterFirstAudio);
        // Probed after the shared minute, so these extra connections do not load the server while
        // CPU is measured.
        std::vector<double> server;
        for (int i = 0; i < 5; ++i)
            server.push_back(serverFirstAudioMs(mount));
        state.counters["server_first_audio_ms_median"] = median(server);
        // At 0, one of the two ended early and its figures do not cover the full minute.
        state.counters["both_played_throughout"] =
            player.state() == QProcess::Running && mpv.state() == QProcess::Running ? 1 : 0;
    }
    // Neither ends by itself: the player stays in its event loop and mpv follows a live stream.
    for (QProcess *process : {&player, &mpv}) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

// The argument is the seconds of shared playing. One iteration, because the player prints its
// timings only once; real time, because the work happens in other processes.
BENCHMARK(EngineBesideMpv)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Checked before the benchmark library reads the arguments, so the player process never runs
    // benchmarks or starts a player of its own.
    if (argc == 3 && std::strcmp(argv[1], playerOption) == 0)
        return runPlayer(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
