/*
 * Unpacks the bit fields of MPEG audio and ADTS frame headers and measures ID3v2 tags. The parsers
 * take a bare pointer without a length, so the caller must have 4 bytes ready for MPEG, 7 for ADTS
 * and 10 for ID3v2. Reserved or unusable field values give no result, and two parsed headers can
 * be compared with continues() to tell whether they fit the same stream.
 */
#include "Platform/AudioFrameHeader.h"

namespace {

// kbit/s by [MPEG-1?][layer - 1][index]
constexpr int bitrates[2][3][15] = {
    {// MPEG-2 and 2.5
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {// MPEG-1
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};

// MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so index 0 gives 44100, 22050 or
// 11025.
constexpr int mpegRates[3] = {44100, 48000, 32000};
constexpr int adtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

int frameLengthFor(int version, int layer, int bitrate, int sampleRate, int padding)
{
    if (layer == 1)
        return (12 * bitrate / sampleRate + padding) * 4;
    if (layer == 3 && version != 1)
        return 72 * bitrate / sampleRate + padding;
    return 144 * bitrate / sampleRate + padding;
}

} // namespace

std::optional<MpegAudioHeader> MpegAudioHeader::parse(const uchar *bytes)
{
    const quint32 raw = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    if ((raw & 0xFFE00000U) != 0xFFE00000U)
        return std::nullopt;
    const int versionBits = int((raw >> 19) & 3);
    const int layerBits = int((raw >> 17) & 3);
    const int bitrateIndex = int((raw >> 12) & 15);
    const int rateIndex = int((raw >> 10) & 3);
    const int emphasis = int(raw & 3);
    // Besides refusing reserved values and free format, this keeps the table lookups below in
    // range: layer 1 to 3, bitrate index 1 to 14, rate index 0 to 2.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || emphasis == 2)
        return std::nullopt;
    MpegAudioHeader header;
    header.raw = raw;
    header.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    header.layer = 4 - layerBits;
    const bool mpeg1 = header.version == 1;
    header.bitrate = bitrates[mpeg1 ? 1 : 0][header.layer - 1][bitrateIndex] * 1000;
    header.sampleRate = mpegRates[rateIndex] / (mpeg1 ? 1 : (header.version == 2 ? 2 : 4));
    header.channels = ((raw >> 6) & 3) == 3 ? 1 : 2;
    header.frameLength = frameLengthFor(header.version, header.layer, header.bitrate, header.sampleRate, int((raw >> 9) & 1));
    header.samplesPerFrame = header.layer == 1 ? 384 : (header.layer == 3 && !mpeg1 ? 576 : 1152);
    return header;
}

// The mask leaves out the protection, bitrate, padding and channel mode bits, which may differ
// between frames of one stream.
bool MpegAudioHeader::continues(const MpegAudioHeader &first) const
{
    // version, layer and sample-rate bits
    constexpr quint32 mask = 0xFFFE0C00U;
    return (raw & mask) == (first.raw & mask);
}

int MpegAudioHeader::maximumFrameLength() const
{
    // Index 14 is the highest bitrate, and padding is counted in: MPEG-1 Layer III at 44100 Hz
    // gives 1044 + 1 = 1045.
    const int fastest = bitrates[version == 1 ? 1 : 0][layer - 1][14] * 1000;
    return frameLengthFor(version, layer, fastest, sampleRate, 1);
}

std::optional<AdtsHeader> AdtsHeader::parse(const uchar *bytes)
{
    // The mask ignores the MPEG version and protection bits, so FF F1 and FF F9 both pass.
    if (bytes[0] != 0xFF || (bytes[1] & 0xF6) != 0xF0) // sync, layer 0
        return std::nullopt;
    AdtsHeader header;
    const bool protectionAbsent = bytes[1] & 1;
    header.objectType = ((bytes[2] >> 6) & 3) + 1;
    header.samplingIndex = (bytes[2] >> 2) & 15;
    // Indexes 13 to 15 have no entry in the rate table.
    if (header.samplingIndex >= 13)
        return std::nullopt;
    header.sampleRate = adtsRates[header.samplingIndex];
    header.channelConfiguration = ((bytes[2] & 1) << 2) | ((bytes[3] >> 6) & 3);
    // Thirteen bits spread over three bytes: low bits 0, then 46, then top bits 3 give 46 * 8 + 3
    // = 371.
    header.frameLength = ((bytes[3] & 3) << 11) | (bytes[4] << 3) | ((bytes[5] >> 5) & 7);
    header.headerLength = protectionAbsent ? 7 : 9;
    header.rawDataBlocks = (bytes[6] & 3) + 1;
    if (header.frameLength <= header.headerLength)
        return std::nullopt;
    return header;
}

bool AdtsHeader::continues(const AdtsHeader &first) const
{
    return objectType == first.objectType && samplingIndex == first.samplingIndex
           && channelConfiguration == first.channelConfiguration;
}

std::optional<qint64> id3v2TagLength(const uchar *bytes)
{
    if (bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3' || bytes[3] == 0xFF || bytes[4] == 0xFF)
        return std::nullopt;
    qint64 size = 0;
    // Each size byte carries seven bits, its top bit being clear. Bytes 0, 0, 2, 1 give 2 * 128 +
    // 1 = 257, so the tag is 267 bytes long without a footer.
    for (int i = 6; i < 10; ++i) {
        if (bytes[i] & 0x80)
            return std::nullopt;
        size = (size << 7) | bytes[i];
    }
    const bool footer = bytes[5] & 0x10;
    return 10 + size + (footer ? 10 : 0);
}
