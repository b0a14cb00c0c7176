/*
 * Checks how a language is chosen for the web site and which addresses follow from it. The first
 * tests pass values in directly: one stored localization, then a list of system languages in order
 * of preference. The locale test goes through Qt's process-wide default locale, so it has to put
 * the earlier one back for the tests that run after it. The last test takes the language on to the
 * two pages and compares them with the site root from the build configuration.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/BuildConfig.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(SiteLinks, LanguageIsUkrainianOnlyForExactlyUk)
{
    const struct {
        std::optional<QString> localization;
        const char *expected;
    } cases[] = {
        {QStringLiteral("uk"), "uk"},
        {QStringLiteral("uk-UA"), "en"},
        {QStringLiteral("uk_UA"), "en"},
        {QStringLiteral("UK"), "en"},
        {QStringLiteral("en"), "en"},
        {QStringLiteral("de"), "en"},
        {QString(), "en"},
        {std::nullopt, "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteLinks::language(c.localization), QLatin1String(c.expected)) << c.localization.value_or("none").toStdString();
}

TEST(SiteLinks, PreferredLocalizationIsTheFirstOfUkrainianAndEnglish)
{
    // The order of the list decides, not a fixed preference: for "pl", "uk-UA", "en" the first
    // entry is skipped and "uk" wins, while "de-DE", "en-GB", "uk" gives "en".
    const struct {
        QStringList languages;
        std::optional<QString> expected;
    } cases[] = {
        {{"uk-UA", "uk"}, QStringLiteral("uk")},
        {{"uk_UA"}, QStringLiteral("uk")},
        {{"de-DE", "en-GB", "uk"}, QStringLiteral("en")},
        {{"pl", "uk-UA", "en"}, QStringLiteral("uk")},
        {{"UK"}, QStringLiteral("uk")},
        {{"de", "fr"}, std::nullopt},
        {{"C"}, std::nullopt},
        {{}, std::nullopt},
        // Only the language part counts: "ukr" is no match.
        {{"ukr", "en-US"}, QStringLiteral("en")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteLinks::preferredLocalization(c.languages), c.expected) << c.languages.join(u',').toStdString();
}

TEST(SiteLinks, CurrentLanguageFollowsTheDefaultLocale)
{
    // A default-constructed QLocale is a copy of the current default, so it can restore it at the
    // end. The checks in between are EXPECT, which don't leave the test early and skip the
    // restoring.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    EXPECT_EQ(SiteLinks::currentLanguage(), QStringLiteral("uk"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(SiteLinks::currentLanguage(), QStringLiteral("en"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SiteLinks::currentLanguage(), QStringLiteral("en"));
    QLocale::setDefault(before);
}

TEST(SiteLinks, SiteAndProductPageAreTheProgramsOwnInEachLanguage)
{
    const QUrl root(QStringLiteral(VELUMORA_SITE_URL));
    const struct {
        const char *language;
        const char *sitePath;
        const char *pagePath;
    } cases[] = {
        {"uk", "/uk/", "/uk/app/"},
        {"en", "/en/", "/en/app/"},
        {"de", "/en/", "/en/app/"},
        {"", "/en/", "/en/app/"},
    };
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        for (const auto &[address, path] : {std::pair{SiteLinks::site(language), c.sitePath}, std::pair{SiteLinks::appPage(language), c.pagePath}}) {
            EXPECT_TRUE(address.isValid()) << c.language;
            EXPECT_EQ(address.scheme(), root.scheme()) << c.language;
            EXPECT_EQ(address.host(), root.host()) << c.language;
            // Only the end of the path is compared, so the root address may have a path of its own
            // in front.
            EXPECT_TRUE(address.path().endsWith(QLatin1String(path))) << c.language << " " << address.toString().toStdString();
        }
    }
    EXPECT_NE(SiteLinks::site(QStringLiteral("uk")), SiteLinks::site(QStringLiteral("en")));
    EXPECT_NE(SiteLinks::appPage(QStringLiteral("uk")), SiteLinks::site(QStringLiteral("uk")));
}

} // namespace
