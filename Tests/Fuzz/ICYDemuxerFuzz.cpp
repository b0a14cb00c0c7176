// ICY streams from arbitrary bytes: audio and blocks come out the same however the stream is split
// into reads, every byte is accounted for, and every block can be read as fields.
#include "VelumoraCore/Stream/ICYDemuxer.h"
#include "VelumoraCore/Stream/ICYMetadata.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const qint64 interval = 1 + ((qint64(data[0]) << 8) | data[1]) % 64;
    const qsizetype step = 1 + data[2] % 61;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    ICYDemuxer whole(interval);
    const ICYDemuxer::Split split = whole.feed(bytes);
    qsizetype blockBytes = 0;
    for (const QByteArray &block : split.metadata) {
        if (block.size() < 16 || block.size() > 4080 || block.size() % 16 != 0)
            std::abort();
        blockBytes += block.size();
        (void)ICYMetadata::fields(block);
    }
    // At least one length byte stood before each block.
    if (split.audio.size() + blockBytes + split.metadata.size() > bytes.size())
        std::abort();

    ICYDemuxer reads(interval);
    QByteArray audio;
    QList<QByteArray> blocks;
    for (qsizetype p = 0; p < bytes.size(); p += step) {
        for (const ICYDemuxer::Piece &piece : reads.pieces(bytes.sliced(p, std::min(step, bytes.size() - p)))) {
            if (piece.bytes.isEmpty())
                std::abort();
            if (piece.kind == ICYDemuxer::Piece::Kind::audio)
                audio += piece.bytes;
            else
                blocks.append(piece.bytes);
        }
    }
    if (audio != split.audio || blocks != split.metadata)
        std::abort();
    return 0;
}
