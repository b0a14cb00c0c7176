/*
 * Drives the recorder with sound from a live station or from a stream made on the spot, then has
 * RecordingCheck judge the files. The live test forwards the engine's raw events to the recorder
 * for the time asked; the split test plays the engine's part itself, with station, stream and
 * title events placed between chunks of bytes. Both gather finished tracks through collect and
 * call settle before the check, since the reports arrive through the event loop. The split test
 * works out its expected lengths from the stream's own frames, so they hold whatever the encoder
 * produced.
 */
#include "Velumora/App/SelfTests/RecordingProbe.h"

#include "Platform/AudioFileEncoder.h"
#include "Platform/AudioFormat.h"
#include "Platform/PCMBuffer.h"
#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/App/SelfTests/RecognitionProbe.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Audio/StreamDecoder.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"
#include "Velumora/Recording/AudioRecorder.h"
#include "VelumoraCore/Recording/AudioFrameScanner.h"
#include "VelumoraCore/Recording/RecordingName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Runs the event loop for that long, asleep while nothing arrives.
void turn(std::chrono::milliseconds duration)
{
    // A local loop ended by a timer, so queued reports and timers of this thread are handled
    // meanwhile; a plain sleep would hold them all back.
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The recorder's finished files, in the order their reports reach the main thread.
std::shared_ptr<QList<RecordedTrack>> collect(AudioRecorder &recorder, QTextStream &out)
{
    // The list is shared between the callback and the caller, so a late report still has a list to
    // go to. The stream is only referenced and must outlive the recorder's log callback.
    auto finished = std::make_shared<QList<RecordedTrack>>();
    recorder.onFinished = [finished](const RecordedTrack &track) { finished->append(track); };
    recorder.onLog = [&out](const QString &line) {
        out << "  recorder: " << EventLogModel::withoutCredentials(line) << '\n';
        out.flush();
    };
    return finished;
}

// Waits for the recorder to close what it was asked to, then for its reports.
void settle(AudioRecorder &recorder, std::chrono::milliseconds duration)
{
    // The order matters: turning the loop first could use up the time before the last file is
    // closed, and its report would be missed.
    recorder.waitUntilIdle();
    turn(duration);
}

// Encodes the test tone into a file at path and returns the file's bytes, or the error text of the
// first step that failed. The file stays behind in either case; the caller removes it.
Expected<QByteArray, QString> makeStream(const QString &path)
{
    {
        QFile claimed(path);
        // Creates or empties the file first, so an unwritable path is reported with the system's
        // own words. The block closes it again before the encoder opens the same path.
        if (!claimed.open(QIODevice::WriteOnly))
            return Unexpected(claimed.errorString());
    }
    auto encoder = AudioFileEncoder::create(path, AudioFileEncoder::Codec::adts, RecordingProbe::sampleRate, 2, 128000);
    if (!encoder)
        return Unexpected(encoder.error());
    const std::optional<AudioFormat> format = AudioFormat::pcm(RecordingProbe::sampleRate, 2);
    const PCMBufferRef buffer = format ? PCMBuffer::make(*format, RecordingProbe::sampleRate) : nullptr;
    if (!buffer)
        return Unexpected(QStringLiteral("No buffer for the stream"));
    // One buffer of 44100 frames, a second of sound, is refilled and written for each block.
    buffer->setFrameLength(RecordingProbe::sampleRate);
    for (qint64 block = 0; block < RecordingProbe::blocks; ++block) {
        float *left = buffer->floatChannelData(0);
        float *right = buffer->floatChannelData(1);
        for (qint64 k = 0; k < RecordingProbe::sampleRate; ++k) {
            // Counts frames across blocks, so block 1 begins at 44100 and the sine runs on without
            // a jump at the seams. At 0.05 radians a frame the tone lies near 351 Hz.
            const qint64 n = block * RecordingProbe::sampleRate + k;
            left[k] = right[k] = std::sin(float(n) * 0.05F) * 0.2F;
        }
        if (auto written = (*encoder)->write(*buffer); !written)
            return Unexpected(written.error());
    }
    // The encoder has to finish before the file is read back, or the end of the stream could still
    // be missing from it.
    if (auto finished = (*encoder)->finish(); !finished)
        return Unexpected(finished.error());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(file.errorString());
    return file.readAll();
}

// Hands the recorder bytes [from, to) of the stream in chunks, as a connection would.
void deliver(Recorder &recorder, const QByteArray &stream, qsizetype from, qsizetype to)
{
    // The last chunk is cut to what is left before `to`: 7000 bytes go out as 3001, 3001 and 998.
    // Chunk borders fall without regard to frames, so the recorder has to piece frames together.
    for (qsizetype at = from; at < to; at += RecordingProbe::chunkSize)
        recorder.handle(RadioEngine::RawAudio{stream.mid(at, std::min(RecordingProbe::chunkSize, to - at))});
}

} // namespace

int RecordingProbe::record(const QString &stationID, double seconds, const QString &folder, RecordingFormat format,
                           const StationCatalog &catalog, QTextStream &out)
{
    return record(stationID, seconds, folder, format, catalog, out, Settings());
}

int RecordingProbe::record(const QString &stationID, double seconds, const QString &folder, RecordingFormat format,
                           const StationCatalog &catalog, QTextStream &out, Settings settings)
{
    const std::optional<Station> station = RecognitionProbe::station(stationID, catalog);
    if (!station) {
        out << "No station " << stationID << '\n';
        return 1;
    }
    const std::unique_ptr<ProbeSettings> suite = ProbeSettings::make(QStringLiteral("velumora.probe-record"), out);
    if (!suite)
        return 1;
    auto engine = std::make_unique<RadioEngine>(true);
    auto recorder = std::make_shared<AudioRecorder>(false);
    // The recorder is declared after the engine and so destroyed before it. With a weak reference
    // the engine's callback does not prolong its life, and an event arriving after that is
    // dropped.
    const std::weak_ptr<AudioRecorder> weak = recorder;
    engine->setOnRaw([weak](const RadioEngine::RawEvent &event) {
        if (const auto alive = weak.lock())
            alive->handle(event);
    });
    const auto finished = collect(*recorder, out);
    engine->setOnLog([&out](const QString &line) {
        // Read in terminals and pasted into bug reports: no address keeps its password.
        out << "  engine: " << EventLogModel::withoutCredentials(line) << '\n';
        out.flush();
    });
    engine->setOnTrack([&out](const std::optional<TrackInfo> &track) {
        out << "Track: " << (track ? track->display() : QStringLiteral("none")) << '\n';
        out.flush();
    });

    const AudioRecorder::Options options{QDir(folder).absolutePath(), QString::fromLatin1(RecordingName::defaultTemplate), true,
                                         format, std::nullopt};
    out << "Recording " << station->name << " for " << qint64(seconds) << " s as " << RecordingFormats::rawValue(format)
        << ", silently\n";
    out.flush();
    engine->play(*station);
    recorder->start(options, *station);
    // Fractions count to the millisecond: 2.5 becomes 2500.
    turn(std::chrono::milliseconds(qint64(seconds * 1000)));
    // The recorder is told to stop before the engine, so the end of the recording does not hang on
    // what the engine reports while stopping.
    recorder->stop();
    engine->stop();
    settle(*recorder, settings.liveSettle);
    // Nothing the engine still reports reaches the printing callbacks once the check prints.
    engine->setOnRaw({});
    engine->setOnLog({});
    engine->setOnTrack({});
    // What a live station plays is not known beforehand, so no expectation is given: the verdict
    // rests on there being files, on their being readable and on their lengths agreeing.
    return RecordingCheck::run(*finished, std::nullopt, out, settings.check) ? 0 : 1;
}

int RecordingProbe::recordSplit(const QString &folder, RecordingFormat format, QTextStream &out)
{
    return recordSplit(folder, format, out, Settings());
}

int RecordingProbe::recordSplit(const QString &folder, RecordingFormat format, QTextStream &out, Settings settings)
{
    const std::unique_ptr<ProbeSettings> suite = ProbeSettings::make(QStringLiteral("velumora.probe-record-split"));
    const QString scratch = suite ? suite->folder(QStringLiteral("stream")) : QString();
    if (scratch.isEmpty()) {
        out << ProbeSettings::cannotOpen << '\n';
        return 1;
    }
    (void)QDir().mkpath(folder);

    // The stream is made where the test's own files go, never among the listener's.
    const QString sourcePath = QDir(scratch).filePath(QStringLiteral("source.aac"));
    // Once made, the stream lives in memory only; the source file is removed whether or not the
    // making succeeded.
    const Expected<QByteArray, QString> made = makeStream(sourcePath);
    (void)QFile::remove(sourcePath);
    if (!made) {
        out << "Could not make the stream: " << made.error() << '\n';
        return 1;
    }
    const QByteArray &stream = *made;
    const auto size = stream.size();
    out << "Stream: " << size << " bytes of ADTS\n";
    out.flush();

    // Checks the stream itself before the recorder sees it, so that a faulty encoding is not
    // blamed on the cutting. AAC comes in whole frames with padding, so more than the 882000
    // frames put in is fine and only fewer fails.
    if (auto decoder = StreamDecoder::make(StreamCodec::aac)) {
        for (qsizetype at = 0; at < size; at += chunkSize)
            (void)(*decoder)->feed(stream.mid(at, chunkSize));
        (*decoder)->flush();
        out << "Decoded: " << (*decoder)->decodedFrames() << " frames for " << streamFrames << '\n';
        if ((*decoder)->decodedFrames() < streamFrames) {
            out << "Recording FAILED: the decoder lost sound\n";
            return 1;
        }
    }

    Station station;
    station.id = QStringLiteral("probe");
    station.name = QStringLiteral("Probe Radio");
    station.streams = {QUrl(QStringLiteral("http://stream.example.org/probe.aac"))};
    auto recorder = std::make_shared<AudioRecorder>(false);
    const auto finished = collect(*recorder, out);
    // The format's name becomes a folder of its own, which keeps runs in different formats apart
    // under the same target folder.
    const AudioRecorder::Options options{QDir(QDir(folder).absolutePath()).filePath(RecordingFormats::rawValue(format)),
                                         QStringLiteral("%station%/%n% %track%"), true, format, std::nullopt};

    // For a stream of 320000 bytes the cuts fall at 96000 and 192000, places chosen by size alone
    // that need not be frame borders.
    const qsizetype cut1 = size * 3 / 10;
    const qsizetype cut2 = size * 6 / 10;
    // Station, codec and title go in ahead of the first bytes, so the recorder knows what it is
    // receiving and whose song it is.
    recorder->handle(RadioEngine::RawStation{station});
    recorder->handle(RadioEngine::RawStream{StreamCodec::aac, RadioEngine::StreamInfo{station.streams.first(), std::nullopt, 128, std::nullopt}});
    recorder->handle(RadioEngine::RawTrack{TrackInfo{QStringLiteral("First"), QStringLiteral("Song")}});
    deliver(*recorder, stream, joinedAt, cut1);
    // Both requests come at cut1 but reach differently far back: the saved song includes what was
    // delivered before it was asked for, while the continuous recording starts here. That gives
    // two files for First with different lengths.
    recorder->saveSong(options);
    recorder->start(options, station);
    deliver(*recorder, stream, cut1, cut2);
    recorder->handle(RadioEngine::RawTrack{TrackInfo{QStringLiteral("Second"), QStringLiteral("Song")}});
    deliver(*recorder, stream, cut2, size);
    // No stop is called here: the empty station is what ends the last recording, as when a station
    // is left.
    recorder->handle(RadioEngine::RawStation{std::nullopt});
    settle(*recorder, settings.splitSettle);

    // The recorder cuts a title change at the first frame that starts after it.
    AudioFrameScanner scanner(AudioFrameScanner::Format::adts);
    const QList<AudioFrameScanner::Frame> frames = scanner.scan(stream);
    // If no frame starts at or after cut2 the split stays at the end, and Second is expected with
    // 0 s.
    qsizetype split = size;
    for (const AudioFrameScanner::Frame &frame : frames)
        if (frame.offset >= cut2) {
            // With frames of 400 bytes and cut2 at 192100, the split is 192400: the frame begun at
            // 192000 still belongs to First.
            split = qsizetype(frame.offset);
            break;
        }
    // Adds up the frames that start in [from, to), so neighbouring ranges share none. The frame at
    // offset 0 starts before joinedAt and is left out, as the recorder never gets it whole. An
    // ADTS frame of 1024 samples lasts about 0.023 s, and 43 of them 0.998 s.
    const auto secondsBetween = [&frames](qint64 from, qint64 to) {
        qint64 samples = 0;
        for (const AudioFrameScanner::Frame &frame : frames)
            if (frame.offset >= from && frame.offset < to)
                samples += frame.samples;
        return double(samples) / sampleRate;
    };
    const RecordingCheck::Expectation expected{
        {QStringLiteral("First"), secondsBetween(joinedAt, split)}, // the saved song, from the first whole frame
        {QStringLiteral("First"), secondsBetween(cut1, split)},     // the continuous recording's first file
        {QStringLiteral("Second"), secondsBetween(split, size)},
    };
    QStringList described;
    for (const auto &[name, seconds] : expected)
        described << name + QLatin1Char(' ') + QString::asprintf("%.1f", seconds) + QStringLiteral(" s");
    out << "Expected: " << described.join(QStringLiteral(", ")) << '\n';
    out.flush();
    return RecordingCheck::run(*finished, expected, out, settings.check) ? 0 : 1;
}
