#pragma once

// Which of the built-in interface languages is in effect: the listener's choice stored by the
// program, else the system's. The program and its desktop widget decide it the same way.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace LanguageChoice {

// The program's setting: a language code ("en"), absent when the program follows the system.
inline constexpr char settingKey[] = "interfaceLanguage";
// Ukrainian: the program's texts are written in it, so it needs no translations.
inline constexpr char sourceLanguage[] = "uk";

// The languages offered, sorted: Ukrainian and each language with translations built in.
[[nodiscard]] QStringList codes();
// The offered code a stored value stands for: the same code, or the one of its language
// ("en-GB" → "en"); none for a missing value, another type or a language not offered.
[[nodiscard]] std::optional<QString> match(const QVariant &stored, const QStringList &codes);
// The language in effect: the choice, else the first of the system's languages that is
// offered, else English for a system that names another language, else Ukrainian.
[[nodiscard]] QString resolve(const std::optional<QString> &choice, const QStringList &systemLanguages, const QStringList &codes);

} // namespace LanguageChoice
