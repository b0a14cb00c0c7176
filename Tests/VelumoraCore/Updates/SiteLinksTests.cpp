#include "Support/QtPrinters.h"
#include "VelumoraCore/BuildConfig.h"
#include "VelumoraCore/Updates/SiteLinks.h"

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

TEST(SiteLinks, FeedAddressEndsWithOneLangItem)
{
    const struct {
        const char *base;
        const char *language;
        const char *expected; // nullptr: none
    } cases[] = {
        {"https://updates.example.org/feed.xml", "en", "https://updates.example.org/feed.xml?lang=en"},
        {"https://updates.example.org/feed.xml?", "uk", "https://updates.example.org/feed.xml?lang=uk"},
        {"https://updates.example.org/feed.xml?lang=en&channel=beta", "uk", "https://updates.example.org/feed.xml?channel=beta&lang=uk"},
        {"https://updates.example.org/feed.xml?lang=a&x=1&lang=b", "en", "https://updates.example.org/feed.xml?x=1&lang=en"},
        // Only the exact name is replaced; the others keep their order, spelling and escapes.
        {"https://u.example.org/f?Lang=de&langs=1&q=a%20b&lang", "uk", "https://u.example.org/f?Lang=de&langs=1&q=a%20b&lang=uk"},
        {"https://u.example.org/a/b.xml?x=1#part", "en", "https://u.example.org/a/b.xml?x=1&lang=en#part"},
        {"feed.xml", "en", "feed.xml?lang=en"},
        {"", "en", nullptr},
        {"https://u.example.org/f eed", "en", nullptr},
        {"http://[bad/feed", "en", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QString> expected = c.expected ? std::optional<QString>(QString::fromUtf8(c.expected)) : std::nullopt;
        EXPECT_EQ(SiteLinks::feedURL(QString::fromUtf8(c.base), QString::fromUtf8(c.language)), expected) << c.base;
    }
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
            EXPECT_TRUE(address.path().endsWith(QLatin1String(path))) << c.language << " " << address.toString().toStdString();
        }
    }
    EXPECT_NE(SiteLinks::site(QStringLiteral("uk")), SiteLinks::site(QStringLiteral("en")));
    EXPECT_NE(SiteLinks::appPage(QStringLiteral("uk")), SiteLinks::site(QStringLiteral("uk")));
}

} // namespace
