// What recording costs, in CPU seconds per minute of audio: the recorder writing a stream as
// streamed beside mpv playing the same stream (the goal: at most 0.3 of mpv's), and the converting
// writers beside ffmpeg encoding the same input with `-c:a aac` and `-c:a flac`.
//
// One minute of a 128 kbit/s MP3 stream (made by ffmpeg) is fed to the recorder in chunks of
// 4096 bytes, as the engine delivers them; the recorder's CPU is this process's CPU over the feed
// and the closing of the file, mpv's and ffmpeg's the children's CPU over their run (mpv decodes
// as fast as it can into a PCM sink, so its figure is its work without the waiting).

#include "Velumora/Recording/AudioRecorder.h"

#include "Support/FFmpeg.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr double minutes = 1.0;

double ownCPU()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double childrenCPU()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString input()
{
    static const QString path = [] {
        const auto made = MediaFixtures::make(QStringLiteral("recorder-benchmark-minute"), QStringLiteral("mp3"),
                                              {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=60", "-f", "lavfi", "-i",
                                               "anoisesrc=d=60:r=44100:a=0.05", "-filter_complex", "amix=inputs=2", "-ac", "2",
                                               "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0"});
        return made ? *made : QString();
    }();
    return path;
}

// CPU seconds a child program takes for the arguments, or a negative number when it fails.
double childCPU(const QString &program, const QStringList &arguments)
{
    const double before = childrenCPU();
    QProcess process;
    process.start(PeerTools::findProgram(program), arguments);
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return -1;
    return childrenCPU() - before;
}

// The recorder's CPU seconds for the minute of audio written in the format.
double recorderCPU(RecordingFormat format)
{
    QFile file(input());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    QTemporaryDir folder;
    AudioRecorder recorder(false, AudioRecorder::Environment{[] { return QDateTime::currentDateTime(); }, {}});
    Station station;
    station.id = QStringLiteral("bench");
    station.name = QStringLiteral("Bench FM");
    const double before = ownCPU();
    recorder.handle(PlaybackEngine::RawStation{station});
    recorder.handle(PlaybackEngine::RawStream{StreamCodec::mp3, PlaybackEngine::StreamInfo{QUrl(QStringLiteral("http://127.0.0.1/x")), {}, {}, {}}});
    recorder.handle(PlaybackEngine::RawTrack{TrackInfo{QStringLiteral("Artist"), QStringLiteral("Title")}});
    recorder.start(AudioRecorder::Options{folder.path(), QStringLiteral("%track%"), true, format, std::nullopt}, station);
    for (qsizetype at = 0; at < bytes.size(); at += 4096)
        recorder.handle(PlaybackEngine::RawAudio{bytes.mid(at, 4096)});
    const auto records = recorder.finishAll();
    const double spent = ownCPU() - before;
    return records.size() == 1 ? spent : -1;
}

void RecordingAsStreamedBesideMpv(benchmark::State &state)
{
    if (input().isEmpty() || PeerTools::findProgram(QStringLiteral("mpv")).isEmpty()) {
        state.SkipWithError("ffmpeg or mpv is missing");
        return;
    }
    double recorder = 0;
    double mpv = 0;
    for (auto _ : state) {
        recorder = recorderCPU(RecordingFormat::original);
        mpv = childCPU(QStringLiteral("mpv"), {"--no-config", "--really-quiet", "--vo=null", "--ao=pcm", "--ao-pcm-file=/dev/null", input()});
    }
    if (recorder < 0 || mpv <= 0) {
        state.SkipWithError("the recording or mpv failed");
        return;
    }
    state.counters["recorder_cpu_s_per_min"] = recorder / minutes;
    state.counters["mpv_cpu_s_per_min"] = mpv / minutes;
    state.counters["recorder_over_mpv"] = recorder / mpv; // goal: at most 0.3
}

void ConvertingBesideFFmpeg(benchmark::State &state, RecordingFormat format, const char *ffmpegCodec)
{
    if (input().isEmpty()) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    double recorder = 0;
    double ffmpeg = 0;
    for (auto _ : state) {
        recorder = recorderCPU(format);
        ffmpeg = ffmpegCodec ? childCPU(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", input(), "-c:a", QLatin1String(ffmpegCodec),
                                                                   "-f", "null", "-"})
                             : 0;
    }
    if (recorder < 0) {
        state.SkipWithError("the recording failed");
        return;
    }
    state.counters["recorder_cpu_s_per_min"] = recorder / minutes;
    if (ffmpegCodec) {
        state.counters["ffmpeg_cpu_s_per_min"] = ffmpeg / minutes;
        state.counters["recorder_over_ffmpeg"] = ffmpeg > 0 ? recorder / ffmpeg : 0;
    }
}

} // namespace

BENCHMARK(RecordingAsStreamedBesideMpv)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConvertingBesideFFmpeg, aac, RecordingFormat::aac, "aac")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConvertingBesideFFmpeg, flac, RecordingFormat::flac, "flac")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ConvertingBesideFFmpeg, alac, RecordingFormat::alac, nullptr)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
