// Answers of the search service as arbitrary bytes: matching never fails, and what it finds holds
// only addresses that parse.
#include "VelumoraCore/Metadata/ITunesSearch.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const TrackInfo &track : {TrackInfo{QStringLiteral("Queen"), QStringLiteral("Song (Live)")}, TrackInfo{QStringLiteral("A & B"), QStringLiteral("x")}}) {
        auto found = ITunesSearch::match(bytes, track);
        if (!found || !*found)
            continue;
        for (const auto &address : {(*found)->artwork, (*found)->appleMusic})
            if (address && !address->isValid())
                std::abort();
    }
    (void)ITunesSearch::key(QString::fromUtf8(bytes));
    (void)ITunesSearch::clean(QString::fromUtf8(bytes));
    return 0;
}
