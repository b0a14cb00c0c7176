#pragma once

// Interface texts are Ukrainian and serve as their own keys; other languages come from the
// compiled translations in the program's resources.

#include <QString>

namespace Localization {

// The context under which the program's texts are translated.
inline constexpr char context[] = "Velumora";

// Installs the translations for a language code ("en"); Ukrainian ("uk"), whose texts are the
// keys, needs only the forms of its texts with a count. Each part of the program keeps its texts in
// Resources/Localization/<part>_<language>.ts.
// Returns false when no translation for the language is built in.
bool install(const QString &language);
// The language last installed; empty before any.
[[nodiscard]] QString installed();

// The program's text for a Ukrainian key in the installed language.
[[nodiscard]] QString text(const char *ukrainianKey);

} // namespace Localization
