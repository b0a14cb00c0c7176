// Catalog search over a generated catalog of 50,000 stations: the folded multi-word search of one
// query, folding the names of all stations, and making the search's folded texts.

#include "VelumoraCore/StationSearch.h"
#include "VelumoraCore/TextFolding.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Builds one station list from short word lists and a seeded generator, then times folding its
// names, constructing a search over it and running queries. The list and the shared search are
// function statics made on first use; each benchmark asks for what it needs before its timed loop,
// so that work is not counted. The queries vary in script, case, character width and number of
// words, and report how many stations they found.
constexpr int stationCount = 50000;

// A small deterministic generator, so every run searches the same catalog.
class Sequence {
public:
    quint32 next()
    {
        // Unsigned arithmetic wraps at 2^32, which is the generator's modulus. The low bits of
        // such a sequence repeat quickly (the lowest just alternates), so the shift drops eight of
        // them before pick() takes a remainder. From the seed, the first state is 2110361424 and
        // the first result 8243599.
        m_state = m_state * 1664525U + 1013904223U;
        return m_state >> 8;
    }
    template <typename List>
    const auto &pick(const List &list)
    {
        // The list must not be empty, or the remainder divides by zero. With 16 entries, 8243599
        // picks index 15. The result refers into the list, so it is valid only while the list
        // lives.
        return list[qsizetype(next() % quint32(list.size()))];
    }

private:
    quint32 m_state = 20240501U;
};

const QList<Station> &generatedStations()
{
    static const QList<Station> stations = [] {
        const QStringList first{
            QStringLiteral("Радіо"), QStringLiteral("Хвиля"), QStringLiteral("Café"), QStringLiteral("Jazz"),
            QStringLiteral("Київ"), QStringLiteral("Ïsland"), QStringLiteral("Nord"), QStringLiteral("Łódź"),
            QStringLiteral("ＣＡＦＥ"), QStringLiteral("Deep"), QStringLiteral("Straße"), QStringLiteral("Sonic"),
            QStringLiteral("Йота"), QStringLiteral("Ambient"), QStringLiteral("Rock"), QStringLiteral("Ñandú"),
        };
        const QStringList second{
            QStringLiteral("FM"), QStringLiteral("Промінь"), QStringLiteral("Lounge"), QStringLiteral("Waves"),
            QStringLiteral("Культура"), QStringLiteral("Éclat"), QStringLiteral("Hits"), QStringLiteral("Night"),
            QStringLiteral("Мелодія"), QStringLiteral("Paradise"), QStringLiteral("Groove"), QStringLiteral("Ḱlassik"),
        };
        const QStringList countries{QStringLiteral("UA"), QStringLiteral("PL"), QStringLiteral("DE"), QStringLiteral("FR"),
                                    QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("CZ"), QStringLiteral("SE")};
        const QStringList tags{QStringLiteral("pop"), QStringLiteral("rock"), QStringLiteral("jazz"), QStringLiteral("news"),
                               QStringLiteral("ambient"), QStringLiteral("classical"), QStringLiteral("drum and bass"),
                               QStringLiteral("easy listening"), QStringLiteral("ukrainian"), QStringLiteral("indie")};
        Sequence sequence;
        QList<Station> list;
        list.reserve(stationCount);
        for (int i = 0; i < stationCount; ++i) {
            Station station;
            station.id = QStringLiteral("gen-%1").arg(i);
            // 16 first words, 12 second words and 1,000 numbers allow 192,000 names, so two
            // stations may share a name; the id from the loop index stays unique.
            station.name = sequence.pick(first) + u' ' + sequence.pick(second) + u' ' + QString::number(sequence.next() % 1000);
            station.streams = {QUrl(QStringLiteral("https://stream%1.example/live").arg(i))};
            station.countryCode = sequence.pick(countries);
            // The two picks are independent, so a station can carry the same tag twice.
            station.tags = {sequence.pick(tags), sequence.pick(tags)};
            list.append(station);
        }
        return list;
    }();
    return stations;
}

const StationSearch &generatedSearch()
{
    // The station list is finished before this search is, so at exit the search is destroyed
    // first.
    static const StationSearch search(generatedStations());
    return search;
}

void searchQuery(benchmark::State &state, const char *query)
{
    const StationSearch &search = generatedSearch();
    const QString text = QString::fromUtf8(query);
    qsizetype found = 0;
    for (auto _ : state) {
        // The result lives inside the loop, so freeing it is part of the measured time.
        const QList<Station> result = search.find(text);
        found = result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["found"] = double(found);
}

void BM_FoldAllNames(benchmark::State &state)
{
    const QList<Station> &stations = generatedStations();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const Station &station : stations)
            total += TextFolding::fold(station.name).size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["names"] = double(stations.size());
}

void BM_BuildSearch(benchmark::State &state)
{
    const QList<Station> &stations = generatedStations();
    for (auto _ : state) {
        // A new search for each pass, apart from the shared one; its destruction is timed too.
        StationSearch search(stations);
        benchmark::DoNotOptimize(&search);
    }
}

} // namespace

BENCHMARK(BM_FoldAllNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, one_word, "jazz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, two_words_accents, "CAFE  jazz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, cyrillic_words, "київ промінь ua")->Unit(benchmark::kMillisecond);
// The names hold "Lounge" only in ordinary letters, so this full-width word can match them only
// through folding.
BENCHMARK_CAPTURE(searchQuery, full_width, "ＣＡＦＥ ｌｏｕｎｇｅ")->Unit(benchmark::kMillisecond);
// "drum" occurs in no name, only in the tag "drum and bass".
BENCHMARK_CAPTURE(searchQuery, three_words, "deep waves drum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, no_match, "zzqx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchQuery, most_match, "a")->Unit(benchmark::kMillisecond);
