#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/InterfaceLanguage.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view's text through qsTr. The file's base name is the translation context, here the one the
// program's texts are kept under.
constexpr char view[] = R"(
import QtQuick
Item {
    property string genre: qsTr("Рок")
    property string error: qsTr("Станція не відповідає")
}
)";

TEST(InterfaceLanguageInPlace, AViewChangesLanguageWithoutARestart)
{
    QVariant setting;
    InterfaceLanguage language({[&] { return setting; }, [&](const QVariant &value) { setting = value; }});
    language.systemLanguages = [] { return QStringList{QStringLiteral("uk-UA"), QStringLiteral("uk")}; };
    int afterSwitch = 0;
    language.onSwitched = [&] { ++afterSwitch; };
    ASSERT_EQ(language.apply(), QStringLiteral("uk"));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(view, QUrl(QStringLiteral("qrc:/qt/qml/Test/Velumora.qml")));
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();
    EXPECT_EQ(item->property("genre").toString(), QStringLiteral("Рок"));

    ASSERT_TRUE(language.switchTo(QStringLiteral("en"), &engine));
    EXPECT_EQ(item->property("genre").toString(), QStringLiteral("Rock"));
    EXPECT_EQ(item->property("error").toString(), QStringLiteral("The station is not responding"));
    EXPECT_EQ(setting, QVariant(QStringLiteral("en")));
    EXPECT_EQ(afterSwitch, 1);

    // Choosing what is already in effect changes nothing and runs nothing after.
    EXPECT_FALSE(language.switchTo(QStringLiteral("en"), &engine));
    EXPECT_EQ(afterSwitch, 1);

    // Back to following the system, which speaks Ukrainian.
    ASSERT_TRUE(language.switchTo(std::nullopt, &engine));
    EXPECT_EQ(item->property("genre").toString(), QStringLiteral("Рок"));
    EXPECT_FALSE(setting.isValid());
    EXPECT_EQ(afterSwitch, 2);
    EXPECT_EQ(language.overrideAtLaunch(), std::nullopt);
}

} // namespace
