// The child of the library store's kill test: saves a changing library as fast as it can until it
// is killed. Its one argument is the data folder; it says "ready" once it has read the library.
// The library's record "own:counter" counts the saves, so the test sees progress across rounds,
// and the tree grows and shrinks, so that a torn write could not pass for a whole one.

#include "Velumora/Model/LibraryStore.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr char counterID[] = "own:counter";

Station record(const QString &id, const QString &name)
{
    Station station;
    station.id = id;
    station.name = name;
    station.streams = {QUrl(QStringLiteral("http://radio.example.com/") + name)};
    station.tags = {QStringLiteral("rock"), QStringLiteral("pop")};
    return station;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: LibraryStoreSaver <folder>\n");
        return 2;
    }
    LibraryStore store(arguments[1]);
    store.onLog = [](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    Library library = store.loadLibrary().value_or(Library());
    qint64 count = library.stations.value(QLatin1String(counterID)).name.toLongLong();
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        ++count;
        if (count % 300 == 0) {
            library = Library();
        } else {
            const QString id = QStringLiteral("own:station-%1").arg(count);
            library.add(id, std::nullopt, std::nullopt, record(id, QStringLiteral("Station number %1").arg(count)));
        }
        library.stations.insert(QLatin1String(counterID), record(QLatin1String(counterID), QString::number(count)));
        store.save(library);
        store.flush();
    }
}
