#pragma once

// Frame headers of the self-synchronizing audio formats, read to find where a stream's audio
// begins and which format it has.

#include <QtGlobal>

#include <optional>

// An MPEG-1, MPEG-2 or MPEG-2.5 audio frame header (layers I to III); free-format frames are not
// accepted, since their length cannot be known from the header.
struct MpegAudioHeader {
    static constexpr int size = 4;

    int version = 1; // 1, 2, or 25 for MPEG-2.5
    int layer = 3;
    int bitrate = 0; // bits per second
    int sampleRate = 0;
    int channels = 2;
    int frameLength = 0; // bytes, header included
    int samplesPerFrame = 0;
    quint32 raw = 0;

    [[nodiscard]] static std::optional<MpegAudioHeader> parse(const uchar *bytes);
    // Frames of one stream agree on version, layer and sample rate.
    [[nodiscard]] bool continues(const MpegAudioHeader &first) const;
    // The longest frame of this version and layer at this sample rate.
    [[nodiscard]] int maximumFrameLength() const;
};

// An ADTS header in front of each AAC frame.
struct AdtsHeader {
    static constexpr int minimumSize = 7;

    int objectType = 2; // profile + 1: 1 main, 2 LC, 3 SSR, 4 LTP
    int samplingIndex = 0;
    int sampleRate = 0;
    int channelConfiguration = 0;
    int frameLength = 0; // bytes, header included
    int headerLength = 7;
    int rawDataBlocks = 1;

    [[nodiscard]] static std::optional<AdtsHeader> parse(const uchar *bytes);
    [[nodiscard]] bool continues(const AdtsHeader &first) const;
};

// An ID3v2 tag in front of a stream: its whole length, header and footer included, once the
// first ten bytes are known.
[[nodiscard]] std::optional<qint64> id3v2TagLength(const uchar *bytes);
