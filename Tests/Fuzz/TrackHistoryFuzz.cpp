// History and statistics files as arbitrary bytes: what decodes must encode and decode to the same
// record, and the queries must hold on whatever was read.
#include "VelumoraCore/Metadata/ListeningStats.h"
#include "VelumoraCore/Metadata/StatsPeriod.h"
#include "VelumoraCore/Metadata/TrackHistory.h"

#include <QByteArray>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (auto history = TrackHistory::fromData(bytes)) {
        auto again = TrackHistory::fromJson(history->toJson());
        if (!again || *again != *history)
            std::abort();
        const DateInterval all{QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), QDateTime::fromSecsSinceEpoch(1LL << 40, QTimeZone::utc())};
        (void)history->topArtists(all, 5);
        const qsizetype before = history->tracks.size();
        const auto added = history->begin(TrackInfo{QStringLiteral("A"), QStringLiteral("T")}, QStringLiteral("s"), QStringLiteral("S"),
                                          QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()), PlayedTrack::Source::stream, std::nullopt);
        // A new entry leaves at most the limit; a reopened one changes no count.
        if (added ? history->tracks.size() != std::min(before + 1, TrackHistory::limit) : history->tracks.size() != before)
            std::abort();
        if (!history->current())
            std::abort();
    }
    if (auto stats = ListeningStats::fromData(bytes)) {
        auto again = ListeningStats::fromJson(stats->toJson());
        if (!again || *again != *stats)
            std::abort();
        const QTimeZone zone("Europe/Kyiv");
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
        for (const StatsPeriod period : StatsPeriod::allCases()) {
            const DateInterval interval = period.interval(now, stats->firstDay(zone), zone);
            (void)stats->stations(interval, zone);
            (void)stats->series(interval, period.bucket(), zone);
        }
    }
    return 0;
}
