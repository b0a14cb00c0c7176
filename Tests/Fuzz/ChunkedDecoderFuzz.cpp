// Chunked bodies from arbitrary bytes: the output never depends on how the body was split into
// reads, and is never longer than the input.
#include "VelumoraCore/Stream/ChunkedDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    ChunkedDecoder whole;
    const QByteArray output = whole.feed(bytes);
    if (output.size() > bytes.size())
        std::abort();

    // Reads of a size the first two bytes choose.
    const qsizetype step = 1 + ((qsizetype(data[0]) << 8) | data[1]) % 97;
    ChunkedDecoder pieces;
    QByteArray joined;
    for (qsizetype p = 0; p < bytes.size(); p += step)
        joined += pieces.feed(bytes.sliced(p, std::min(step, bytes.size() - p)));
    if (joined != output || pieces.isFinished() != whole.isFinished())
        std::abort();
    return 0;
}
