/*
 * Passes the bytes through a state machine kept in the object, so a read may end anywhere, even
 * just before a length byte. run holds the machine and hands audio and finished blocks to two
 * callbacks; pieces and feed differ only in how they collect them. Both advance the same position,
 * so each byte of a stream must go to one of them, once and in order.
 */
#include "VelumoraCore/Stream/ICYDemuxer.h"

#include <algorithm>
#include <utility>

ICYDemuxer::ICYDemuxer(qint64 metaInterval) : m_metaInterval(std::max<qint64>(metaInterval, 1)), m_left(m_metaInterval) {}

template <typename AudioSink, typename BlockSink>
void ICYDemuxer::run(QByteArrayView bytes, AudioSink &&audio, BlockSink &&block)
{
    const qsizetype size = bytes.size();
    qsizetype p = 0;
    while (p < size) {
        switch (m_state) {
        case State::audio: {
            const qsizetype k = static_cast<qsizetype>(std::min<qint64>(m_left, size - p));
            audio(bytes.sliced(p, k));
            p += k;
            // k is at most m_left, so this stops exactly at 0; the next byte is then a length
            // byte, even in a later call.
            m_left -= k;
            if (m_left == 0)
                m_state = State::length;
            break;
        }
        case State::length: {
            const auto length = static_cast<unsigned char>(bytes[p++]);
            if (length == 0) {
                m_state = State::audio;
                m_left = m_metaInterval;
            } else {
                m_state = State::metadata;
                // A length byte of 2 announces 32 bytes, and 255 the most, 4080.
                m_left = 16 * qint64(length);
                m_collected.clear();
                m_collected.reserve(m_left);
            }
            break;
        }
        case State::metadata: {
            const qsizetype k = static_cast<qsizetype>(std::min<qint64>(m_left, size - p));
            m_collected.append(bytes.sliced(p, k));
            p += k;
            m_left -= k;
            if (m_left == 0) {
                block(std::exchange(m_collected, QByteArray()));
                m_state = State::audio;
                m_left = m_metaInterval;
            }
            break;
        }
        }
    }
}

QList<ICYDemuxer::Piece> ICYDemuxer::pieces(QByteArrayView bytes)
{
    QList<Piece> result;
    QByteArray accumulated;
    run(
        bytes,
        [&](QByteArrayView audio) {
            if (accumulated.isEmpty())
                accumulated = audio.toByteArray();
            else
                accumulated.append(audio);
        },
        [&](QByteArray block) {
            // Audio gathered before the block must go out first to keep the stream order.
            if (!accumulated.isEmpty())
                result.append(Piece::audio(std::exchange(accumulated, QByteArray())));
            result.append(Piece::metadata(std::move(block)));
        });
    if (!accumulated.isEmpty())
        result.append(Piece::audio(std::move(accumulated)));
    return result;
}

ICYDemuxer::Split ICYDemuxer::feed(QByteArrayView bytes)
{
    Split split;
    split.audio.reserve(bytes.size());
    run(
        bytes, [&](QByteArrayView audio) { split.audio.append(audio); },
        [&](QByteArray block) { split.metadata.append(std::move(block)); });
    return split;
}
