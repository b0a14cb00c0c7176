#pragma once

// The program's web addresses by site language. The site language is "uk" when the program runs
// in Ukrainian and "en" otherwise; the site's address is set when building (VELUMORA_SITE_URL).

#include <QString>
#include <QUrl>

#include <optional>

namespace SiteLinks {

// "uk" for exactly "uk", "en" for anything else (a regional form, another language or none).
[[nodiscard]] QString language(const std::optional<QString> &localization);
// The feed address with its "lang" items replaced by one "lang" item for the language at the end;
// none when the base is no address.
[[nodiscard]] std::optional<QString> feedURL(const QString &base, const QString &language);
// The program's web site, in Ukrainian for "uk" and in English for any other language.
[[nodiscard]] QUrl site(const QString &language);
// The program's own page on that site, in the same two languages.
[[nodiscard]] QUrl appPage(const QString &language);

} // namespace SiteLinks
