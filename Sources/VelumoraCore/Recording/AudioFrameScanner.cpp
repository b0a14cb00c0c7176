/*
 * Walks a byte stream from frame header to frame header. Each call to scan joins the bytes kept
 * from the last chunk with the new one, decodes a header into a length, a sample count and a rate,
 * and then passes over that many bytes to reach the next header. Kept bytes, bytes still to pass
 * over and the sync flag live in the object between calls, so the chunks of one stream have to go
 * through one scanner, in order.
 */
#include "VelumoraCore/Recording/AudioFrameScanner.h"

#include <algorithm>
#include <array>

namespace {

using Bitrates = std::array<qint64, 16>; // kbit/s by index; 0 and 15 are never used

// ISO/IEC 11172-3, layers I, II and III.
constexpr Bitrates mpeg1Layer1{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr Bitrates mpeg1Layer2{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr Bitrates mpeg1Layer3{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
// ISO/IEC 13818-3, the lower sampling frequencies (MPEG-2 and MPEG-2.5): layer I, and II with III.
constexpr Bitrates lowLayer1{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr Bitrates lowLayer23{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

constexpr std::array<qint64, 3> mpeg1Rates{44100, 48000, 32000};
constexpr std::array<qint64, 3> mpeg2Rates{22050, 24000, 16000};
constexpr std::array<qint64, 3> mpeg25Rates{11025, 12000, 8000};

// ISO/IEC 14496-3, sampling-frequency indexes 0 to 12.
constexpr std::array<qint64, 13> adtsRates{96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

quint8 byteAt(const QByteArray &bytes, qsizetype at)
{
    return quint8(bytes[at]);
}

} // namespace

std::optional<AudioFrameScanner> AudioFrameScanner::fromCodec(StreamCodec codec)
{
    switch (codec) {
    case StreamCodec::mp3:
        return AudioFrameScanner(Format::mp3);
    case StreamCodec::aac:
        return AudioFrameScanner(Format::adts);
    default:
        return std::nullopt;
    }
}

std::optional<AudioFrameScanner::Header> AudioFrameScanner::mp3Header(const QByteArray &bytes, qsizetype at)
{
    const quint8 b0 = byteAt(bytes, at);
    const quint8 b1 = byteAt(bytes, at + 1);
    const quint8 b2 = byteAt(bytes, at + 2);
    const quint8 b3 = byteAt(bytes, at + 3);
    // Eleven sync bits are enough here: the twelfth is 0 in MPEG-2.5 headers and so belongs to the
    // version.
    if (b0 != 0xFF || b1 < 0xE0)
        return std::nullopt;
    const int version = (b1 >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    const int layer = (b1 >> 1) & 3;   // 3 layer I, 2 layer II, 1 layer III, 0 reserved
    if (version == 1 || layer == 0)
        return std::nullopt;
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    const qint64 padding = (b2 >> 1) & 1;
    // Free format (0) is never recognised: its frames carry no length.
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 || (b3 & 3) == 2)
        return std::nullopt;

    const bool mpeg1 = version == 3;
    const Bitrates &table = mpeg1 ? (layer == 3 ? mpeg1Layer1 : layer == 2 ? mpeg1Layer2 : mpeg1Layer3)
                                  : (layer == 3 ? lowLayer1 : lowLayer23);
    // The indexes were checked above, so both table lookups stay in range. The bytes FF FB 90 00
    // give version 3, layer 1 and bitrate index 9: MPEG-1 layer III, 128000 bit/s at 44100 Hz.
    const qint64 bitrate = table[size_t(bitrateIndex)] * 1000;
    const qint64 sampleRate = (mpeg1 ? mpeg1Rates : version == 2 ? mpeg2Rates : mpeg25Rates)[size_t(rateIndex)];

    Header header;
    header.sampleRate = sampleRate;
    if (layer == 3) {
        const qint64 slots = 12 * bitrate / sampleRate + padding;
        if (slots < 2)
            return std::nullopt;
        header.length = slots * 4;
        header.samples = 384;
    } else if (layer == 2) {
        header.length = 144 * bitrate / sampleRate + padding;
        header.samples = 1152;
    } else {
        // The factor is the frame's samples divided by 8 bits: 1152 / 8 = 144, 576 / 8 = 72. At
        // 128 kbit/s and 44100 Hz that is 417 bytes, or 418 with padding.
        header.length = (mpeg1 ? 144 : 72) * bitrate / sampleRate + padding;
        header.samples = mpeg1 ? 1152 : 576;
    }
    if (header.length <= 4)
        return std::nullopt;
    return header;
}

std::optional<AudioFrameScanner::Header> AudioFrameScanner::adtsHeader(const QByteArray &bytes, qsizetype at)
{
    const quint8 b0 = byteAt(bytes, at);
    const quint8 b1 = byteAt(bytes, at + 1);
    const quint8 b2 = byteAt(bytes, at + 2);
    // 12 sync bits and layer 0; the MPEG version and protection-absent bits may be either.
    if (b0 != 0xFF || (b1 & 0xF6) != 0xF0)
        return std::nullopt;
    const int rateIndex = (b2 >> 2) & 0x0F;
    if (rateIndex > 12)
        return std::nullopt;
    // Thirteen bits spread over three bytes: the low 2 of byte 3, all of byte 4 and the top 3 of
    // byte 5. With 80 2E 7F there, 0 + (46 << 3) + 3 = 371 bytes.
    const qint64 length = (qint64(byteAt(bytes, at + 3) & 3) << 11) | (qint64(byteAt(bytes, at + 4)) << 3) | (byteAt(bytes, at + 5) >> 5);
    const bool protectionAbsent = (b1 & 1) != 0;
    // The length includes the header: 7 bytes without a CRC, 9 with one, and then some audio.
    if (protectionAbsent ? length < 8 : length <= 9)
        return std::nullopt;
    Header header;
    header.length = length;
    // The two bits hold the number of AAC blocks less one, each of 1024 samples.
    header.samples = ((byteAt(bytes, at + 6) & 3) + 1) * 1024;
    header.sampleRate = adtsRates[size_t(rateIndex)];
    return header;
}

std::optional<AudioFrameScanner::Header> AudioFrameScanner::header(const QByteArray &bytes, qsizetype at) const
{
    return m_format == Format::mp3 ? mp3Header(bytes, at) : adtsHeader(bytes, at);
}

QList<AudioFrameScanner::Frame> AudioFrameScanner::scan(const QByteArray &chunk)
{
    const QByteArray buffer = m_pending + chunk;
    // Turns positions in the joined buffer into positions in the new chunk: with 3 bytes kept
    // back, a header at buffer position 0 is reported at -3. It has to be read before m_pending is
    // cleared.
    const qint64 base = -m_pending.size();
    m_pending.clear();
    const qsizetype h = headerLength();
    QList<Frame> frames;

    qsizetype i = 0;
    while (i < buffer.size()) {
        // The rest of an accepted frame, which may run on over several chunks; its bytes are never
        // searched for headers.
        if (m_skip > 0) {
            const qint64 step = std::min<qint64>(m_skip, buffer.size() - i);
            i += qsizetype(step);
            m_skip -= step;
            continue;
        }
        // Keeps the header functions within the buffer, as they read h bytes without a check of
        // their own.
        if (buffer.size() - i < h) {
            m_pending = buffer.mid(i);
            break;
        }
        const std::optional<Header> found = header(buffer, i);
        if (!found) {
            // The run is broken, so the next header found needs a successor again.
            m_synced = false;
            ++i;
            continue;
        }
        if (!m_synced) {
            // Two bytes of sync turn up in any audio: a header counts only when the next one
            // stands where its frame ends.
            const qint64 next = i + found->length;
            // The successor has not arrived: everything from this header on is kept, and the same
            // header is tried again with the next chunk.
            if (buffer.size() < next + h) {
                if (buffer.size() - i <= confirmationWindow) {
                    m_pending = buffer.mid(i);
                    break;
                }
            } else if (!header(buffer, qsizetype(next))) {
                // Moves on by one byte, not by the false frame's length, since a real header may
                // lie inside it.
                ++i;
                continue;
            }
            m_synced = true;
        }
        frames.append(Frame{base + i, found->samples});
        m_sampleRate = found->sampleRate;
        // The length includes the header, and i still stands on its first byte, so the skip ends
        // where the next header should be.
        m_skip = found->length;
        m_frameLength = found->length;
    }
    return frames;
}
