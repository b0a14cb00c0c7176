#pragma once

// One entry of the directory's tag list.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonValue>
#include <QString>

namespace RadioBrowser {

struct Tag {
    QString name {};
    qint64 stationcount = 0;

    bool operator==(const Tag &) const = default;

    // Both members are required.
    [[nodiscard]] static Expected<Tag, JsonError> fromJson(const QJsonValue &json);
};

} // namespace RadioBrowser
