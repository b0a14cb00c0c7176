#pragma once

// The widget's rules of what to show: the three lines of the now-playing text, the list's
// heading, the station pictures' corners and generated tiles, the background's colours. Pure
// functions of the snapshot, so that each rule is a table in the tests.

#include "VelumoraCore/WidgetSnapshot.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>

struct WidgetLooks {
    // The small line above the title ("Зараз в ефірі"), before it is set in capitals.
    [[nodiscard]] static QString status(const WidgetSnapshot &snapshot);
    [[nodiscard]] static QString title(const WidgetSnapshot &snapshot);
    // None: no third line.
    [[nodiscard]] static std::optional<QString> subtitle(const WidgetSnapshot &snapshot);
    [[nodiscard]] static QString header(const WidgetSnapshot &snapshot);
    [[nodiscard]] static QString noStations();

    [[nodiscard]] static double subtitleSize(double titleSize);
    [[nodiscard]] static double artworkCornerRadius(double size);
    // The first character of the name with its combining marks, upper-cased; empty for an empty name.
    [[nodiscard]] static QString initial(const QString &name);

    // The generated picture of a station without one: from its palette, top-leading to
    // bottom-trailing.
    [[nodiscard]] static std::pair<QColor, QColor> tileColors(const QString &stationID);
    // The widget's background, from the current station's palette or fixed colours without one.
    [[nodiscard]] static std::pair<QColor, QColor> backgroundColors(const std::optional<WidgetSnapshot::Item> &station);

    // What the play button reads: "Пауза" while connecting or playing, else "Слухати".
    [[nodiscard]] static QString playLabel(WidgetSnapshot::State state);
    [[nodiscard]] static QString stationLabel(const QString &name);
    [[nodiscard]] static QString stepLabel(bool forward);
};
