#pragma once

// One entry of the directory's country list.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonValue>
#include <QString>

namespace RadioBrowser {

struct Country {
    QString name {};
    // ISO 3166-1 alpha-2, as the directory delivers it.
    QString iso_3166_1 {};
    qint64 stationcount = 0;

    bool operator==(const Country &) const = default;

    // All three members are required.
    [[nodiscard]] static Expected<Country, JsonError> fromJson(const QJsonValue &json);
};

} // namespace RadioBrowser
