#pragma once

// One station object of the directory's search reply, as the directory wrote it.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace RadioBrowser {

struct Record {
    QString stationuuid {};
    std::optional<QString> name {};
    std::optional<QString> url {};
    std::optional<QString> url_resolved {};
    std::optional<QString> homepage {};
    std::optional<QString> favicon {};
    std::optional<QString> tags {};
    std::optional<QString> countrycode {};
    std::optional<QString> languagecodes {};
    std::optional<QString> codec {};
    std::optional<qint64> bitrate {};
    std::optional<qint64> hls {};
    std::optional<qint64> votes {};
    std::optional<qint64> clickcount {};

    bool operator==(const Record &) const = default;

    // "stationuuid" is required; null counts as absent; a value of the wrong JSON type fails
    // (a bitrate in quotes is an error, not a missing bitrate). Other keys are ignored.
    [[nodiscard]] static Expected<Record, JsonError> fromJson(const QJsonValue &json);
};

} // namespace RadioBrowser
