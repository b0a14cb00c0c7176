/*
 * Converts a widget command between the struct, an address of the program's scheme and a small
 * JSON object. One table of action names serves both text forms in both directions. The two
 * readers, fromUrl and decode, give nothing rather than a partly filled command. Only fromUrl
 * makes a new identifier and time; decode keeps those it reads, so isFresh can judge a command by
 * when it was made.
 */
#include "VelumoraCore/WidgetCommand.h"

#include "VelumoraCore/Metadata/JsonDate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrlQuery>

#include <array>
#include <cmath>
#include <utility>

namespace {

// The names must stay in lower case: fromUrl lowers the host before the lookup, and actionNamed
// compares exactly.
constexpr std::array<std::pair<WidgetCommand::Action, const char *>, 5> actionNames{{
    {WidgetCommand::Action::toggle, "toggle"},
    {WidgetCommand::Action::play, "play"},
    {WidgetCommand::Action::next, "next"},
    {WidgetCommand::Action::previous, "previous"},
    {WidgetCommand::Action::open, "open"},
}};

constexpr char stationItem[] = "station";

} // namespace

QString WidgetCommand::actionName(Action action)
{
    for (const auto &[candidate, name] : actionNames)
        if (candidate == action)
            return QLatin1String(name);
    return {};
}

std::optional<WidgetCommand::Action> WidgetCommand::actionNamed(const QString &name)
{
    for (const auto &[action, candidate] : actionNames)
        if (name == QLatin1String(candidate))
            return action;
    return std::nullopt;
}

std::optional<WidgetCommand> WidgetCommand::fromUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String(scheme))
        return std::nullopt;
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        return std::nullopt;
    const std::optional<Action> action = actionNamed(host.toLower());
    if (!action)
        return std::nullopt;

    WidgetCommand command;
    command.action = *action;
    // Only play reads the query, so a toggle address with a station item gives a command without a
    // station.
    if (*action == Action::play) {
        // QUrlQuery keeps "+" as it is, as the scheme's senders mean it; only %-escapes decode.
        const QUrlQuery query(url.query(QUrl::FullyEncoded));
        if (!query.hasQueryItem(QLatin1String(stationItem)))
            return std::nullopt;
        const QString station = query.queryItemValue(QLatin1String(stationItem), QUrl::FullyDecoded);
        if (station.isEmpty())
            return std::nullopt;
        command.station = station;
    }
    command.id = QUuid::createUuid();
    command.date = QDateTime::currentDateTimeUtc();
    return command;
}

QUrl WidgetCommand::url() const
{
    QString text = QLatin1String(scheme) + QStringLiteral("://") + actionName(action);
    // Percent-encoding keeps the identifier a single query item: a&b c is written as a%26b%20c, so
    // its ampersand cannot start another item.
    if (station)
        text += QStringLiteral("?station=") + QString::fromLatin1(QUrl::toPercentEncoding(*station));
    return QUrl(text, QUrl::StrictMode);
}

bool WidgetCommand::isFresh(const QDateTime &now) const
{
    // msecsTo gives 0 for an invalid time, which would pass below as a command made just now.
    if (!date.isValid() || !now.isValid())
        return false;
    const qint64 age = date.msecsTo(now);
    // A date ahead of now gives a negative age. An age of -2000 ms or 14999 ms passes; -2001 or
    // 15000 does not.
    return age >= -2000 && age < 15000;
}

QByteArray WidgetCommand::encoded() const
{
    QJsonObject object{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("action"), actionName(action)},
        {QStringLiteral("date"), JsonDate::referenceSeconds(date)},
    };
    if (station)
        object.insert(QLatin1String(stationItem), *station);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<WidgetCommand> WidgetCommand::decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue action = object.value(QLatin1String("action"));
    const QJsonValue date = object.value(QLatin1String("date"));
    const QJsonValue station = object.value(QLatin1String(stationItem));
    // A date beyond any calendar would overflow the clock's milliseconds.
    constexpr double farthestSeconds = 1e11;
    // The bound of 1e11 seconds is 1e14 milliseconds, well inside a signed 64-bit count of about
    // 9.2e18. The bound itself is refused.
    if (!id.isString() || !action.isString() || !date.isDouble() || !(std::abs(date.toDouble()) < farthestSeconds))
        return std::nullopt;
    WidgetCommand command;
    command.id = QUuid::fromString(id.toString());
    const std::optional<Action> named = actionNamed(action.toString());
    // Text that is no UUID parses to a null one, so this check covers malformed identifiers as
    // well.
    if (command.id.isNull() || !named)
        return std::nullopt;
    command.action = *named;
    command.date = JsonDate::fromReferenceSeconds(date.toDouble());
    // Missing and null both mean no station, while a number or an object fails the whole command.
    // An empty string is kept as a station.
    if (station.isString())
        command.station = station.toString();
    else if (!station.isUndefined() && !station.isNull())
        return std::nullopt;
    return command;
}
