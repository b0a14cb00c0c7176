// Exercises Expected's value and error paths with arbitrary bytes.
#include "VelumoraCore/Expected.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
Expected<std::string, int> parse(const std::uint8_t *data, std::size_t size)
{
    // The size is tested first, so empty input never reads data[0]. The error carries the size:
    // two bytes starting with zero give error 2, and empty input gives 0.
    if (size == 0 || data[0] == 0)
        return Unexpected(static_cast<int>(size));
    return std::string(reinterpret_cast<const char *>(data), size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto result = parse(data, size);
    if (result)
        return result->size() == size ? 0 : 1;
    return result.error() >= 0 ? 0 : 1;
}
