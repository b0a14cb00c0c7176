/*
 * Builds one history entry, measures how long it was heard and carries it to and from JSON.
 * Reading goes through a single JsonObjectReader, so fromJson takes the members in a row and lets
 * the reader's state decide whether the entry is returned. The source travels as text through
 * sourceFromText and sourceText, which have to stay each other's inverse. The hash takes in the
 * same fields as the defaulted equality.
 */
#include "VelumoraCore/Metadata/PlayedTrack.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/OptionalHash.h"

#include <QHashFunctions>

#include <utility>

PlayedTrack::PlayedTrack(QUuid id, const TrackInfo &track, QString stationID, QString stationName, QDateTime started,
                         Source source, std::optional<TrackDetails> details)
    : id(id), artist(track.artist), title(track.title), stationID(std::move(stationID)), stationName(std::move(stationName)),
      started(std::move(started)), source(source), details(std::move(details))
{
}

TrackInfo PlayedTrack::info() const
{
    return TrackInfo{artist, title};
}

QString PlayedTrack::display() const
{
    return info().display();
}

double PlayedTrack::heard(const QDateTime &now) const
{
    // An entry that has ended ignores now.
    const QDateTime until = ended.value_or(now);
    const qint64 ms = started.msecsTo(until);
    // 1500 ms give 1.5 seconds; a start that lies after the end, as when the clock was set back,
    // gives 0 instead of a negative time.
    return ms > 0 ? double(ms) / 1000.0 : 0.0;
}

std::optional<PlayedTrack::Source> PlayedTrack::sourceFromText(const QString &text)
{
    // The match is exact, so "Stream" gives none.
    if (text == QLatin1String("stream"))
        return Source::stream;
    if (text == QLatin1String("shazam"))
        return Source::shazam;
    return std::nullopt;
}

QString PlayedTrack::sourceText(Source source)
{
    return source == Source::shazam ? QStringLiteral("shazam") : QStringLiteral("stream");
}

Expected<PlayedTrack, JsonError> PlayedTrack::fromJson(const QJsonValue &json, JsonDate::Form dates)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    PlayedTrack track;
    // The nil id only fills the field so that reading can go on; the entry leaves this function
    // only if the reader is still ok at the end.
    track.id = reader.requiredUuid("id").value_or(QUuid());
    track.artist = reader.optionalString("artist");
    track.title = reader.requiredString("title");
    track.stationID = reader.requiredString("stationID");
    track.stationName = reader.requiredString("stationName");
    if (std::optional<QDateTime> started = reader.date("started", true, dates))
        track.started = *started;
    track.ended = reader.date("ended", false, dates);
    const QString sourceName = reader.requiredString("source");
    // The text is judged only while nothing has failed, so an earlier error is not followed by a
    // second one about the source.
    if (reader.ok()) {
        if (const std::optional<Source> source = sourceFromText(sourceName))
            track.source = *source;
        else
            reader.fail("source", JsonError::Kind::invalidValue, QStringLiteral("neither \"stream\" nor \"shazam\""));
    }
    if (std::optional<QJsonObject> details = reader.objectMember("details", false); details && reader.ok()) {
        Expected<TrackDetails, JsonError> read = TrackDetails::fromJson(*details);
        if (read)
            track.details = *read;
        else
            reader.failInside(QStringLiteral("details"), read.error());
    }
    if (!reader.ok())
        return Unexpected(reader.error());
    return track;
}

QJsonObject PlayedTrack::toJson(JsonDate::Form dates) const
{
    QJsonObject json;
    // QUuid writes lower case by itself, hence the conversion.
    json.insert(QLatin1String("id"), id.toString(QUuid::WithoutBraces).toUpper());
    if (artist)
        json.insert(QLatin1String("artist"), *artist);
    json.insert(QLatin1String("title"), title);
    json.insert(QLatin1String("stationID"), stationID);
    json.insert(QLatin1String("stationName"), stationName);
    json.insert(QLatin1String("started"), JsonDate::write(started, dates));
    // A missing "ended" is what marks a running entry, so it still runs when read back.
    if (ended)
        json.insert(QLatin1String("ended"), JsonDate::write(*ended, dates));
    json.insert(QLatin1String("source"), sourceText(source));
    if (details)
        json.insert(QLatin1String("details"), details->toJson());
    return json;
}

size_t qHash(const PlayedTrack &track, size_t seed)
{
    // Equal entries must hash alike: a field taken out of the equality has to leave this chain
    // too.
    seed = qHashMulti(seed, track.id);
    seed = hashOptional(seed, track.artist);
    seed = qHashMulti(seed, track.title, track.stationID, track.stationName, track.started);
    seed = hashOptional(seed, track.ended);
    seed = qHashMulti(seed, int(track.source));
    return hashOptional(seed, track.details);
}
