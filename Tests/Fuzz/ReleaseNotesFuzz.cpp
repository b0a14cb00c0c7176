// Release notes on arbitrary text: parsed notes always have a version and at least one item.
#include "VelumoraCore/Updates/ReleaseNotes.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const std::optional<ReleaseNotes> notes = ReleaseNotes::latest(text)) {
        if (notes->version.isEmpty() || notes->items.isEmpty())
            std::abort();
        if (!text.contains(QStringLiteral("## ")))
            std::abort();
    }
    return 0;
}
