/*
 * Decodes one country entry by reading its members through a JsonObjectReader and checking for an
 * error once at the end.
 */
#include "VelumoraCore/Directory/RadioBrowserCountry.h"

#include "VelumoraCore/JsonObjectReader.h"

namespace RadioBrowser {

Expected<Country, JsonError> Country::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    Country country;
    country.name = reader.requiredString("name");
    country.iso_3166_1 = reader.requiredString("iso_3166_1");
    const std::optional<qint64> count = reader.optionalInteger("stationcount");
    // optionalInteger accepts an absent or null count silently, so that case is turned into an
    // error here. Past the next check, count is sure to hold a value.
    if (reader.ok() && !count)
        reader.fail("stationcount", JsonError::Kind::missingKey, QStringLiteral("required number is missing"));
    if (!reader.ok())
        return Unexpected(reader.error());
    country.stationcount = *count;
    return country;
}

} // namespace RadioBrowser
