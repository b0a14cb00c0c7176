/*
 * Keeps the history as a list with the newest entry in front; opening, closing and reopening look
 * at that front entry alone. begin either reopens it or closes it through end, prepends a new one
 * and cuts the list to its limit. tracksIn filters by start time, and topArtists counts over what
 * it returns. The JSON functions carry the list in its own order, so the front entry stays the
 * newest after loading.
 */
#include "VelumoraCore/Metadata/TrackHistory.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/TextFolding.h"
#include "VelumoraCore/TextTrimming.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

// Folded, then trimmed of tabs and Unicode spaces; line breaks stay.
QString reopenKey(const QString &display)
{
    const QString folded = TextFolding::fold(display);
    return trimmedWhere(folded, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }).toString();
}

} // namespace

std::optional<PlayedTrack> TrackHistory::current() const
{
    if (tracks.isEmpty() || tracks.front().ended)
        return std::nullopt;
    return tracks.front();
}

std::optional<PlayedTrack> TrackHistory::begin(const TrackInfo &track, const QString &stationID, const QString &stationName,
                                               const QDateTime &at, PlayedTrack::Source source,
                                               const std::optional<TrackDetails> &details)
{
    if (!tracks.isEmpty()) {
        PlayedTrack &newest = tracks.front();
        // A running entry counts as ending right now, so its gap is 0 and the same title continues
        // it however long ago it started.
        const QDateTime newestEnd = newest.ended.value_or(at);
        // Compared in milliseconds: after an end at 12:00:00 the title reopens the entry at
        // 12:14:59.999, but at 12:15:00 it opens a new one.
        if (newest.stationID == stationID && reopenKey(newest.display()) == reopenKey(track.display())
            && newestEnd.msecsTo(at) < samePlay * 1000) {
            // Id and start stay as they were, so the pause counts as heard time from now on.
            newest.ended.reset();
            // Details already there are kept; new ones only fill a gap.
            if (!newest.details && details)
                newest.details = details;
            return std::nullopt;
        }
    }
    // Has to come before the prepend, because end closes only the front entry.
    end(at);
    PlayedTrack entry(QUuid::createUuid(), track, stationID, stationName, at, source, details);
    tracks.prepend(entry);
    // Cuts at the back, where the oldest entries are: number 3001 pushes out the last.
    if (tracks.size() > limit)
        tracks.resize(limit);
    return entry;
}

void TrackHistory::end(const QDateTime &at)
{
    if (tracks.isEmpty() || tracks.front().ended)
        return;
    PlayedTrack &newest = tracks.front();
    // A moment before the start closes the entry with length 0.
    newest.ended = std::max(newest.started, at);
}

void TrackHistory::setDetails(const TrackDetails &details, const QUuid &id)
{
    // An id that is no longer in the list changes nothing.
    for (PlayedTrack &track : tracks) {
        if (track.id == id) {
            track.details = details;
            return;
        }
    }
}

void TrackHistory::remove(const QSet<QUuid> &ids)
{
    tracks.removeIf([&ids](const PlayedTrack &track) { return ids.contains(track.id); });
}

void TrackHistory::clear()
{
    tracks.clear();
}

QList<PlayedTrack> TrackHistory::tracksIn(const DateInterval &interval) const
{
    QList<PlayedTrack> within;
    for (const PlayedTrack &track : tracks)
        if (track.started >= interval.start && track.started <= interval.end)
            within.append(track);
    return within;
}

QList<TrackHistory::ArtistRow> TrackHistory::topArtists(const DateInterval &interval, qsizetype limit) const
{
    Q_ASSERT(limit >= 0);
    QList<ArtistRow> rows;
    // Folded name → index into rows. The indexes hold because rows only grows during the loop;
    // sorting comes after the last lookup.
    QHash<QString, qsizetype> rowOfArtist;
    for (const PlayedTrack &track : tracksIn(interval)) {
        if (!track.artist)
            continue;
        const QString folded = TextFolding::fold(*track.artist);
        const auto found = rowOfArtist.constFind(folded);
        if (found != rowOfArtist.constEnd()) {
            ++rows[*found].plays;
        } else {
            rowOfArtist.insert(folded, rows.size());
            // The list runs from newest to oldest, so the row shows the artist as spelled in the
            // latest play.
            rows.append({*track.artist, 1});
        }
    }
    std::sort(rows.begin(), rows.end(), [](const ArtistRow &a, const ArtistRow &b) {
        if (a.plays != b.plays)
            return a.plays > b.plays;
        // std::sort does not keep the order of equal elements, so the name settles ties.
        return TextFolding::codePointLess(a.name, b.name);
    });
    // Where assertions are compiled out, a negative limit gives an empty list.
    if (rows.size() > limit)
        rows.resize(std::max<qsizetype>(limit, 0));
    return rows;
}

Expected<TrackHistory, JsonError> TrackHistory::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    const std::optional<QJsonArray> entries = reader.array("tracks", true);
    if (!reader.ok())
        return Unexpected(reader.error());
    TrackHistory history;
    history.tracks.reserve(entries->size());
    for (qsizetype i = 0; i < entries->size(); ++i) {
        Expected<PlayedTrack, JsonError> track = PlayedTrack::fromJson(entries->at(i), JsonDate::Form::iso8601);
        // The index counts from 0, so a bad third entry is reported inside "tracks[2]".
        if (!track)
            return Unexpected(track.error().inside(QStringLiteral("tracks[%1]").arg(i)));
        history.tracks.append(std::move(*track));
    }
    return history;
}

Expected<TrackHistory, JsonError> TrackHistory::fromData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(error));
    // A top-level array is handed on as well, which leaves the verdict on its type to fromJson.
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

QJsonObject TrackHistory::toJson() const
{
    QJsonArray entries;
    for (const PlayedTrack &track : tracks)
        entries.append(track.toJson(JsonDate::Form::iso8601));
    return QJsonObject{{QLatin1String("tracks"), entries}};
}
