/*
 * Maps a snapshot, or a value taken from one, to the words, sizes and colours on screen. The text
 * rules look for a station first and read the title, artist or playing state only when there is
 * one. Colours come from the station's identifier through its palette, so the tile and the
 * background of one station share their hues.
 */
#include "VelumoraWidget/Views/WidgetLooks.h"

#include "VelumoraCore/Localization.h"
#include "VelumoraCore/StationPalette.h"

#include <QTextBoundaryFinder>

namespace {

using State = WidgetSnapshot::State;

// Qt expects all three values in the range 0 to 1.
QColor hsb(double hue, double saturation, double brightness)
{
    return QColor::fromHsvF(float(hue), float(saturation), float(brightness));
}

} // namespace

QString WidgetLooks::status(const WidgetSnapshot &snapshot)
{
    if (!snapshot.station)
        return QStringLiteral("Velumora");
    switch (snapshot.state) {
    case State::connecting:
        return Localization::text("Підключення…");
    case State::playing:
        return Localization::text("Зараз в ефірі");
    case State::failed:
        return Localization::text("Станція не відповідає");
    case State::stopped:
    case State::paused:
        break;
    }
    // Stopped and paused both leave the switch to share this text.
    return Localization::text("Пауза");
}

QString WidgetLooks::title(const WidgetSnapshot &snapshot)
{
    if (!snapshot.station)
        return Localization::text("Нічого не грає");
    // A station that reports no track title lends its own name to this line.
    return snapshot.title.value_or(snapshot.station->name);
}

std::optional<QString> WidgetLooks::subtitle(const WidgetSnapshot &snapshot)
{
    if (!snapshot.station)
        return Localization::text("Виберіть станцію");
    // title() already shows the station's name in this case, so a third line would repeat it.
    if (!snapshot.title)
        return std::nullopt;
    if (snapshot.artist)
        return *snapshot.artist + QStringLiteral(" · ") + snapshot.station->name;
    return snapshot.station->name;
}

QString WidgetLooks::header(const WidgetSnapshot &snapshot)
{
    return snapshot.stationsAreFavorites ? Localization::text("Улюблені") : Localization::text("Рекомендуємо");
}

QString WidgetLooks::noStations()
{
    return Localization::text("Тут з’являться станції, позначені зірочкою.");
}

double WidgetLooks::subtitleSize(double titleSize)
{
    // Three below the title but not under 11: a title of 17 gives 14, one of 12 gives 11 rather
    // than 9.
    return std::max(11.0, titleSize - 3);
}

// The bounds are inclusive: 40 gives 10, 39 gives 6, 24 still gives 6 and 23 gives 4.
double WidgetLooks::artworkCornerRadius(double size)
{
    if (size >= 40)
        return 10;
    if (size >= 24)
        return 6;
    return 4;
}

QString WidgetLooks::initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // A position in UTF-16 units: for "и" followed by a combining breve it is 2, so the mark stays
    // with its letter. Without a boundary the whole name is used.
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : name.size()).toUpper();
}

std::pair<QColor, QColor> WidgetLooks::tileColors(const QString &stationID)
{
    const StationPalette palette(stationID);
    return {hsb(palette.hue, 0.62, 0.95), hsb(palette.secondHue, 0.8, 0.55)};
}

std::pair<QColor, QColor> WidgetLooks::backgroundColors(const std::optional<WidgetSnapshot::Item> &station)
{
    if (!station)
        return {hsb(0.62, 0.55, 0.42), hsb(0.72, 0.6, 0.2)};
    const StationPalette palette(station->id);
    // The same hues as the tile at lower brightness, 0.62 and 0.3 against 0.95 and 0.55, so the
    // tile stands out from the background.
    return {hsb(palette.hue, 0.7, 0.62), hsb(palette.secondHue, 0.85, 0.3)};
}

// Names what a press will do, whereas status() uses the same word for the state.
QString WidgetLooks::playLabel(State state)
{
    return WidgetSnapshot::isActive(state) ? Localization::text("Пауза") : Localization::text("Слухати");
}

QString WidgetLooks::stationLabel(const QString &name)
{
    return Localization::text("Слухати %1").arg(name);
}

QString WidgetLooks::stepLabel(bool forward)
{
    return forward ? Localization::text("Наступна станція") : Localization::text("Попередня станція");
}
