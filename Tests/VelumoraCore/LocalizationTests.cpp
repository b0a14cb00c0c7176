#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Localization.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(Localization, UkrainianKeysTranslateToEnglishAndBack)
{
    const char *key = "Станція не відповідає";
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(Localization::text(key), QStringLiteral("The station is not responding"));
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_EQ(Localization::text(key), QString::fromUtf8(key));
    EXPECT_FALSE(Localization::install(QStringLiteral("xx")));
    EXPECT_EQ(Localization::text(key), QString::fromUtf8(key));
}

TEST(Localization, ATextAskedUnderAViewsOwnContextFallsBackToTheProgramsContext)
{
    // QML's qsTr asks under the file's name ("PlayerBar"); the texts are kept under one context.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Рок"), QStringLiteral("Rock"));
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Немає такого тексту"), QStringLiteral("Немає такого тексту"));
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Рок"), QStringLiteral("Рок"));
}

// Ukrainian counts take three forms: one (1, 21, 101), few (2–4, 22–24) and many (0, 5–20, 25–30,
// 111–114); the teens are always "many". Asked under a view's context too, as QML does.
TEST(Localization, UkrainianCountsTakeTheirThreeForms)
{
    const struct {
        int n;
        const char *uk;
        const char *en;
    } cases[] = {
        {1, "1 станція", "1 station"},    {2, "2 станції", "2 stations"},   {4, "4 станції", "4 stations"},
        {5, "5 станцій", "5 stations"},   {0, "0 станцій", "0 stations"},   {11, "11 станцій", "11 stations"},
        {12, "12 станцій", "12 stations"}, {14, "14 станцій", "14 stations"}, {21, "21 станція", "21 stations"},
        {22, "22 станції", "22 stations"}, {25, "25 станцій", "25 stations"}, {111, "111 станцій", "111 stations"},
        {101, "101 станція", "101 stations"},
    };
    for (const char *context : {"Velumora", "LibraryPage"}) {
        ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
        for (const auto &c : cases)
            EXPECT_EQ(QCoreApplication::translate(context, "%n станцій", nullptr, c.n), QString::fromUtf8(c.uk)) << context;
        EXPECT_EQ(QCoreApplication::translate(context, "%n хв", nullptr, 2), QStringLiteral("2 хв"));
        ASSERT_TRUE(Localization::install(QStringLiteral("en")));
        for (const auto &c : cases)
            EXPECT_EQ(QCoreApplication::translate(context, "%n станцій", nullptr, c.n), QString::fromUtf8(c.en)) << context;
    }
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
}

TEST(AppIdentity, NamesAndVersion)
{
    EXPECT_EQ(AppIdentity::qualified(".radio"), QStringLiteral("org.velumora.Velumora.radio"));
    EXPECT_FALSE(AppIdentity::version().isEmpty());
    bool numeric = false;
    AppIdentity::buildNumber().toInt(&numeric);
    EXPECT_TRUE(numeric);
}

} // namespace
