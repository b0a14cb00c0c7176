#include "VelumoraCore/Metadata/TrackDetails.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Station.h"

#include <QHashFunctions>

namespace {

std::optional<QUrl> optionalAddress(JsonObjectReader &reader, const char *key)
{
    const std::optional<QString> text = reader.optionalString(key);
    if (!text)
        return std::nullopt;
    std::optional<QUrl> address = Station::parseAddress(*text);
    if (!address)
        reader.fail(key, JsonError::Kind::invalidValue, QStringLiteral("not an address"));
    return address;
}

template <typename T>
size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}

} // namespace

Expected<TrackDetails, JsonError> TrackDetails::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    TrackDetails details;
    details.artwork = optionalAddress(reader, "artwork");
    details.appleMusic = optionalAddress(reader, "appleMusic");
    details.album = reader.optionalString("album");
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
