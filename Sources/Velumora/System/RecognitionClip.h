#pragma once

// The audio a recognition service is sent: the heard samples at a rate such services take, as a
// 16-bit mono WAV file. Rates the services read are passed as they are; any other is converted to
// 44100 Hz once, into a buffer sized from the rate ratio with some slack.

#include "Platform/PCMBuffer.h"

#include <QByteArray>
#include <QList>

#include <optional>

struct RecognitionClip {
    // The rates passed as they are.
    static constexpr double passedRates[] = {48000, 44100, 32000, 16000};
    static constexpr double convertedRate = 44100;
    // Frames of room beyond the rate ratio when converting.
    static constexpr quint32 conversionSlack = 1024;

    // The samples in a one-channel float buffer at their own rate, or converted to 44100 Hz into a
    // buffer of count × 44100 / rate frames (truncated) plus the slack; none when the rate is not
    // above 0, there are no samples, or the conversion fails.
    [[nodiscard]] static PCMBufferRef buffer(const QList<float> &samples, double sampleRate);
    // The frames the converted buffer has room for.
    [[nodiscard]] static std::optional<quint32> convertedCapacity(qsizetype sampleCount, double sampleRate);

    // A RIFF WAVE file: 16-bit little-endian PCM, one channel, the buffer's rate rounded to whole Hz;
    // samples beyond ±1 are clipped.
    [[nodiscard]] static QByteArray wav(const PCMBuffer &buffer);

    // The buffer, then the file; none when there is no buffer.
    [[nodiscard]] static std::optional<RecognitionClip> make(const QList<float> &samples, double sampleRate);

    QByteArray wavFile;
    double sampleRate = 0;
    quint32 frames = 0;
};
