/*
 * Checks how a version and a build number become one display label, and how both are taken out of
 * a dictionary keyed like an Info.plist. Tables drive the first two tests; the last compares the
 * running program's own dictionary with AppIdentity.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/BuildInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(BuildInfo, Label)
{
    // The build goes in brackets only when it has text and differs from the version: "2.0" with
    // "2.0.1" gives "2.0 (2.0.1)", but "2.0" twice gives "2.0". A missing or empty version gives
    // "development" whatever the build is.
    const struct {
        std::optional<QString> version;
        std::optional<QString> build;
        const char *label;
    } cases[] = {
        {QStringLiteral("1.4"), QStringLiteral("212"), "1.4 (212)"},
        {QStringLiteral("2.0"), QStringLiteral("2.0"), "2.0"},
        {QStringLiteral("2.0"), QString(), "2.0"},
        {QStringLiteral("2.0"), std::nullopt, "2.0"},
        {std::nullopt, QStringLiteral("57"), "development"},
        {QString(), QStringLiteral("57"), "development"},
        {std::nullopt, std::nullopt, "development"},
        {QStringLiteral("2.0"), QStringLiteral("2.0.1"), "2.0 (2.0.1)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ((BuildInfo{c.version, c.build}).label(), QString::fromUtf8(c.label)) << c.label;
}

TEST(BuildInfo, ReadsTheDictionaryTextsOnly)
{
    // Only values stored as strings count, so the double 2.0 and the integer 57 are dropped rather
    // than converted. An empty string still counts as present, which differs from std::nullopt.
    const struct {
        const char *what;
        QVariantMap info;
        BuildInfo expected;
    } cases[] = {
        {"both", {{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "212"}}, {QStringLiteral("1.4"), QStringLiteral("212")}},
        {"empty", {}, {}},
        {"a number is no text", {{"CFBundleShortVersionString", 2.0}, {"CFBundleVersion", "212"}}, {std::nullopt, QStringLiteral("212")}},
        {"bytes are no text", {{"CFBundleShortVersionString", QByteArray("1.0")}}, {}},
        {"other keys ignored", {{"CFBundleName", "Velumora"}, {"CFBundleVersion", 57}}, {}},
        {"an empty text is text", {{"CFBundleShortVersionString", QString()}}, {QString(), std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildInfo::fromInfoDictionary(c.info), c.expected) << c.what;
    EXPECT_EQ(BuildInfo::fromInfoDictionary({{"CFBundleShortVersionString", 2.0}}).label(), QStringLiteral("development"));
}

TEST(BuildInfo, TheProgramsOwnVersion)
{
    const BuildInfo info = BuildInfo::fromInfoDictionary(BuildInfo::mainInfoDictionary());
    EXPECT_EQ(info.version, AppIdentity::version());
    EXPECT_EQ(info.build, AppIdentity::buildNumber());
    EXPECT_TRUE(info.label().startsWith(AppIdentity::version()));
}

} // namespace
