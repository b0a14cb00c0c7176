/*
 * Converts key combinations, singly or as a map by action, to JSON and back. Reading is strict
 * about the numbers and lenient about unknown action names.
 */
#include "Velumora/Model/Ports/HotKey.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

std::optional<quint32> unsigned32(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Checked before the cast, which is undefined for a double out of range. The negated
    // comparison also refuses NaN; 1.5 and 4294967296 are refused, 4294967295 passes.
    if (!(number >= 0) || number > double(std::numeric_limits<quint32>::max()) || std::floor(number) != number)
        return std::nullopt;
    return quint32(number);
}

} // namespace

std::optional<HotKey> HotKey::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto keyCode = unsigned32(object.value(QLatin1String("keyCode")));
    const auto modifiers = unsigned32(object.value(QLatin1String("modifiers")));
    if (!keyCode || !modifiers)
        return std::nullopt;
    return HotKey{*keyCode, *modifiers};
}

QJsonObject HotKey::toJson() const
{
    // A double holds every 32-bit value exactly, so the numbers survive the round trip.
    return {{QStringLiteral("keyCode"), double(keyCode)}, {QStringLiteral("modifiers"), double(modifiers)}};
}

QByteArray HotKey::encodeMap(const QHash<HotKeyAction, HotKey> &keys)
{
    QJsonObject object;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        object.insert(HotKeyActions::rawValue(it.key()), it.value().toJson());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QHash<HotKeyAction, HotKey>> HotKey::decodeMap(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<HotKeyAction, HotKey> keys;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The combination is read before its name is looked up, so a malformed one voids the whole
        // map even under an unknown name.
        const auto key = fromJson(it.value());
        if (!key)
            return std::nullopt;
        if (const auto action = HotKeyActions::fromRawValue(it.key()))
            keys.insert(*action, *key);
    }
    return keys;
}

// Covers the same two fields as operator==, so equal combinations hash alike.
size_t qHash(const HotKey &key, size_t seed)
{
    return qHashMulti(seed, key.keyCode, key.modifiers);
}
