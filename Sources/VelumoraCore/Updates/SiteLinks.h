#pragma once

// The program's web addresses by site language. The site language is "uk" when the program runs
// in Ukrainian and "en" otherwise; the site's address is set when building (VELUMORA_SITE_URL).

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace SiteLinks {

// "uk" for exactly "uk", "en" for anything else (a regional form, another language or none).
[[nodiscard]] QString language(const std::optional<QString> &localization);
// The program's localization ("uk" or "en") that comes first in the preferred languages, matched
// by their language part; none when neither is among them.
[[nodiscard]] std::optional<QString> preferredLocalization(const QStringList &uiLanguages);
// The site language the program runs in now: "uk" in Ukrainian, "en" otherwise. Follows the
// default locale, which the interface language sets.
[[nodiscard]] QString currentLanguage();
// The program's web site, in Ukrainian for "uk" and in English for any other language.
[[nodiscard]] QUrl site(const QString &language);
// The program's own page on that site, in the same two languages.
[[nodiscard]] QUrl appPage(const QString &language);

} // namespace SiteLinks
