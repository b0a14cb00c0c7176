// Transport streams from arbitrary bytes, fed in reads of varying size with a discontinuity now and
// then: no read outside the data, no more audio or metadata out than bytes went in, and every
// metadata payload can be read as a tag.
#include "VelumoraCore/Stream/ID3.h"
#include "VelumoraCore/Stream/TransportStreamDemuxer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype step = 1 + qsizetype(data[0]) * 8;
    const bool resets = data[1] & 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    TransportStreamDemuxer demuxer;
    qsizetype out = 0;
    int reads = 0;
    for (qsizetype p = 0; p < bytes.size(); p += step, ++reads) {
        if (resets && reads % 7 == 6)
            demuxer.reset();
        const auto result = demuxer.feed(bytes.mid(p, step));
        out += result.audio.size();
        for (const QByteArray &tag : result.id3) {
            out += tag.size();
            (void)ID3::streamTitle(ID3::textFrames(tag));
        }
    }
    for (const QByteArray &tag : demuxer.flush()) {
        out += tag.size();
        (void)ID3::streamTitle(ID3::textFrames(tag));
    }
    if (out > bytes.size())
        std::abort();
    (void)TransportStreamDemuxer::guessCodec(bytes, data[0], qsizetype(size));
    return 0;
}
