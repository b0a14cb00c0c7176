#pragma once

// The two ways the program's files write a moment: ISO 8601 text in UTC with whole seconds
// ("2025-03-01T18:04:05Z", the pretty-printed data files) or a number of seconds since
// 1 January 2001 00:00:00 UTC with its fraction (the compact queue and cache files).

#include <QDateTime>
#include <QJsonValue>

#include <optional>

namespace JsonDate {

enum class Form { iso8601, referenceSeconds };

[[nodiscard]] QJsonValue write(const QDateTime &moment, Form form);
// None for a value of the wrong JSON type or one that is not in the form's shape.
[[nodiscard]] std::optional<QDateTime> read(const QJsonValue &value, Form form);
// Whether the value has the JSON type of the form (text or number), to tell a wrong type from a
// bad value.
[[nodiscard]] bool hasType(const QJsonValue &value, Form form);

// Seconds since 1 January 2001 00:00:00 UTC, and back (to the millisecond).
[[nodiscard]] double referenceSeconds(const QDateTime &moment);
[[nodiscard]] QDateTime fromReferenceSeconds(double seconds);

} // namespace JsonDate
