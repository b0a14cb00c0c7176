#pragma once

// Interleaved audio read from or written to a RIFF WAVE file, with the level measures tests use
// to tell sound from silence and one tone from another.

#include "Support/PeerError.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct WavAudio {
    int sampleRate = 0;
    int channels = 0;
    QList<float> samples; // interleaved, full scale is ±1

    bool operator==(const WavAudio &) const = default;

    // Reads integer PCM of 8, 16, 24 or 32 bits and 32-bit float, plain or "extensible".
    [[nodiscard]] static Expected<WavAudio, PeerError> parse(const QByteArray &bytes);
    [[nodiscard]] static Expected<WavAudio, PeerError> read(const QString &path);
    // From raw interleaved signed 16-bit little-endian samples.
    [[nodiscard]] static WavAudio fromS16le(const QByteArray &bytes, int sampleRate, int channels);

    // A 16-bit PCM file.
    [[nodiscard]] QByteArray toWav() const;
    [[nodiscard]] Expected<void, PeerError> write(const QString &path) const;

    [[nodiscard]] qsizetype frames() const { return channels > 0 ? samples.size() / channels : 0; }
    [[nodiscard]] double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
    // Over one channel, or over all when `channel` is -1.
    [[nodiscard]] double rms(int channel = -1) const;
    [[nodiscard]] double peak(int channel = -1) const;
    // The frequency of a steady tone on a channel, from its rate of upward zero crossings.
    [[nodiscard]] double toneFrequency(int channel = 0) const;
};
