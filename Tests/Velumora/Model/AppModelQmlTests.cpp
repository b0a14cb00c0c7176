// Views bind to the model's properties: plain values, the value types' members, and a write
// through a binding that takes the same setter as C++.

#include "ModelFakes.h"

#include "Velumora/Model/WholeModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Binds a small QML object to an AppModel and checks both directions. Changes made through the C++
// setters must show up in the bound properties when they are read back, and an assignment made in
// QML must reach the Sound object, emit its change signal and end up in the settings file.
TEST(AppModelQmlTest, ViewsReadAndWriteTheModelsProperties)
{
    SettingsFile file;
    AppModel model(StationCatalog(), file.suite(), nullptr, nullptr);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property QtObject model
            readonly property string message: model.player.state.message
            readonly property bool active: model.player.state.isActive
            readonly property int kind: model.player.state.kind
            readonly property real volume: model.sound.volume
            readonly property string search: model.navigation.searchText
            readonly property bool timerOn: model.sleep.sleepTimer.isOn
            function louder() { model.sound.volume = 0.95 }
        }
    )",
                      QUrl(QStringLiteral("qrc:/test/Binding.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The model goes in as an initial property, so it is set before the bindings are first
    // evaluated and none of them reads through a null model. The caller owns the created object,
    // hence the unique_ptr.
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();

    EXPECT_DOUBLE_EQ(view->property("volume").toDouble(), 0.8);
    EXPECT_FALSE(view->property("active").toBool());
    model.player()->setState(PlaybackState::failure(QStringLiteral("Станція не відповідає")));
    model.navigation()->setSearchText(QStringLiteral("джаз"));
    EXPECT_EQ(view->property("message").toString(), QStringLiteral("Станція не відповідає"));
    EXPECT_EQ(view->property("kind").toInt(), int(PlaybackState::failed));
    EXPECT_EQ(view->property("search").toString(), QStringLiteral("джаз"));
    // The state is replaced as one value, so the bindings that read its members all depend on the
    // same property change.
    model.player()->setState(PlaybackState::buffering);
    EXPECT_TRUE(view->property("active").toBool());
    model.sleep()->setSleepTimer(SleepTimer::afterTrack);
    EXPECT_TRUE(view->property("timerOn").toBool());

    QSignalSpy volume(model.sound(), &Sound::volumeChanged);
    QMetaObject::invokeMethod(view.get(), "louder");
    EXPECT_DOUBLE_EQ(model.sound()->volume(), 0.95);
    EXPECT_EQ(volume.count(), 1);
    // The flush comes before the file is read, so the check sees the stored value.
    model.defaults().flush();
    EXPECT_DOUBLE_EQ(file.read().value(QStringLiteral("volume")).toDouble(), 0.95);
}

} // namespace
