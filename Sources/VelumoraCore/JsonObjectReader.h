#pragma once

// Reads the members of one JSON object the way the program's records decode: a member that is
// present with the value null counts as absent, a present member of the wrong type is an error
// (never a default), and the first error is kept with the member's path.

#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Metadata/JsonDate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class JsonObjectReader {
public:
    // A value that is not an object makes the reader fail at once.
    explicit JsonObjectReader(const QJsonValue &value);

    [[nodiscard]] bool ok() const { return !m_error.has_value(); }
    // The first error; only when !ok().
    [[nodiscard]] const JsonError &error() const { return *m_error; }
    [[nodiscard]] const QJsonObject &object() const { return m_object; }

    // The member under key, or an undefined value when it is missing or null.
    [[nodiscard]] QJsonValue member(const char *key) const;
    [[nodiscard]] bool has(const char *key) const { return !member(key).isUndefined(); }

    QString requiredString(const char *key);
    std::optional<QString> optionalString(const char *key);
    std::optional<qint64> optionalInteger(const char *key);
    bool optionalBool(const char *key, bool fallback);
    // Required members of the other kinds: none (and the error kept) when missing or not of the kind.
    std::optional<qint64> requiredInteger(const char *key);
    std::optional<double> requiredNumber(const char *key);
    std::optional<bool> requiredBool(const char *key);
    // The 36-character hyphenated form only, in either case; braces and other spellings are not ids.
    std::optional<QUuid> requiredUuid(const char *key);
    // A moment in the file's form (JsonDate); an optional one is none when missing.
    std::optional<QDateTime> date(const char *key, bool required, JsonDate::Form form);
    // The array, or absent when it is missing (an error when required) or of another type.
    std::optional<QJsonArray> array(const char *key, bool required);
    std::optional<QJsonObject> objectMember(const char *key, bool required);

    // Records an error of a member (keeps an earlier one).
    void fail(const char *key, JsonError::Kind kind, const QString &detail);
    // Records an error found inside the member's value (a nested record or an array element).
    void failInside(const QString &memberPath, const JsonError &inner);

    // Whole-number JSON values only: 128 and 128.0 are 128, 128.5 and "128" are not integers.
    [[nodiscard]] static std::optional<qint64> integer(const QJsonValue &value);

private:
    QJsonObject m_object;
    std::optional<JsonError> m_error;
};
