// Screenshots for people to look at: the favourites page with nested folders beside the sidebar's
// library section, a folder page, every tab of the Settings window and the About window.
#include "Support/LibraryTrees.h"
#include "Support/Screenshot.h"
#include "Velumora/Model/ModelFakes.h"

#include "Velumora/App/Shell/AboutContent.h"
#include "Velumora/App/Shell/SettingsTab.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/LibraryFolder.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Updates/ReleaseNotes.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

// The tests below create real windows, so the body of each one starts with
// VELUMORA_SKIP_WITHOUT_X_DISPLAY before it touches a view or an engine.
VELUMORA_USES_X_DISPLAY();

namespace {

// Ten stations for the pictures. The tree in library() refers to eight of them by id; hit-fm and
// kiss-fm stay outside it. An id changed here must be changed there too.
StationCatalog catalog()
{
    const struct {
        const char *id;
        const char *name;
        const char *tag;
        bool featured;
    } entries[] = {
        {"hit-fm", "Хіт FM", "pop", true},          {"radio-roks", "Радіо Рокс", "rock", false},
        {"jazz-24", "Jazz24", "jazz", false},        {"kiss-fm", "Kiss FM", "dance", false},
        {"bbc-world", "BBC World Service", "news", false}, {"deep-house", "Deep House Lounge", "deep house", false},
        {"klasyka", "Класика", "classical", false},   {"retro", "Ретро FM", "retro", false},
        {"somafm", "SomaFM Groove Salad", "ambient", false}, {"nashe", "Наше Радіо", "rock", false},
    };
    QList<Station> stations;
    for (const auto &entry : entries) {
        Station station;
        station.id = QString::fromLatin1(entry.id);
        // The names hold Cyrillic letters, so they are read as UTF-8. Read as Latin-1, as the
        // plain ASCII ids and tags are, every byte would become a character of its own.
        station.name = QString::fromUtf8(entry.name);
        station.tags = {QString::fromLatin1(entry.tag)};
        station.featured = entry.featured;
        stations.append(station);
    }
    return StationCatalog(1, stations);
}

// In the tree text a bare word is a station id and "Name( ... )" is a folder with its contents.
// Here the top level holds two stations, Вечір, Ранок and one more station; Вечір holds two
// stations, the folder Джаз and the empty Порожня.
Library library()
{
    Library library(LibraryTrees::parse(QStringLiteral(
        "radio-roks jazz-24 Вечір( klasyka somafm Джаз( deep-house ) Порожня( ) ) Ранок( bbc-world retro ) nashe")));
    return library;
}

// SetUp builds a new model for each test from catalog() and library(). The members are destroyed
// in reverse order, so the model goes before the settings and the appearance declared above it.
class LibraryScreenshots : public testing::Test {
protected:
    void SetUp() override
    {
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        model = std::make_unique<AppModel>(catalog(), settings.suite(), nullptr, nullptr);
        model->library()->setTree(library());
        // Folder ids are derived from names, so the id asked for here matches the one the parsed
        // tree carries. Collapsing Ранок leaves the other folders open, which lets one picture
        // show both states.
        model->navigation()->setCollapsedFolders({LibraryTrees::folderID(QStringLiteral("Ранок"))});
        model->navigation()->setSelection(SidebarItem(SidebarItem::favorites));
    }
    // The instance points at a member of the fixture, so it is taken back before the fixture is
    // destroyed and the pointer would dangle.
    void TearDown() override { Appearance::setInstance(nullptr); }

    Appearance appearance{nullptr};
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
};

TEST_F(LibraryScreenshots, FavouritesWithNestedFoldersBesideTheSidebarSection)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1180, 900));
    ViewSetup::prepare(view.engine());
    // The root declares model as a required property, so creation fails unless load is given a
    // value for it. The sidebar takes 250 of the 1180 pixels and leaves the page 930, the width
    // AFolderPage also uses.
    const auto loaded = view.load(R"(
        import QtQuick
        import Velumora
        Rectangle {
            id: root
            required property AppModel model
            color: Theme.page
            Rectangle {
                id: sidebar
                width: 250; height: parent.height
                color: Theme.sidebar
                LibrarySidebarSection { objectName: "section"; x: 8; y: 8; width: parent.width - 16; model: root.model }
            }
            FavoritesPage { anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom } model: root.model }
        }
    )", {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("LibraryFavorites"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    EXPECT_TRUE(Screenshot::findItem(view.root(), QStringLiteral("folderRow-Вечір")));
    EXPECT_TRUE(Screenshot::findItem(view.root(), QStringLiteral("folderRow-Джаз")));
    // The fixture's collapse is proved by a missing row: bbc-world lies inside Ранок.
    EXPECT_FALSE(Screenshot::findItem(view.root(), QStringLiteral("stationRow-bbc-world"))) << "Ранок is collapsed";
}

TEST_F(LibraryScreenshots, AFolderPage)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // The page of the folder of that name, shot at that size.
    const auto shoot = [this](const QString &name, QSize size, const QString &shotName) {
        ScreenshotView view(size);
        ViewSetup::prepare(view.engine());
        // The id is pasted into the QML source between quotes. It is plain ASCII, so Latin-1 bytes
        // are enough, while the folder's Cyrillic name never enters the source.
        const QByteArray folder = LibraryFolder::uuidText(LibraryTrees::folderID(name)).toLatin1();
        const auto loaded = view.load(QByteArrayLiteral(R"(
            import QtQuick
            import Velumora
            Rectangle {
                id: root
                required property AppModel model
                color: Theme.page
                FolderPage { anchors.fill: parent; model: root.model; folder: ")") + folder + QByteArrayLiteral(R"(" }
            }
        )"), {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
        // An ASSERT inside the lambda returns from the lambda alone, so a failure with the first
        // folder still lets the second be shot.
        ASSERT_TRUE(loaded) << loaded.error();
        const auto shot = view.take(shotName);
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
    };
    shoot(QStringLiteral("Вечір"), QSize(930, 720), QStringLiteral("LibraryFolderPage"));
    // Порожня has no children in library(), so this shot shows what the page looks like without
    // any stations.
    shoot(QStringLiteral("Порожня"), QSize(930, 480), QStringLiteral("LibraryEmptyFolderPage"));
}

TEST_F(LibraryScreenshots, EverySettingsTab)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // Declared before the component and the window, so that it outlives both: locals are destroyed
    // in reverse order.
    QQmlEngine engine;
    ViewSetup::prepare(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/SettingsWindow.qml")));
    // The caller owns what the component creates, hence the unique_ptr. The cast gives null when
    // creation failed or the root is not a window, and the ASSERT then prints the component's
    // errors.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // One window serves all the tabs, so the loop also covers switching from one tab to the next.
    for (int i = 0; i < SettingsTabs::count(); ++i) {
        const QString key = SettingsTabs::key(i);
        QMetaObject::invokeMethod(window.get(), "showTab", Q_ARG(QString, key));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The call to showTab goes by name and its result is not looked at; the title is what
        // proves that the window really changed to tab i.
        EXPECT_EQ(window->title(), SettingsTabs::title(i));
        // The grab waits for a frame of its own: the window is shown again for it.
        window->hide();
        const auto shot = Screenshot::grab(*window);
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        EXPECT_EQ(shot->width(), 620);
        QString name = key;
        // Makes the file name camel case: a key "abc" would be saved as "SettingsAbc". The key
        // must not be empty, because its first character is written to.
        name[0] = name[0].toUpper();
        const auto saved = Screenshot::save(*shot, QStringLiteral("Settings") + name);
        ASSERT_TRUE(saved) << saved.error();
    }
    window->close();
}

// In each language the program speaks, with the locale it sets for it: the notes follow the
// locale, the headings the interface language.
TEST_F(LibraryScreenshots, TheAboutWindow)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // A default-constructed QLocale is a copy of the current default, kept here to be put back
    // after the loop.
    const QLocale before;
    for (const auto &[language, name, heading] : {std::tuple{"uk", "About", "Що нового у версії"},
                                                  std::tuple{"en", "About-en", "What’s New in Version"}}) {
        SCOPED_TRACE(language);
        // The locale and the translation are both in place before the engine exists, so the
        // window's bindings are evaluated in this language from the start. A new engine and window
        // are made for each language.
        QLocale::setDefault(QLocale(QLatin1String(language)));
        ASSERT_TRUE(Localization::install(QLatin1String(language)));
        QQmlEngine engine;
        ViewSetup::prepare(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/AboutWindow.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // The notes of the language under the headings of the same one.
        const auto notes = ReleaseNotes::bundled(QLatin1String(language), QLatin1String(ReleaseNotes::defaultBundle));
        ASSERT_TRUE(notes);
        // Found by type among the window's descendants, so it does not depend on an object name.
        const auto *about = window->findChild<AboutContent *>();
        ASSERT_TRUE(about);
        EXPECT_EQ(about->notesItems(), notes->items);
        // The source text is itself Ukrainian, and for "en" the translation has to start with the
        // English heading. The %1 is left unfilled, so just the words before the version are
        // compared.
        EXPECT_TRUE(QCoreApplication::translate("Velumora", "Що нового у версії %1").startsWith(QString::fromUtf8(heading)));
        QMetaObject::invokeMethod(window.get(), "showWindow");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The grab waits for a frame of its own: the window is shown again for it.
        window->hide();
        const auto shot = Screenshot::grab(*window);
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        EXPECT_EQ(shot->width(), 560);
        const auto saved = Screenshot::save(*shot, QLatin1String(name));
        ASSERT_TRUE(saved) << saved.error();
        window->close();
    }
    // Translations and the default locale belong to the whole process, so later tests would
    // otherwise run in English, the last language of the loop.
    Localization::install(QStringLiteral("uk"));
    QLocale::setDefault(before);
}

} // namespace
