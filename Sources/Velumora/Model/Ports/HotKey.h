#pragma once

// A global key combination: a key code and modifier bits, compared field by field, stored as
// {"keyCode": number, "modifiers": number}.

#include "Velumora/Model/Ports/HotKeyAction.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <optional>

struct HotKey {
    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const HotKey &) const = default;

    // Both members must be whole numbers within 0…2³²−1.
    [[nodiscard]] static std::optional<HotKey> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;

    // The stored form of a whole map: a compact JSON object keyed by the actions' names.
    [[nodiscard]] static QByteArray encodeMap(const QHash<HotKeyAction, HotKey> &keys);
    // None when the bytes are not such an object or any combination in it does not read; entries
    // under names that are no action are left out.
    [[nodiscard]] static std::optional<QHash<HotKeyAction, HotKey>> decodeMap(const QByteArray &bytes);
};

[[nodiscard]] size_t qHash(const HotKey &key, size_t seed = 0);
