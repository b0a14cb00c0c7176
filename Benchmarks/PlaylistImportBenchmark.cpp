// Importing large playlist files as the import action does: bytes to text, text to entries, entries
// to a library folder. The worst M3U is one title over every address line, which merges all of them
// into one entry. Argument: address lines (20,000 make a 40,000-line file); goal under 100 ms.

#include "VelumoraCore/LibraryExchange/LibraryImporter.h"
#include "VelumoraCore/LibraryExchange/PlaylistFile.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

// "#EXTINF" and address pairs; every title the same when oneTitle is set, else one per address.
QByteArray m3uFile(int addresses, bool oneTitle)
{
    QByteArray file = "#EXTM3U\n";
    for (int i = 0; i < addresses; ++i) {
        file += "#EXTINF:-1,Радіо ";
        file += oneTitle ? QByteArray("Промінь") : QByteArray::number(i);
        file += "\nhttp://stream" + QByteArray::number(i % 97) + ".example.org:8000/live/" + QByteArray::number(i)
                + ".mp3?sid=" + QByteArray::number(i) + "\n";
    }
    return file;
}

QByteArray xspfFile(int tracks)
{
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n<trackList>\n";
    for (int i = 0; i < tracks; ++i)
        file += "<track><title>Радіо " + QByteArray::number(i) + "</title><location>http://stream.example.org/"
                + QByteArray::number(i) + "?a=1&amp;b=2</location></track>\n";
    return file + "</trackList>\n</playlist>\n";
}

void importFile(benchmark::State &state, const QByteArray &file)
{
    const LibraryImporter importer({});
    qsizetype stations = 0;
    for (auto _ : state) {
        const QList<PlaylistEntry> entries = Playlist::entries(Playlist::fileText(file));
        const LibraryImporter::ImportedFolder folder = importer.folder(QStringLiteral("Imported"), entries);
        stations = folder.folder.items.size();
        benchmark::DoNotOptimize(stations);
    }
    state.counters["stations"] = double(stations);
    state.SetBytesProcessed(qint64(state.iterations()) * file.size());
}

void BM_M3UOneTitleOverEveryLine(benchmark::State &state)
{
    importFile(state, m3uFile(int(state.range(0)), true));
}
BENCHMARK(BM_M3UOneTitleOverEveryLine)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_M3UOneTitlePerStation(benchmark::State &state)
{
    importFile(state, m3uFile(int(state.range(0)), false));
}
BENCHMARK(BM_M3UOneTitlePerStation)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_XSPFTracks(benchmark::State &state)
{
    importFile(state, xspfFile(int(state.range(0))));
}
BENCHMARK(BM_XSPFTracks)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The three steps of one import apart, one title per station.
void BM_M3UStepText(benchmark::State &state)
{
    const QByteArray file = m3uFile(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(Playlist::fileText(file));
}
BENCHMARK(BM_M3UStepText)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_M3UStepEntries(benchmark::State &state)
{
    const QString text = Playlist::fileText(m3uFile(int(state.range(0)), false));
    for (auto _ : state)
        benchmark::DoNotOptimize(Playlist::entries(text));
}
BENCHMARK(BM_M3UStepEntries)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_M3UStepFolder(benchmark::State &state)
{
    const QList<PlaylistEntry> entries = Playlist::entries(Playlist::fileText(m3uFile(int(state.range(0)), false)));
    const LibraryImporter importer({});
    for (auto _ : state)
        benchmark::DoNotOptimize(importer.folder(QStringLiteral("Imported"), entries));
}
BENCHMARK(BM_M3UStepFolder)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
