#include "Velumora/App/SelfTests/CatalogProbe.h"

#include "Velumora/App/SelfTests/Diagnostics.h"

#include <QList>
#include <QThreadPool>

#include <mutex>
#include <optional>
#include <utility>

StationCatalog CatalogProbe::catalog()
{
    const QString other = qEnvironmentVariable(catalogVariable);
    const QString path = other.isEmpty() ? QString::fromLatin1(StationCatalog::resourcePath) : other;
    Expected<StationCatalog, StationCatalog::LoadError> loaded = StationCatalog::load(path);
    return loaded ? std::move(*loaded) : StationCatalog();
}

int CatalogProbe::run(const StationCatalog &catalog, double seconds, QTextStream &out)
{
    return run(catalog, seconds, out, [](const QUrl &url, double s) { return StreamProbe::run(url, s, 0); }, Settings());
}

int CatalogProbe::run(const StationCatalog &catalog, double seconds, QTextStream &out, const Tester &test,
                      Settings settings)
{
    struct Work {
        QString stationID;
        QUrl url;
    };
    QList<Work> work;
    for (const Station &station : catalog.stations())
        for (const QUrl &url : station.streams)
            work.append({station.id, url});

    std::mutex lock;
    QList<std::optional<StreamProbe::Result>> results(work.size()); // guarded by lock
    {
        // A pool of its own: the shared one may have fewer threads than tests to run at once.
        QThreadPool workers;
        workers.setMaxThreadCount(std::max(1, settings.concurrency));
        for (qsizetype index = 0; index < work.size(); ++index) {
            const QUrl url = work.at(index).url;
            workers.start([&test, &lock, &results, url, seconds, index] {
                StreamProbe::Result result = test(url, seconds);
                std::lock_guard guard(lock);
                results[index] = std::move(result);
            });
        }
        // Each stream test ends within its own time-out, so this wait does too.
        workers.waitForDone();
    }

    qsizetype failures = 0;
    for (qsizetype index = 0; index < work.size(); ++index) {
        const std::optional<StreamProbe::Result> &result = results.at(index);
        if (!result)
            continue;
        if (!Diagnostics::passes(*result))
            ++failures;
        Diagnostics::printProbe(*result, work.at(index).stationID + QStringLiteral(": ") + work.at(index).url.toString(QUrl::FullyEncoded),
                                out);
    }
    out << (work.size() - failures) << " of " << work.size() << " streams play\n";
    out.flush();
    // No stream tested proves nothing: a catalog that did not load must not pass.
    return failures > 0 || work.isEmpty() ? 1 : 0;
}
