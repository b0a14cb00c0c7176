#pragma once

// A country's name in a language, the one source of every country name the program shows: ICU's,
// which has names in every language (Qt names territories in English only).

#include <QLocale>
#include <QString>

#include <optional>

namespace RegionName {

// The name of a region code ("UA") in a language or locale ("uk", "en_US"); none when ICU knows
// no such region.
[[nodiscard]] std::optional<QString> in(const QString &code, const QString &language);
// The name in a locale's language, by default the interface's; the code itself when there is none.
[[nodiscard]] QString of(const QString &code, const QLocale &locale = QLocale());

} // namespace RegionName
