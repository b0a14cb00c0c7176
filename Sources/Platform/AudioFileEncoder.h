#pragma once

// Encodes 32-bit float PCM into an audio file: AAC or Apple Lossless in an MPEG-4 file, FLAC, or AAC
// as a bare ADTS stream (as stations send it).
// The file carries no metadata of the encoder's own (and no encoder-version strings), so that the
// tags written after closing are the only ones. Every failure, closing included, is reported with
// the system's or the codec library's text.
//
// Not thread-safe: one owner writes and finishes it on one thread.

#include "Platform/PCMBuffer.h"
#include "VelumoraCore/Expected.h"

#include <QString>

#include <memory>
#include <optional>

class AudioFileEncoder {
public:
    enum class Codec { aac, alac, flac, adts };

    // The file at path is replaced (it is expected to exist already, claimed by the caller).
    // AAC runs at 128000 bit/s for mono and 256000 for stereo unless a bit rate is given; ALAC
    // and FLAC keep 16 bits.
    [[nodiscard]] static Expected<std::unique_ptr<AudioFileEncoder>, QString> create(const QString &path, Codec codec,
                                                                                   int sampleRate, int channels,
                                                                                   std::optional<qint64> aacBitRate = std::nullopt);
    ~AudioFileEncoder();
    AudioFileEncoder(const AudioFileEncoder &) = delete;
    AudioFileEncoder &operator=(const AudioFileEncoder &) = delete;

    // A buffer of the rate and channel count the file was made with (extra channels are left out,
    // a mono buffer fills both channels of a stereo file).
    Expected<void, QString> write(const PCMBuffer &buffer);
    // Drains the encoder, completes the container and closes the file. After a failure the file
    // is incomplete and must not count as finished.
    Expected<void, QString> finish();

    // For FLAC, how many bytes at the file's start hold the header and whole frames, all written
    // out: after a failure the file cut there still plays. None before the first whole frame, and
    // for MPEG-4, which plays only once finished.
    [[nodiscard]] std::optional<qint64> wholeLength() const;

    [[nodiscard]] int sampleRate() const;
    [[nodiscard]] int channels() const;
    [[nodiscard]] qint64 bitRate() const;

private:
    struct Private;
    explicit AudioFileEncoder(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};
