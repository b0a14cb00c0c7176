/*
 * Decodes one station object member by member through a JsonObjectReader. A single member of the
 * wrong type rejects the whole record, which decodeList then counts as skipped.
 */
#include "VelumoraCore/Directory/RadioBrowserRecord.h"

#include "VelumoraCore/JsonObjectReader.h"

namespace RadioBrowser {

Expected<Record, JsonError> Record::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    Record record;
    // Reading goes on after a failure because the reader keeps the first error. The order of these
    // lines therefore decides which bad member is reported when there are several.
    record.stationuuid = reader.requiredString("stationuuid");
    record.name = reader.optionalString("name");
    record.url = reader.optionalString("url");
    record.url_resolved = reader.optionalString("url_resolved");
    record.homepage = reader.optionalString("homepage");
    record.favicon = reader.optionalString("favicon");
    record.tags = reader.optionalString("tags");
    record.countrycode = reader.optionalString("countrycode");
    record.languagecodes = reader.optionalString("languagecodes");
    record.codec = reader.optionalString("codec");
    record.bitrate = reader.optionalInteger("bitrate");
    record.hls = reader.optionalInteger("hls");
    record.votes = reader.optionalInteger("votes");
    record.clickcount = reader.optionalInteger("clickcount");
    if (!reader.ok())
        return Unexpected(reader.error());
    return record;
}

} // namespace RadioBrowser
