#pragma once

// The directory's answer to a reported play.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace RadioBrowser {

struct ClickResult {
    std::optional<bool> ok {};
    // The stream address the directory hands back.
    std::optional<QString> url {};

    bool operator==(const ClickResult &) const = default;

    [[nodiscard]] static Expected<ClickResult, JsonError> fromJson(const QJsonValue &json);
    // A whole reply: an object, or null for none.
    [[nodiscard]] static Expected<std::optional<ClickResult>, JsonError> fromReply(const QByteArray &body);
};

} // namespace RadioBrowser
