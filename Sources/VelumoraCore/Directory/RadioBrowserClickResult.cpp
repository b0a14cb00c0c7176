/*
 * Decodes the reply to a reported play in two layers: fromReply deals with the bytes and the bare
 * null, then hands the object to fromJson, which reads the members.
 */
#include "VelumoraCore/Directory/RadioBrowserClickResult.h"

#include "VelumoraCore/JsonObjectReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace RadioBrowser {

Expected<ClickResult, JsonError> ClickResult::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    ClickResult result;
    if (reader.has("ok")) {
        // Checked by hand because optionalBool returns a plain bool, which could not tell an
        // absent member from false.
        if (!reader.member("ok").isBool())
            reader.fail("ok", JsonError::Kind::wrongType, QStringLiteral("expected true or false"));
        else
            result.ok = reader.member("ok").toBool();
    }
    result.url = reader.optionalString("url");
    if (!reader.ok())
        return Unexpected(reader.error());
    return result;
}

Expected<std::optional<ClickResult>, JsonError> ClickResult::fromReply(const QByteArray &body)
{
    // Tested before parsing, since QJsonDocument takes an object or array at the top level and
    // would report a bare null as a syntax error.
    if (body.trimmed() == "null")
        return std::optional<ClickResult>();
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(error));
    if (!document.isObject())
        return Unexpected(JsonError{JsonError::Kind::wrongType, QString(), QStringLiteral("expected an object or null")});
    auto result = fromJson(document.object());
    if (!result)
        return Unexpected(result.error());
    return std::optional<ClickResult>(*result);
}

} // namespace RadioBrowser
