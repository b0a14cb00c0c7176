// ID3 tags from arbitrary bytes: measuring and reading never touch bytes outside the data, and a
// title, when there is one, comes from the frames.
#include "VelumoraCore/Stream/ID3.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The bytes are copied so that reading past the end is seen by the address sanitizer.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto length = ID3::tagLength(bytes);
    if (length && *length < 10)
        std::abort();
    const auto frames = ID3::textFrames(bytes);
    if (!frames.isEmpty() && !length)
        std::abort();
    const auto title = ID3::streamTitle(frames);
    if (title && title->isEmpty())
        std::abort();
    if (title && !frames.contains(QStringLiteral("TIT2")) && !frames.contains(QStringLiteral("TPE1")))
        std::abort();
    return 0;
}
