/*
 * Converts between a station and the text lines the user edits. The constructor and editing() turn
 * addresses into text, and validStreams() parses the lines back; canSave() and station() both use
 * it, so the addresses that allow saving are the ones saved.
 */
#include "Velumora/Model/StationDraft.h"

#include "VelumoraCore/Library.h"
#include "VelumoraCore/StreamKey.h"

#include <QSet>

StationDraft::StationDraft(const std::optional<QUuid> &folder, const std::optional<QUrl> &stream) : folder(folder)
{
    if (stream) {
        streams = {Station::addressText(*stream)};
        name = stream->host();
    }
}

StationDraft StationDraft::editing(const Station &station)
{
    StationDraft draft;
    draft.stationID = station.id;
    draft.name = station.name;
    // A new draft starts with one blank line, which must go before the station's addresses are
    // added.
    draft.streams.clear();
    for (const QUrl &stream : station.streams)
        draft.streams.append(Station::addressText(stream));
    draft.homepage = station.homepage ? Station::addressText(*station.homepage) : QString();
    draft.countryCode = station.countryCode;
    draft.genre = station.primaryTag();
    return draft;
}

QList<QUrl> StationDraft::validStreams() const
{
    QList<QUrl> valid;
    QSet<QString> taken;
    for (const QString &line : streams) {
        const QString trimmed = line.trimmed();
        const auto address = Station::parseAddress(trimmed);
        // Duplicates are found by trimmed text, so two spellings of one address both stay.
        if (!address || !StreamKey::of(*address) || taken.contains(trimmed))
            continue;
        taken.insert(trimmed);
        valid.append(*address);
    }
    return valid;
}

bool StationDraft::canSave() const
{
    return !name.trimmed().isEmpty() && !validStreams().isEmpty();
}

Station StationDraft::station(const std::optional<Station> &replacing) const
{
    Station result;
    if (replacing)
        result = *replacing;
    else
        result.id = Library::newOwnID();
    result.name = name.trimmed();
    result.streams = validStreams();
    // An empty page clears the replaced station's homepage; one typed without a scheme is parsed
    // as https.
    const QString page = homepage.trimmed();
    if (page.isEmpty())
        result.homepage = std::nullopt;
    else
        result.homepage = Station::parseAddress(page.contains(QLatin1String("://")) ? page : QStringLiteral("https://") + page);
    result.countryCode = countryCode;
    result.tags = genre ? QStringList{*genre} : QStringList{};
    return result;
}
