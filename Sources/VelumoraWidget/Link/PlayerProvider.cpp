/*
 * Builds an entry in two moves: read the shared snapshot file, then fall back to the default state
 * when nothing usable came out. The sample stands in just for placeholders and for previews that
 * would otherwise be empty.
 */
#include "VelumoraWidget/Link/PlayerProvider.h"

#include "Platform/PrivateFile.h"
#include "VelumoraCore/WidgetShared.h"

#include <QDir>

PlayerEntry PlayerProvider::current(const QString &container)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (container.isEmpty())
        return PlayerEntry{now, PlayerEntry::defaultSnapshot(), std::nullopt};
    const QDir folder(WidgetShared::folder(container));
    std::optional<WidgetSnapshot> snapshot;
    // When the read gives no bytes, snapshot stays empty and value_or below supplies the default
    // state; the Artwork path is set all the same.
    if (const auto bytes = PrivateFile::read(folder.filePath(QLatin1String(WidgetShared::snapshotFile)), snapshotSizeLimit))
        snapshot = WidgetSnapshot::decode(*bytes, WidgetShared::stationLimit);
    return PlayerEntry{now, snapshot.value_or(PlayerEntry::defaultSnapshot()),
                       folder.filePath(QLatin1String(WidgetShared::artworkFolder))};
}

PlayerEntry PlayerProvider::placeholder()
{
    return PlayerEntry{QDateTime::currentDateTimeUtc(), PlayerEntry::sampleSnapshot(), std::nullopt};
}

PlayerEntry PlayerProvider::preview(const QString &container)
{
    PlayerEntry entry = current(container);
    // A current station or a listed one is enough to keep the real entry.
    if (!entry.snapshot.station && entry.snapshot.stations.isEmpty())
        return placeholder();
    return entry;
}
