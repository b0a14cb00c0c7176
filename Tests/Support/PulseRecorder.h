#pragma once

// One recording of a PulseAudio sink's monitor (what is played to the sink), from its start until
// stop or destruction. PulseServer::startRecording makes one.

#include "Support/PeerError.h"
#include "Support/PeerProcess.h"
#include "Support/WavAudio.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>

class PulseRecorder {
public:
    // Starts `parec` (from pulseaudio-utils) on the monitor of `sink`, with the environment that
    // points it at the server.
    [[nodiscard]] static Expected<std::unique_ptr<PulseRecorder>, PeerError>
    start(const QString &sink, int sampleRate, int channels, const QProcessEnvironment &environment);

    ~PulseRecorder();
    PulseRecorder(const PulseRecorder &) = delete;
    PulseRecorder &operator=(const PulseRecorder &) = delete;

    [[nodiscard]] int recordedMilliseconds() const;
    // Runs Qt events until this much has been recorded; false on timeout or when recording died.
    bool waitForMilliseconds(int milliseconds, int timeoutMs);
    // Ends the recording and gives what it holds, cut to `milliseconds` when that is not negative.
    [[nodiscard]] Expected<WavAudio, PeerError> stop(int milliseconds = -1);

private:
    PulseRecorder(int sampleRate, int channels);
    [[nodiscard]] qint64 bytesPerSecond() const { return qint64(m_sampleRate) * m_channels * 2; }

    int m_sampleRate;
    int m_channels;
    QTemporaryFile m_raw;
    std::unique_ptr<PeerProcess> m_process;
};
