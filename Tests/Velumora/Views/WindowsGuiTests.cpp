// The Settings and About windows offscreen: the Settings window fits its height to the selected
// tab's content, the About window shows the notes section only with notes and scrolls long ones.
#include "Support/Screenshot.h"
#include "Velumora/Model/ModelFakes.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Creates the Settings or the About window from its QML file over an AppModel with an empty
// catalogue, then drives it through showTab, its properties and simulated input, and reads back
// its size, title and items. A test calls make() first, because find() and barHeight() search the
// window that make() created. SetUp installs the Appearance instance before the model and the
// engine are prepared, and TearDown removes it only after the window is gone. Heights are compared
// as the tab bar plus the page's content height rounded up, so a test follows the real content
// instead of fixed numbers.
class Windows : public testing::Test {
protected:
    void SetUp() override
    {
        Appearance::setInstance(&appearance);
        // With motion reduced a tab switch takes effect at once, which lets tests read the height
        // right after showTab without waiting. The fade test turns this off again.
        appearance.setOwnReduceMotion(true);
        model = std::make_unique<AppModel>(StationCatalog(), settings.suite(), nullptr, nullptr);
        ViewSetup::prepare(engine);
    }
    void TearDown() override
    {
        // The window goes first, so none of its bindings is alive when the Appearance instance
        // becomes null.
        window.reset();
        Appearance::setInstance(nullptr);
    }

    // The model is handed over as an initial property, so it is there before the window's bindings
    // first run; a "model" key in the caller's map would be replaced. A file that does not load,
    // or whose root is not a window, leaves the pointer null and fails with the component's
    // errors.
    void make(const char *file, const QVariantMap &properties = {})
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/") + QLatin1String(file)));
        QVariantMap initial = properties;
        initial.insert(QStringLiteral("model"), QVariant::fromValue(model.get()));
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(initial)));
        ASSERT_TRUE(window) << component.errorString().toStdString();
    }
    QQuickItem *find(const QString &name) { return Screenshot::findItem(window.get(), name); }
    int barHeight() { return int(find(QStringLiteral("settingsTabs"))->height()); }

    // Members are destroyed from the last to the first: the window, then the engine that made it,
    // then the model both use. Keep this order when adding one.
    Appearance appearance{nullptr};
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(Windows, SettingsOpensOnTheAskedTabAtTheHeightOfItsContent)
{
    make("SettingsWindow.qml");
    // showTab also shows the window: there is no show() call, yet the next line waits for it to
    // appear.
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("sound")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->width(), 620);
    EXPECT_EQ(window->title(), QStringLiteral("Звук"));
    EXPECT_EQ(window->property("currentTab").toInt(), 1);
    // The Sound tab's own content and 20 above and below, as far as the screen allows.
    QQuickItem *sound = find(QStringLiteral("page-sound"));
    ASSERT_TRUE(sound);
    // The content height may be a fraction while a window has whole pixels, so it is rounded up
    // and nothing is cut off.
    const int wanted = barHeight() + int(std::ceil(sound->property("contentHeight").toReal()));
    EXPECT_GT(wanted, barHeight() + 240) << "more than a placeholder";
    EXPECT_GT(window->height(), barHeight() + 240);
    // An upper bound and not an equality, because a low screen may keep the window shorter than
    // its content.
    EXPECT_LE(window->height(), wanted);

    // A tab whose content grows: the window follows, rounded up.
    QQuickItem *keys = find(QStringLiteral("page-keys"));
    ASSERT_TRUE(keys);
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("keys")));
    EXPECT_EQ(window->title(), QStringLiteral("Клавіші"));
    // Reports a new height in the page's place. 410.3 must become 411: with a bar of 48 the window
    // would be 459 high.
    keys->setProperty("contentHeight", 410.3);
    EXPECT_EQ(window->height(), barHeight() + 411);
    // Another tab keeps its own height.
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QString()));
    EXPECT_EQ(window->property("currentTab").toInt(), 2) << "no tab keeps the last one";
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("general")));
    // As high as its content, at most the screen's height.
    const int general = window->height();
    EXPECT_GT(general, barHeight() + 240) << "the General tab is taller than a placeholder";
    EXPECT_LE(general, barHeight() + int(std::ceil(find(QStringLiteral("page-general"))->property("contentHeight").toDouble())));
    // A report of 0 is ignored.
    find(QStringLiteral("page-general"))->setProperty("contentHeight", 0);
    // Had the 0 been taken over, the window would have shrunk to the tab bar alone.
    EXPECT_EQ(window->height(), general);
}

// The only test here with motion on: the page is hidden first, the window takes its new height,
// then the page appears.
TEST_F(Windows, ASwitchInAnOpenWindowResizesThenFadesTheTabIn)
{
    appearance.setOwnReduceMotion(false);
    make("SettingsWindow.qml");
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("general")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int top = window->y();
    const int before = window->height();
    QQuickItem *tracksPage = find(QStringLiteral("page-tracks"));
    // Read anew on each call, since the page's content height may still change while the window is
    // being resized.
    const auto tracks = [&] { return int(std::ceil(tracksPage->property("contentHeight").toDouble())); };
    // With equal heights there would be no resize to watch, and the wait below could pass without
    // one.
    ASSERT_NE(barHeight() + tracks(), before) << "the two tabs differ in height";
    EXPECT_EQ(window->height(), before) << "a tab that is not shown does not move the window";

    QQuickItem *pages = find(QStringLiteral("settingsPages"));
    ASSERT_TRUE(pages);
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("tracks")));
    EXPECT_EQ(pages->opacity(), 0) << "the new tab waits for the window's height";
    EXPECT_TRUE(window->property("resizing").toBool());
    // Height and opacity must hold in the same moment: the right height with a page still half
    // faded in is not the end of the switch.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() == barHeight() + tracks() && pages->opacity() == 1; }, 3000))
        << window->height() << " " << barHeight() << " " << pages->opacity() << " " << tracks();
    EXPECT_FALSE(window->property("resizing").toBool());
    if (window->property("placesWindows").toBool()) {
        EXPECT_EQ(window->y(), top) << "the top edge stays";
    }
}

TEST_F(Windows, SettingsCloseOnEscape)
{
    make("SettingsWindow.qml");
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("general")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // A key press goes to the active window, so the window has to be active before Escape is sent.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Escape only hid the window: the same object is shown again, with no second make().
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QString()));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Windows, EscapeWhileAKeyRecordsIsTheRecordersAndClosingTheWindowEndsTheRecording)
{
    make("SettingsWindow.qml");
    QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, QStringLiteral("keys")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem *field = find(QStringLiteral("hotKeyField-0"));
    ASSERT_TRUE(field);
    // Used for both recordings; the centre is worked out at each click from where the field is
    // then.
    const auto clickField = [&] {
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    };
    clickField();
    // Field 0 belongs to play and pause. This also proves that the click started a recording,
    // without which the Escape below would close the window.
    ASSERT_EQ(model->systemActions()->recordingHotKey(), HotKeyAction::playPause);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Escape cancelled the recording instead of closing the window";
    EXPECT_FALSE(model->systemActions()->recordingHotKey().has_value());

    clickField();
    ASSERT_TRUE(model->systemActions()->recordingHotKey().has_value());
    // Closed in the middle of the second recording, with no Escape before it, so the closing alone
    // has to end it.
    window->close();
    EXPECT_FALSE(model->systemActions()->recordingHotKey().has_value()) << "the closed window left a field recording";
}

TEST_F(Windows, AboutWithoutNotesHasNoNotesSection)
{
    // A new folder with nothing in it: the window finds no notes to show.
    QTemporaryDir none;
    make("AboutWindow.qml", {{QStringLiteral("notesFolder"), none.path()}});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QQuickItem *whatsNew = find(QStringLiteral("whatsNew"));
    ASSERT_TRUE(whatsNew);
    EXPECT_FALSE(whatsNew->isVisible());
    const int shorter = window->height();
    window->setProperty("notesFolder", QStringLiteral(":/Resources"));
    EXPECT_TRUE(whatsNew->isVisible());
    // The section is visible at once, but the window's height follows later, hence the wait. More
    // than 60 extra asks for real content: from 300 it has to pass 360.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() > shorter + 60; }, 2000))
        << "the window is as high as its content: " << shorter << " and " << window->height();
    EXPECT_EQ(window->width(), 560);
    QQuickItem *version = find(QStringLiteral("aboutVersion"));
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->property("text").toString().startsWith(QStringLiteral("Версія ")));
}

TEST_F(Windows, AboutScrollsLongNotesFromTheTopAndShowsShortOnesWhole)
{
    QTemporaryDir folder;
    // The file name carries the current language, the one the window looks for. Truncate matters
    // for the second call: without it the tail of the forty items would stay behind the two new
    // ones.
    const auto write = [&](int items) {
        QFile file(folder.filePath(QStringLiteral("CHANGELOG-") + SiteLinks::currentLanguage() + QStringLiteral(".md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("## 9.9\n");
        for (int i = 0; i < items; ++i)
            file.write(QByteArray("- Зміна номер ") + QByteArray::number(i) + " з поясненням, що саме стало краще.\n");
    };
    write(40);
    make("AboutWindow.qml", {{QStringLiteral("notesFolder"), folder.path()}});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QQuickItem *area = find(QStringLiteral("notesArea"));
    ASSERT_TRUE(area);
    // The area stops growing at 320; forty items are higher than that, so it has to scroll,
    // starting at the top.
    EXPECT_EQ(area->height(), 320);
    EXPECT_TRUE(area->property("interactive").toBool());
    EXPECT_GT(area->property("contentHeight").toDouble(), 320);
    EXPECT_EQ(area->property("contentY").toDouble(), 0);

    write(2);
    // The folder's path has not changed, and setting a property to the value it has signals
    // nothing. Emptying it first makes the window read the rewritten file.
    window->setProperty("notesFolder", QString());
    window->setProperty("notesFolder", folder.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->height() < 320; }, 2000)) << area->height();
    EXPECT_FALSE(area->property("interactive").toBool());
}

} // namespace
