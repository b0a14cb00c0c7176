#pragma once

// The audio formats the sound path speaks of: a compressed stream as the parser describes it, and
// the PCM of decoded buffers (32-bit float samples). Format identifiers are four-character codes,
// so that a format without a name of ours can still be shown by its code.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace AudioFormatID {
// 'abcd' as a number, most significant byte first.
[[nodiscard]] constexpr quint32 fourCC(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8)
           | quint32(quint8(code[3]));
}

inline constexpr quint32 linearPCM = fourCC("lpcm");
inline constexpr quint32 mpegLayer1 = fourCC(".mp1");
inline constexpr quint32 mpegLayer2 = fourCC(".mp2");
inline constexpr quint32 mpegLayer3 = fourCC(".mp3");
inline constexpr quint32 aac = fourCC("aac ");
inline constexpr quint32 heAAC = fourCC("aach");
inline constexpr quint32 heAACv2 = fourCC("aacp");
inline constexpr quint32 flac = fourCC("flac");
inline constexpr quint32 opus = fourCC("opus");
inline constexpr quint32 vorbis = fourCC("vorb");
} // namespace AudioFormatID

// The basic facts of a stream's format, as the parser reads them from its headers.
struct AudioStreamDescription {
    quint32 formatID = 0;
    double sampleRate = 0;
    quint32 channelsPerFrame = 0;
    // 0 when packets hold varying numbers of frames.
    quint32 framesPerPacket = 0;

    bool operator==(const AudioStreamDescription &) const = default;
};

class AudioFormat {
public:
    // 32-bit float PCM; absent for a rate that is not above 0 or no channels.
    [[nodiscard]] static std::optional<AudioFormat> pcm(double sampleRate, quint32 channelCount, bool interleaved = false);
    // A compressed format; absent when the description names no format, no rate or no channels.
    [[nodiscard]] static std::optional<AudioFormat> compressed(const AudioStreamDescription &description);

    [[nodiscard]] bool isPCM() const { return m_description.formatID == AudioFormatID::linearPCM; }
    [[nodiscard]] quint32 formatID() const { return m_description.formatID; }
    [[nodiscard]] double sampleRate() const { return m_description.sampleRate; }
    [[nodiscard]] quint32 channelCount() const { return m_description.channelsPerFrame; }
    [[nodiscard]] quint32 framesPerPacket() const { return m_description.framesPerPacket; }
    [[nodiscard]] bool isInterleaved() const { return m_interleaved; }
    [[nodiscard]] const AudioStreamDescription &streamDescription() const { return m_description; }

    bool operator==(const AudioFormat &) const = default;

private:
    AudioFormat(const AudioStreamDescription &description, bool interleaved)
        : m_description(description), m_interleaved(interleaved)
    {
    }

    AudioStreamDescription m_description;
    bool m_interleaved = false;
};

namespace AudioFormatQuery {
// The index of the first description in the list that this platform can decode.
[[nodiscard]] std::optional<qsizetype> firstPlayableFormat(const QList<AudioStreamDescription> &list);
// Whether a decoder exists for the format identifier.
[[nodiscard]] bool canDecode(quint32 formatID);
} // namespace AudioFormatQuery
