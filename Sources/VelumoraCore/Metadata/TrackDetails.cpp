/*
 * Reads and writes the looked-up fields of a track, each of which may be absent. fromJson goes
 * through all four before it checks the reader once, and toJson leaves out what is absent, so that
 * it is absent again when read back. The hash chains the same four fields as the equality.
 */
#include "VelumoraCore/Metadata/TrackDetails.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/OptionalHash.h"
#include "VelumoraCore/Station.h"

#include <QHashFunctions>

Expected<TrackDetails, JsonError> TrackDetails::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    TrackDetails details;
    details.artwork = Station::readAddress(reader, "artwork");
    details.appleMusic = Station::readAddress(reader, "appleMusic");
    details.album = reader.optionalString("album");
    // Undefined counts as absent here, and a present value that is no number fails the record. The
    // number itself is not checked for range, so 0 or a negative length is kept.
    const QJsonValue duration = reader.member("duration");
    if (duration.isDouble())
        details.duration = duration.toDouble();
    else if (!duration.isUndefined())
        reader.fail("duration", JsonError::Kind::wrongType, QStringLiteral("expected a number of seconds"));
    if (!reader.ok())
        return Unexpected(reader.error());
    return details;
}

QJsonObject TrackDetails::toJson() const
{
    QJsonObject json;
    if (artwork)
        json.insert(QLatin1String("artwork"), Station::addressText(*artwork));
    if (appleMusic)
        json.insert(QLatin1String("appleMusic"), Station::addressText(*appleMusic));
    if (album)
        json.insert(QLatin1String("album"), *album);
    if (duration)
        json.insert(QLatin1String("duration"), *duration);
    return json;
}

size_t qHash(const TrackDetails &details, size_t seed)
{
    seed = hashOptional(seed, details.artwork);
    seed = hashOptional(seed, details.appleMusic);
    seed = hashOptional(seed, details.album);
    return hashOptional(seed, details.duration);
}
