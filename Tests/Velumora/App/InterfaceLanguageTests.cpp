/*
 * Checks how the interface language is chosen, stored and put into effect, without a window or a
 * QML engine. A stored value is first matched to an offered code; without a choice the system's
 * list decides, and then a fallback. The later tests keep the setting in a plain variable and
 * drive the whole object, whose translations are installed for the entire application.
 */
#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/InterfaceLanguage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The order counts, since codes() is compared with this list as a whole.
const QStringList offered{QStringLiteral("en"), QStringLiteral("uk")};

// The setting as a plain value the test can look at.
struct StoredSetting {
    QVariant value;
    // Both functions hold this object's address, so it must outlive the InterfaceLanguage that
    // uses them. The tests declare it first for that reason.
    InterfaceLanguage::Setting setting()
    {
        return {[this] { return value; }, [this](const QVariant &written) { value = written; }};
    }
};

TEST(InterfaceLanguage, TheLanguagesOfferedAreTheBuiltInOnes)
{
    EXPECT_EQ(InterfaceLanguage::codes(), offered);
}

TEST(InterfaceLanguage, AStoredValueMatchesAnOfferedLanguage)
{
    struct Case {
        QVariant stored;
        std::optional<QString> code;
    };
    // Case, outer spaces and everything after the first "-" or "_" are ignored, so "en_US" gives
    // "en". The language part must match whole, which rules out "english", and a list, number or
    // boolean is no choice even if it holds a code.
    const Case cases[] = {
        {QStringLiteral("uk"), QStringLiteral("uk")},
        {QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral("EN"), QStringLiteral("en")},
        {QStringLiteral("en-GB"), QStringLiteral("en")},
        {QStringLiteral("en_US"), QStringLiteral("en")},
        {QStringLiteral("uk-Cyrl-UA"), QStringLiteral("uk")},
        {QStringLiteral(" uk "), QStringLiteral("uk")},
        {QStringLiteral("de"), std::nullopt},
        {QStringLiteral("english"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(QStringList{QStringLiteral("en")}), std::nullopt},
        {QVariant(1), std::nullopt},
        {QVariant(true), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InterfaceLanguage::match(c.stored, offered), c.code) << c.stored.toString().toStdString();
}

TEST(InterfaceLanguage, TheLanguageInEffect)
{
    struct Case {
        std::optional<QString> choice;
        QStringList system;
        const char *code;
    };
    // A choice wins over the system, as the first two rows show by setting them against each
    // other.
    const Case cases[] = {
        {QStringLiteral("en"), {QStringLiteral("uk-UA")}, "en"},
        {QStringLiteral("uk"), {QStringLiteral("en-US")}, "uk"},
        {std::nullopt, {QStringLiteral("en-US"), QStringLiteral("en")}, "en"},
        {std::nullopt, {QStringLiteral("uk-Cyrl-UA"), QStringLiteral("uk-UA"), QStringLiteral("uk")}, "uk"},
        // The first offered one in the system's order.
        {std::nullopt, {QStringLiteral("de-DE"), QStringLiteral("de"), QStringLiteral("en-GB")}, "en"},
        // A language not offered: English, which more listeners read than Ukrainian.
        {std::nullopt, {QStringLiteral("de-DE")}, "en"},
        {std::nullopt, {QStringLiteral("ru-RU"), QStringLiteral("ru")}, "en"},
        {std::nullopt, {QStringLiteral("pl")}, "en"},
        // No language at all: the program's own texts.
        {std::nullopt, {QStringLiteral("C")}, "uk"},
        {std::nullopt, {QStringLiteral("POSIX")}, "uk"},
        {std::nullopt, {}, "uk"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InterfaceLanguage::resolve(c.choice, c.system, offered), QLatin1String(c.code)) << c.system.join(',').toStdString();
}

TEST(InterfaceLanguage, NamesInTheirOwnTongue)
{
    struct Case {
        const char *code;
        const char *name;
    };
    // Names are not limited to the offered languages. A code without a known name comes back
    // capitalised: "xx" gives "Xx".
    const Case cases[] = {
        {"uk", "Українська"},
        {"en", "English"},
        {"de", "Deutsch"},
        {"fr", "Français"},
        {"pl", "Polski"},
        {"xx", "Xx"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InterfaceLanguage::name(QLatin1String(c.code)), QString::fromUtf8(c.name)) << c.code;
}

TEST(InterfaceLanguage, TheChoiceRoundTripsAndTheLaunchValueStays)
{
    StoredSetting stored;
    // Stored before the object is made, so that it counts as the launch value.
    stored.value = QStringLiteral("en");
    InterfaceLanguage language(stored.setting());
    EXPECT_EQ(language.overrideAtLaunch(), QStringLiteral("en"));

    language.setOverride(QStringLiteral("uk"));
    EXPECT_EQ(stored.value, QVariant(QStringLiteral("uk")));
    EXPECT_EQ(language.override(), QStringLiteral("uk"));
    language.setOverride(std::nullopt);
    // Clearing the choice writes an invalid QVariant, not an empty string.
    EXPECT_FALSE(stored.value.isValid());
    EXPECT_EQ(language.override(), std::nullopt);
    EXPECT_EQ(language.overrideAtLaunch(), QStringLiteral("en"));

    // A language that is not offered reads as none.
    stored.value = QStringLiteral("de");
    // The value was changed behind the object's back, so override() has to read the setting
    // afresh.
    EXPECT_EQ(language.override(), std::nullopt);
}

TEST(InterfaceLanguage, SwitchingWithoutAnEngineStillInstallsTheTexts)
{
    StoredSetting stored;
    InterfaceLanguage language(stored.setting());
    // Replaced before apply(), or the languages of the machine running the test would decide.
    language.systemLanguages = [] { return QStringList{QStringLiteral("uk-UA")}; };
    int switched = 0;
    language.onSwitched = [&] { ++switched; };
    EXPECT_EQ(language.apply(), QStringLiteral("uk"));
    // The source texts are Ukrainian, so here the translation equals its key; only the switch to
    // English can show a difference.
    EXPECT_EQ(QCoreApplication::translate("Velumora", "Рок"), QStringLiteral("Рок"));
    EXPECT_TRUE(language.switchTo(QStringLiteral("en"), nullptr));
    EXPECT_EQ(QCoreApplication::translate("Velumora", "Рок"), QStringLiteral("Rock"));
    EXPECT_EQ(language.current(), QStringLiteral("en"));
    EXPECT_EQ(switched, 1);
    // With the choice cleared, the system list set above decides again, and "uk-UA" leads back to
    // Ukrainian.
    language.switchTo(std::nullopt, nullptr);
    EXPECT_EQ(QCoreApplication::translate("Velumora", "Рок"), QStringLiteral("Рок"));
}

} // namespace
