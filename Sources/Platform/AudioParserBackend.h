#pragma once

// The parts of the stream parser that know one container each (used inside the platform layer).

#include "Platform/AudioFormat.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

namespace AudioParsing {

// What a container says of the audio that follows; a description is absent when the container
// carries audio this program cannot read.
struct FoundFormat {
    std::optional<AudioStreamDescription> description;
    // Richer descriptions first when the decoder knows more than the headers (HE-AAC).
    QList<AudioStreamDescription> formatList;
    quint32 packetSizeUpperBound = 0;
    QByteArray magicCookie;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void formatFound(FoundFormat format) = 0;
    virtual void packetFound(const uchar *bytes, qsizetype size, quint32 frames) = 0;
    // Bytes thrown away while looking for the audio, before its format is known.
    virtual void junkSkipped(qsizetype bytes) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void parse(const uchar *bytes, qsizetype size, Sink &sink) = 0;
    // The end of the stream: hand on what is held back.
    virtual void flush(Sink &sink) = 0;
};

// Frames of MPEG audio, ADTS or FLAC through FFmpeg's parser for the codec identifier.
[[nodiscard]] std::unique_ptr<Backend> makeFrameSplitter(quint32 formatID);
// A native FLAC stream: "fLaC", its metadata blocks, then frames.
[[nodiscard]] std::unique_ptr<Backend> makeFlacReader();
// Ogg pages with Vorbis, Opus or FLAC, one logical stream per link of a chain.
[[nodiscard]] std::unique_ptr<Backend> makeOggReader();
// What FFmpeg's AAC decoder makes of the first frame: the profile, rate and channels it decodes
// (spectral band replication doubles the rate, parametric stereo makes two channels of one).
[[nodiscard]] std::optional<AudioStreamDescription> probeAACFrame(const uchar *bytes, qsizetype size);

} // namespace AudioParsing
