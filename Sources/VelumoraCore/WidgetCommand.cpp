#include "VelumoraCore/WidgetCommand.h"

#include <QUrlQuery>

#include <array>
#include <utility>

namespace {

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
    if (station)
        text += QStringLiteral("?station=") + QString::fromLatin1(QUrl::toPercentEncoding(*station));
    return QUrl(text, QUrl::StrictMode);
}
