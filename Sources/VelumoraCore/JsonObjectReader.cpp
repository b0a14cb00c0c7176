/*
 * Reads typed members out of one JSON object and remembers the first thing that went wrong. The
 * readers look a member up through member(), which folds null into absent, and report trouble
 * through fail instead of returning an error. A caller can thus read a whole record in a row and
 * check ok() once, before relying on the results. failInside takes in errors from nested records
 * with their path extended.
 */
#include "VelumoraCore/JsonObjectReader.h"

#include <cmath>

JsonObjectReader::JsonObjectReader(const QJsonValue &value)
{
    // Anything but an object leaves m_object empty, so later reads find nothing, but the errors
    // they raise do not replace this one.
    if (value.isObject())
        m_object = value.toObject();
    else
        m_error = JsonError{JsonError::Kind::wrongType, QString(), QStringLiteral("expected an object")};
}

// QJsonObject::value gives Undefined for a missing key; mapping null to the same leaves the
// readers one case to test.
QJsonValue JsonObjectReader::member(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

// Returns an empty string on failure, which looks just like an empty member, so the caller has to
// consult ok().
QString JsonObjectReader::requiredString(const char *key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined())
        fail(key, JsonError::Kind::missingKey, QStringLiteral("required text is missing"));
    else if (!value.isString())
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected text"));
    return value.toString();
}

// An empty result has two meanings: absent without an error, or of the wrong type with one
// recorded.
std::optional<QString> JsonObjectReader::optionalString(const char *key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString()) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected text"));
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> JsonObjectReader::optionalInteger(const char *key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined())
        return std::nullopt;
    auto number = integer(value);
    // A number that is not whole, such as 1.5, is an invalid value, while "128" in quotes is the
    // wrong type.
    if (!number)
        fail(key, value.isDouble() ? JsonError::Kind::invalidValue : JsonError::Kind::wrongType, QStringLiteral("expected a whole number"));
    return number;
}

// The fallback also comes back after a type error, so only ok() tells that apart from an absent
// member.
bool JsonObjectReader::optionalBool(const char *key, bool fallback)
{
    const QJsonValue value = member(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool()) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected true or false"));
        return fallback;
    }
    return value.toBool();
}

std::optional<qint64> JsonObjectReader::requiredInteger(const char *key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        fail(key, JsonError::Kind::missingKey, QStringLiteral("required integer is missing"));
        return std::nullopt;
    }
    std::optional<qint64> number = integer(value);
    // Unlike optionalInteger, this reports a fraction as the wrong type as well.
    if (!number)
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected an integer"));
    return number;
}

std::optional<double> JsonObjectReader::requiredNumber(const char *key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        fail(key, JsonError::Kind::missingKey, QStringLiteral("required number is missing"));
        return std::nullopt;
    }
    if (!value.isDouble()) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected a number"));
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<bool> JsonObjectReader::requiredBool(const char *key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        fail(key, JsonError::Kind::missingKey, QStringLiteral("required Boolean is missing"));
        return std::nullopt;
    }
    if (!value.isBool()) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected a Boolean"));
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<QUuid> JsonObjectReader::requiredUuid(const char *key)
{
    const QString text = requiredString(key);
    // ok() speaks for the whole reader, so an error left by an earlier member ends the read here
    // too.
    if (!ok())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // QUuid::fromString returns the null UUID for text it cannot parse, so the all-zero form has
    // to be recognised by its text. The length test keeps to the 36-character form without braces.
    if (text.size() != 36 || text.startsWith(u'{')
        || (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))) {
        fail(key, JsonError::Kind::invalidValue, QStringLiteral("not a UUID"));
        return std::nullopt;
    }
    return id;
}

std::optional<QDateTime> JsonObjectReader::date(const char *key, bool required, JsonDate::Form form)
{
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        if (required)
            fail(key, JsonError::Kind::missingKey, QStringLiteral("required date is missing"));
        return std::nullopt;
    }
    // Splits two failures: a JSON type that does not suit the form is wrongType, and a suitable
    // one whose content cannot be read is invalidValue.
    if (!JsonDate::hasType(value, form)) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected a date"));
        return std::nullopt;
    }
    std::optional<QDateTime> read = JsonDate::read(value, form);
    if (!read)
        fail(key, JsonError::Kind::invalidValue,
             form == JsonDate::Form::iso8601 ? QStringLiteral("not an ISO 8601 date") : QStringLiteral("not a date in the file's form"));
    return read;
}

// With required false, an absent member gives an empty result and no error; a member of another
// type fails either way.
std::optional<QJsonArray> JsonObjectReader::array(const char *key, bool required)
{
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        if (required)
            fail(key, JsonError::Kind::missingKey, QStringLiteral("required array is missing"));
        return std::nullopt;
    }
    if (!value.isArray()) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected an array"));
        return std::nullopt;
    }
    return value.toArray();
}

std::optional<QJsonObject> JsonObjectReader::objectMember(const char *key, bool required)
{
    const QJsonValue value = member(key);
    if (value.isUndefined()) {
        if (required)
            fail(key, JsonError::Kind::missingKey, QStringLiteral("required object is missing"));
        return std::nullopt;
    }
    if (!value.isObject()) {
        fail(key, JsonError::Kind::wrongType, QStringLiteral("expected an object"));
        return std::nullopt;
    }
    return value.toObject();
}

void JsonObjectReader::fail(const char *key, JsonError::Kind kind, const QString &detail)
{
    // The first error wins, since later ones may merely follow from it.
    if (!m_error)
        m_error = JsonError{kind, QLatin1String(key), detail};
}

// For an error found while decoding a nested record: an inner path "name" under memberPath
// "stations[3]" is kept as "stations[3].name".
void JsonObjectReader::failInside(const QString &memberPath, const JsonError &inner)
{
    if (!m_error)
        m_error = inner.inside(memberPath);
}

std::optional<qint64> JsonObjectReader::integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps whole numbers read from text as 64-bit integers; toInteger refuses fractions
    // and values out of range, which two different fallbacks reveal.
    const qint64 first = value.toInteger(0);
    // For 1.5 the calls return their fallbacks 0 and 1, which differ. For a real 0 or 1 both
    // return that number, so neither is mistaken for a failure.
    const qint64 second = value.toInteger(1);
    if (first != second)
        return std::nullopt;
    return first;
}
