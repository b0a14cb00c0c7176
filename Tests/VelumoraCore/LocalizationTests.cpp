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

TEST(AppIdentity, NamesAndVersion)
{
    EXPECT_EQ(AppIdentity::qualified(".radio"), QStringLiteral("org.velumora.Velumora.radio"));
    EXPECT_FALSE(AppIdentity::version().isEmpty());
    bool numeric = false;
    AppIdentity::buildNumber().toInt(&numeric);
    EXPECT_TRUE(numeric);
}

} // namespace
