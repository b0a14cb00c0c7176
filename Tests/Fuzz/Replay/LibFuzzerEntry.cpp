// libFuzzer's entry for one fuzz target, whose own entry the build renames (so that FuzzReplay can
// hold them all) and names in VELUMORA_FUZZ_ENTRY.
#include <cstddef>
#include <cstdint>

extern "C" int VELUMORA_FUZZ_ENTRY(const std::uint8_t *data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return VELUMORA_FUZZ_ENTRY(data, size);
}
