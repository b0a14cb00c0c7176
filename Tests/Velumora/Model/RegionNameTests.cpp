// Every place that names a country (the cards and pickers, a country page's title, the world
// search's country picker) gives the same name in the interface's language.

#include "Support/QtPrinters.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "Velumora/Model/RegionName.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"
#include "Velumora/Model/ViewModels/DetailRoute.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *code;
    const char *ukrainian;
    const char *english;
};

// Lets GoogleTest print a failing case as its country code instead of the struct's raw bytes.
std::ostream &operator<<(std::ostream &out, const NameCase &c)
{
    return out << c.code;
}

class CountryNames : public testing::TestWithParam<NameCase> {
protected:
    // Restoring here and not at the end of the test also covers a test that an ASSERT leaves
    // early. Otherwise the changed default would reach every later test in the process.
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    // A default-constructed QLocale is a copy of the current default, so this takes the old one
    // before the test body changes it.
    QLocale m_before;
};

TEST_P(CountryNames, AreTheSameEverywhereInTheInterfacesLanguage)
{
    const NameCase &c = GetParam();
    const QString code = QLatin1String(c.code);
    for (const auto &[language, expected] : {std::pair{"uk", c.ukrainian}, std::pair{"en", c.english}}) {
        SCOPED_TRACE(language);
        const QLocale locale{QLatin1String(language)};
        QLocale::setDefault(locale);
        const QString name = QString::fromUtf8(expected);
        EXPECT_EQ(CountryLabels::name(code), name);
        EXPECT_EQ(RegionName::of(code), name);
        EXPECT_EQ(DetailRoute::countryName(code), name) << "the country page's title";
        // The search gets the code in lower case and a name of the directory's own. The label must
        // still show the flag and the interface's name for the country.
        const auto entries = WorldSearch::countryEntries({{QStringLiteral("Directory's own name"), code.toLower(), 1}}, locale);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].label, CountryLabels::flag(code) + u' ' + name) << "the world search's picker";
    }
}

// The codes serve as test names, which may hold just letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, CountryNames, testing::Values(
    NameCase{"US", "Сполучені Штати", "United States"},
    NameCase{"DE", "Німеччина", "Germany"},
    NameCase{"PL", "Польща", "Poland"},
    NameCase{"FR", "Франція", "France"},
    NameCase{"UA", "Україна", "Ukraine"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.code); });

// A code nobody names keeps the code (the directory's own name in the world search's picker).
TEST(CountryNames, AnUnknownCodeKeepsItsOwnName)
{
    // A plain TEST does not use the fixture, so the old default is kept and put back by hand.
    const QLocale before;
    for (const char *language : {"uk", "en"}) {
        QLocale::setDefault(QLocale(QLatin1String(language)));
        EXPECT_EQ(CountryLabels::name(QStringLiteral("QZ")), QStringLiteral("QZ")) << language;
        EXPECT_EQ(DetailRoute::countryName(QStringLiteral("QZ")), QStringLiteral("QZ")) << language;
        // The lookup itself answers with nothing for an unknown or empty code; falling back to the
        // code is left to the callers checked above.
        EXPECT_EQ(RegionName::in(QStringLiteral("QZ"), QLatin1String(language)), std::nullopt) << language;
        EXPECT_EQ(RegionName::in(QString(), QLatin1String(language)), std::nullopt) << language;
    }
    QLocale::setDefault(before);
}

} // namespace
