// CPU time of the listening path for a 60 s 128 kbps MP3: decoding, the ten-band equalizer, the
// volume and the spectrum analyzer at 60 frames a second, beside ffmpeg decoding the same file
// through its superequalizer filter (`ffmpeg -i file -af superequalizer -f null -`). Both figures
// are CPU seconds for the whole file, measured in the same run.

#include "Velumora/Audio/StreamDecoder.h"

#include "Platform/ParametricEqualizer.h"
#include "Platform/RealFFT.h"
#include "VelumoraCore/EqualizerPreset.h"
#include "VelumoraCore/Stream/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Two benchmarks share one generated MP3 and report CPU seconds through manual timing. The first
// holds the file in memory and, in each iteration, feeds it to a new decoder whose PCM callback
// runs the equalizer, volume and analyzer. The second runs ffmpeg as a child and takes the times
// the kernel recorded for it. Both ask for the path before their loop and skip when it is empty.
const QString &mp3Path()
{
    // The lambda runs once per process, so a failure is kept as an empty path and not tried again.
    // A file already in the temporary directory is reused as it is: after changing the command
    // below, delete it, or the old sound is measured.
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("velumora-benchmark-60s-128k.mp3"));
        if (!QFile::exists(file)) {
            const QString command = QStringLiteral("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                                   "\"sine=f=440:d=60,aformat=channel_layouts=stereo\" -f lavfi -i "
                                                   "\"anoisesrc=d=60:a=0.05\" -filter_complex amix=inputs=2 "
                                                   "-ar 44100 -ac 2 -c:a libmp3lame -b:a 128k \"%1\"")
                                        .arg(file);
            if (std::system(command.toLocal8Bit().constData()) != 0)
                return QString();
        }
        return file;
    }();
    return path;
}

// This clock counts user and system time of all threads in this process but not of its children,
// so it compares with the ru_utime plus ru_stime sum taken for ffmpeg.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Decodes the file and runs what playing it costs besides the sound server.
void listeningPath(const QByteArray &bytes)
{
    auto made = StreamDecoder::make(StreamCodec::mp3);
    if (!made)
        std::abort();
    ParametricEqualizer equalizer(10);
    const auto rock = *EqualizerPreset::preset(QStringLiteral("rock"));
    for (int i = 0; i < 10; ++i) {
        const auto type = i == 0 ? ParametricEqualizer::FilterType::lowShelf
                                 : (i == 9 ? ParametricEqualizer::FilterType::highShelf : ParametricEqualizer::FilterType::parametric);
        equalizer.setBand(i, {type, EqualizerPreset::frequencies[std::size_t(i)], 1, rock.gains()[std::size_t(i)], false});
    }
    SpectrumAnalyzer analyzer(22, 2048, std::make_unique<RealFFT>(2048));
    std::vector<float> ring(2048);
    std::vector<float> window(2048);
    qint64 written = 0;
    qint64 nextDraw = 0;
    float volume = 0.8F;
    (*made)->onPCM = [&](const PCMBufferRef &buffer) {
        const int channels = int(buffer->format().channelCount());
        const int frames = int(buffer->frameLength());
        float *planes[2] = {buffer->floatChannelData(0), buffer->floatChannelData(channels > 1 ? 1 : 0)};
        equalizer.process(planes, channels, frames, buffer->format().sampleRate());
        for (int i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                planes[c][i] *= volume;
                sum += planes[c][i];
            }
            // The analyzer gets the channels' mean after equalizer and volume: equalized samples
            // 0.5 and 0.3 become 0.4 and 0.24, and 0.32 is stored. The mask wraps the index only
            // because the ring's length is a power of two.
            ring[std::size_t((written + i) & 2047)] = sum / float(channels);
        }
        written += frames;
        // The views draw 60 times a second of audio.
        for (; nextDraw + 735 <= written; nextDraw += 735) {
            // Copies oldest sample first. Early on the start is negative, yet the mask keeps it in
            // range: with 1,152 written, -896 & 2047 is 1152, a slot still zero, so the window
            // opens with silence.
            for (qint64 i = 0; i < 2048; ++i)
                window[std::size_t(i)] = ring[std::size_t((written - 2048 + i) & 2047)];
            benchmark::DoNotOptimize(analyzer.levels(window.data(), 2048, 44100, 1.0 / 60));
        }
    };
    for (qsizetype at = 0; at < bytes.size(); at += 16384)
        if (!(*made)->feed(bytes.mid(at, 16384)))
            std::abort();
    (*made)->flush();
    benchmark::DoNotOptimize(written);
}

void VelumoraDecodeEqualizeAnalyze(benchmark::State &state)
{
    if (mp3Path().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    QFile file(mp3Path());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the MP3");
        return;
    }
    // Read before the loop, so it stays out of this figure; ffmpeg's figure includes its own start
    // and reading.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        const double before = processCpuSeconds();
        listeningPath(bytes);
        state.SetIterationTime(processCpuSeconds() - before);
    }
}
BENCHMARK(VelumoraDecodeEqualizeAnalyze)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void FFmpegSuperequalizer(benchmark::State &state)
{
    if (mp3Path().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    const QByteArray path = QFile::encodeName(mp3Path());
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-threads", "1", "-i", path.constData(), "-af", "superequalizer", "-f",
                   "null", "-", static_cast<char *>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, and the status 127 makes the parent skip the benchmark.
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // The fork test must come first: wait4 with -1 would wait for any child.
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        state.SetIterationTime(double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6
                               + double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6);
    }
}
BENCHMARK(FFmpegSuperequalizer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
