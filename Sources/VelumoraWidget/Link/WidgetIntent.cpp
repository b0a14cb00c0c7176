/*
 * Funnels the button requests through one helper that stamps a fresh UUID and the UTC time, so two
 * taps on the same button make two distinct commands.
 */
#include "VelumoraWidget/Link/WidgetIntent.h"

namespace {

// Only playStation() passes a station.
WidgetCommand command(WidgetCommand::Action action, std::optional<QString> station = std::nullopt)
{
    return WidgetCommand{QUuid::createUuid(), action, std::move(station), QDateTime::currentDateTimeUtc()};
}

} // namespace

WidgetCommand WidgetIntent::togglePlayback()
{
    return command(WidgetCommand::Action::toggle);
}

WidgetCommand WidgetIntent::playStation(const QString &station)
{
    return command(WidgetCommand::Action::play, station);
}

WidgetCommand WidgetIntent::stepStation(bool forward)
{
    return command(forward ? WidgetCommand::Action::next : WidgetCommand::Action::previous);
}
