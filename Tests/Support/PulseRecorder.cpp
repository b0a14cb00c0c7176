/*
 * Records what is played to a sink by letting a parec child write raw 16-bit samples into a
 * temporary file, so no audio passes through this process meanwhile. start creates the file and
 * launches the child, progress is judged by the file's size alone, and stop kills the child and
 * turns the file's bytes into WavAudio. The recorder owns both the file and the process.
 */
#include "Support/PulseRecorder.h"

#include "Support/PeerTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

PulseRecorder::PulseRecorder(int sampleRate, int channels)
    : m_sampleRate(sampleRate), m_channels(channels), m_raw(QDir::tempPath() + QStringLiteral("/velumora-record-XXXXXX.raw"))
{
}

PulseRecorder::~PulseRecorder() = default;

Expected<std::unique_ptr<PulseRecorder>, PeerError>
PulseRecorder::start(const QString &sink, int sampleRate, int channels, const QProcessEnvironment &environment)
{
    const QString program = PeerTools::findProgram(QStringLiteral("parec"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("parec")}));
    if (sampleRate <= 0 || channels <= 0)
        return peerFailure(QStringLiteral("a recording needs a sample rate and channels"));

    std::unique_ptr<PulseRecorder> recorder(new PulseRecorder(sampleRate, channels));
    if (!recorder->m_raw.open())
        return peerFailure(QStringLiteral("cannot create a file to record into: %1").arg(recorder->m_raw.errorString()));
    // Only the name is needed from here on: parec fills the file, and QTemporaryFile keeps it on
    // disk until the recorder is destroyed.
    recorder->m_raw.close();

    recorder->m_process = std::make_unique<PeerProcess>(QStringLiteral("parec of %1").arg(sink));
    PeerProcess::Options options;
    options.environment = environment;
    options.standardOutputFile = recorder->m_raw.fileName();
    // A small latency makes the server hand over audio as it comes instead of in big blocks.
    const qint64 tenMilliseconds = recorder->bytesPerSecond() / 100 / (channels * 2) * (channels * 2);
    // The latency is in bytes and cut to whole frames: 22050 Hz mono gives 44100 / 100 = 441, cut
    // to 440.
    auto started = recorder->m_process->start(
        program,
        {QStringLiteral("--device=%1.monitor").arg(sink), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
         QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--channels=%1").arg(channels),
         QStringLiteral("--latency=%1").arg(tenMilliseconds)},
        options);
    if (!started)
        return peerFailure(started.error());
    return recorder;
}

int PulseRecorder::recordedMilliseconds() const
{
    // start refuses a rate or channel count of zero, so the divisor is positive. At 48000 Hz
    // stereo, 1920 bytes are 10 ms.
    return int(QFileInfo(m_raw.fileName()).size() * 1000 / bytesPerSecond());
}

bool PulseRecorder::waitForMilliseconds(int milliseconds, int timeoutMs)
{
    // The wait also ends when parec dies, so the amount is checked once more.
    return PeerTools::waitFor([&] { return recordedMilliseconds() >= milliseconds || !m_process->isRunning(); }, timeoutMs)
           && recordedMilliseconds() >= milliseconds;
}

Expected<WavAudio, PeerError> PulseRecorder::stop(int milliseconds)
{
    // Has to be asked before the kill, after which the two cases look the same.
    const bool diedEarly = !m_process->isRunning();
    m_process->kill();
    QFile file(m_raw.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return peerFailure(QStringLiteral("the recording is gone: %1").arg(file.errorString()));
    QByteArray raw = file.readAll();
    if (diedEarly && raw.isEmpty())
        return peerFailure(QStringLiteral("recording failed: %1").arg(m_process->describe()));
    if (milliseconds >= 0) {
        // Rounds down to whole frames: 250 ms at 44100 Hz mono are 11025 frames, 22050 bytes.
        const qint64 frames = qint64(milliseconds) * m_sampleRate / 1000;
        const qint64 bytes = frames * m_channels * 2;
        if (raw.size() < bytes)
            return peerFailure(QStringLiteral("only %1 ms were recorded, not %2: %3")
                                  .arg(raw.size() * 1000 / bytesPerSecond())
                                  .arg(milliseconds)
                                  .arg(m_process->describe()));
        raw.truncate(bytes);
    }
    return WavAudio::fromS16le(raw, m_sampleRate, m_channels);
}
