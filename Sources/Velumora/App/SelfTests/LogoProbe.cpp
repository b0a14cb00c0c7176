/*
 * Loads the logos of known stations through an image cache in a test folder and reports which of
 * them arrive. Stations come from the catalog and from the listener's saved library, which is only
 * read here. All loads are started first and then share one deadline, after which each box is
 * reported as it stands.
 */
#include "Velumora/App/SelfTests/LogoProbe.h"

#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/App/SelfTests/ProbeText.h"
#include "Velumora/App/SelfTests/ProbeWait.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/LogoBox.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The catalog is taken first, so its record wins when the library has the same identifier.
QList<Station> LogoProbe::withLogos(const StationCatalog &catalog, const std::optional<Library> &library)
{
    QList<Station> found;
    QSet<QString> listed;
    const auto take = [&found, &listed](const Station &station) {
        // Only a station with a logo marks its identifier as listed, so a record without one
        // doesn't block a later record that has it.
        if (station.logo && !listed.contains(station.id)) {
            listed.insert(station.id);
            found.append(station);
        }
    };
    for (const Station &station : catalog.stations())
        take(station);
    // The library's own records are those the catalog does not hold: the directory's and the
    // listener's stations.
    if (library)
        for (const QString &id : library->stationIDs())
            if (const auto record = library->stations.constFind(id); record != library->stations.cend())
                take(*record);
    return found;
}

int LogoProbe::run(qint64 count, const StationCatalog &catalog, QTextStream &out)
{
    return run(count, catalog, out, Settings());
}

int LogoProbe::run(qint64 count, const StationCatalog &catalog, QTextStream &out, const Settings &settings)
{
    // Declared before the cache and so destroyed after it: the folder's owner outlives the cache
    // that uses the folder.
    const std::unique_ptr<ProbeSettings> suite = ProbeSettings::make(QStringLiteral("velumora.probe-logos"));
    const QString folder = suite ? suite->folder(QStringLiteral("Images")) : QString();
    // An empty name covers both failures, no test settings and no folder.
    if (folder.isEmpty()) {
        out << ProbeSettings::cannotOpen << '\n';
        return 1;
    }
    ImageCache::Options options;
    options.folder = folder;
    ImageCache cache(options);

    // The boxes end before the cache they load through.
    std::vector<std::pair<Station, std::unique_ptr<LogoBox>>> boxes;
    const QList<Station> named = withLogos(catalog, LibraryStore(LibraryStore::standardFolder()).loadLibrary());
    if (named.isEmpty())
        out << "No station of the catalog or the library names a logo\n";
    for (const Station &station : named) {
        // The size is cast to a signed type so that a negative count compares properly and, like
        // 0, loads nothing. With a count of 3 and ten stations, the first three are loaded.
        if (qint64(boxes.size()) >= count)
            break;
        auto box = std::make_unique<LogoBox>(cache, LogoBox::firstRetry);
        box->load(*station.logo);
        boxes.emplace_back(station, std::move(box));
    }
    // Waiting once for all boxes bounds the whole test by settings.wait, rather than by that time
    // for each logo. With no boxes the condition is true at once.
    ProbeWait::until([&boxes] { return std::all_of(boxes.begin(), boxes.end(), [](const auto &pair) { return pair.second->answered(); }); },
                     QDeadlineTimer(settings.wait));

    qsizetype shown = 0;
    qsizetype filling = 0;
    for (const auto &[station, box] : boxes) {
        const QString name = ProbeText::printable(station.name);
        // A box without a picture at this point, whatever the cause, is listed with its logo's
        // address and left out of both counts.
        if (box->image().isNull()) {
            out << "--   " << name << ": " << ProbeText::printable(station.logo->toString(QUrl::FullyEncoded)) << '\n';
            continue;
        }
        ++shown;
        filling += box->fills() ? 1 : 0;
        out << "OK   " << name << ": " << ImageCache::pixels(box->image()) << " px" << (box->fills() ? ", fills" : "") << '\n';
    }
    // The total is the number of logos asked for, which count may have cut short, not the number
    // of stations that name one.
    out << shown << " of " << boxes.size() << " logos show (" << filling << " fill their square)\n";
    // A run in which no logo arrived, or none was asked for, shows nothing works.
    return shown > 0 ? 0 : 1;
}
