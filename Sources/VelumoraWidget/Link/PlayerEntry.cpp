/*
 * Supplies the full path of a named picture and two ready-made snapshots, one nearly empty and one
 * filled with sample stations. Picture names pass the shared name check before they are joined to
 * the folder.
 */
#include "VelumoraWidget/Link/PlayerEntry.h"

#include "VelumoraCore/WidgetShared.h"

#include <QDir>

std::optional<QString> PlayerEntry::picture(const std::optional<QString> &name) const
{
    // The name is tested last, once it is known to be set. Whether the file exists is not checked
    // here.
    if (!artwork || !name || !WidgetShared::isArtworkName(*name))
        return std::nullopt;
    return QDir(*artwork).filePath(*name);
}

WidgetSnapshot PlayerEntry::defaultSnapshot()
{
    WidgetSnapshot snapshot;
    // All else keeps the struct's defaults: not running, stopped, no station, an empty list.
    snapshot.stationsAreFavorites = true;
    return snapshot;
}

WidgetSnapshot PlayerEntry::sampleSnapshot()
{
    using Item = WidgetSnapshot::Item;
    WidgetSnapshot snapshot;
    snapshot.appRunning = true;
    snapshot.state = WidgetSnapshot::State::playing;
    snapshot.station = Item{QStringLiteral("aurora"), QStringLiteral("Aurora"), std::nullopt};
    snapshot.title = QStringLiteral("Morning Light");
    snapshot.artist = QStringLiteral("Solstice");
    // Eight entries, exactly WidgetShared::stationLimit. The first has the same identifier as the
    // current station.
    snapshot.stations = {
        Item{QStringLiteral("aurora"), QStringLiteral("Aurora"), std::nullopt},
        Item{QStringLiteral("harbour"), QStringLiteral("Harbour FM"), std::nullopt},
        Item{QStringLiteral("meridian"), QStringLiteral("Meridian Jazz"), std::nullopt},
        Item{QStringLiteral("northwind"), QStringLiteral("Northwind"), std::nullopt},
        Item{QStringLiteral("cedar"), QStringLiteral("Cedar Classics"), std::nullopt},
        Item{QStringLiteral("pulse"), QStringLiteral("Pulse Dance"), std::nullopt},
        Item{QStringLiteral("lantern"), QStringLiteral("Lantern Folk"), std::nullopt},
        Item{QStringLiteral("orbit"), QStringLiteral("Orbit News"), std::nullopt},
    };
    snapshot.stationsAreFavorites = true;
    return snapshot;
}
