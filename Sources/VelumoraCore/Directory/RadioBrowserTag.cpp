/*
 * Decodes one tag entry the same way as a country: read the members, then check the reader once.
 */
#include "VelumoraCore/Directory/RadioBrowserTag.h"

#include "VelumoraCore/JsonObjectReader.h"

namespace RadioBrowser {

Expected<Tag, JsonError> Tag::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    Tag tag;
    tag.name = reader.requiredString("name");
    const std::optional<qint64> count = reader.optionalInteger("stationcount");
    // Makes an absent or null count an error, so that dereferencing count below is valid.
    if (reader.ok() && !count)
        reader.fail("stationcount", JsonError::Kind::missingKey, QStringLiteral("required number is missing"));
    if (!reader.ok())
        return Unexpected(reader.error());
    tag.stationcount = *count;
    return tag;
}

} // namespace RadioBrowser
