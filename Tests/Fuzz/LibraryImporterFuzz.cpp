// The other player's two library files as arbitrary bytes.
#include "VelumoraCore/LibraryExchange/LibraryImporter.h"
#include "VelumoraCore/LibraryNode.h"
#include "VelumoraCore/StreamKey.h"

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const LibraryImporter &importer()
{
    // Built once, on the first call, and reused for every input. Its list holds a single station,
    // with the id cat:one.
    static const LibraryImporter instance([] {
        Station station;
        station.id = QStringLiteral("cat:one");
        station.name = station.id;
        station.streams = {QUrl(QStringLiteral("http://one.example.com/live"))};
        return QList<Station>{station};
    }());
    return instance;
}

// Walks the imported tree, going into folders at any depth, with the same station map for all
// levels.
void check(const QList<LibraryNode> &nodes, const QHash<QString, Station> &stations)
{
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder()) {
            check(folder->items, stations);
        } else if (node.asStation()->startsWith(QLatin1String("own:"))) {
            // An id starting with own: must have its station in the map, with at least one stream,
            // each of which gives a stream key. Other ids are not looked up.
            const auto found = stations.constFind(*node.asStation());
            if (found == stations.cend() || found->streams.isEmpty())
                std::abort();
            for (const QUrl &stream : found->streams)
                if (!StreamKey::of(stream))
                    std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Bytes up to the first NUL are the favourites, the rest the library; a leading NUL leaves the
    // favourites out.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // For example, "ab", NUL, "cd" gives favourites "ab" and library "cd"; later NULs stay in the
    // library.
    const qsizetype split = bytes.indexOf('\0');
    std::optional<QByteArray> favorites;
    std::optional<QByteArray> library;
    if (split < 0) {
        library = bytes;
    } else {
        // Favourites stay unset here rather than becoming an empty array, so the importer meets
        // the case of no such file.
        if (split > 0)
            favorites = bytes.left(split);
        library = bytes.mid(split + 1);
    }
    auto imported = importer().blarevonMac(library, favorites, QStringLiteral("Import"));
    // On failure the message is still built, so that path is exercised too.
    if (imported)
        check(imported->folder.items, imported->stations);
    else
        (void)imported.error().message();
    return 0;
}
