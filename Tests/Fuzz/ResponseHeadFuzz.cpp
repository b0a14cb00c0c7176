// Response heads from arbitrary bytes: parsing never reads past its window, the head depends only
// on the bytes before the body, and every derived fact can be read.
#include "VelumoraCore/Stream/ResponseHead.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks a small limit now and then, so the limit paths are reached too.
    const qsizetype limit = data[0] < 32 ? qsizetype(data[0]) * 8 : 16384;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    auto parsed = ResponseHead::parse(bytes, limit);
    if (!parsed)
        return 0;
    if (!parsed->has_value())
        return 0;
    const ResponseHead::Parsed &result = **parsed;
    if (result.bodyOffset < 2 || result.bodyOffset > bytes.size() || result.bodyOffset > limit + 4)
        std::abort();
    // The same head from only the bytes up to the body.
    auto again = ResponseHead::parse(bytes.first(result.bodyOffset), limit);
    if (!again || !again->has_value() || **again != result)
        std::abort();
    const ResponseHead &head = result.head;
    if (const auto interval = head.metaInterval(); interval && *interval < 1)
        std::abort();
    (void)head.contentType();
    (void)head.isRedirect();
    (void)head.location();
    (void)head.isChunked();
    (void)head.stationName();
    (void)head.bitrate();
    return 0;
}
