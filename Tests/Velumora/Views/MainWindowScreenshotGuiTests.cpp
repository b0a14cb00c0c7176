// The main window at its default size on a real X server, light and dark, with a small library
// of stations with Cyrillic names and a folder, one of them playing.
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/Screenshot.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

class MainWindowScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        appearance = std::make_unique<Appearance>(nullptr);
        Appearance::setInstance(appearance.get());
        palette = QGuiApplication::palette();
    }
    void TearDown() override
    {
        QGuiApplication::setPalette(palette);
        Appearance::setInstance(nullptr);
    }

    // The main window over the harness's model, at its default size.
    static void load(ScreenshotView &view, MainWindowFixture::Harness &h)
    {
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")),
                                      {{QStringLiteral("model"), QVariant::fromValue(h.model.get())}});
        ASSERT_TRUE(loaded) << loaded.error();
        view.window().resize(1180, 780);
        // The lists lay their rows out for the size when the window draws: one frame first.
        const auto drawn = Screenshot::grab(view.window(), 5000);
        ASSERT_TRUE(drawn) << drawn.error();
    }

    std::unique_ptr<Appearance> appearance;
    QPalette palette;
};

TEST_P(MainWindowScreenshot, Library)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    const bool dark = GetParam();
    QGuiApplication::setPalette(Appearance::palette(dark, palette));

    MainWindowFixture::Harness h;
    h.model->player()->setCurrentStation(h.model->catalog().station(QStringLiteral("ua.kultura")));
    h.model->player()->setState(PlaybackState::playing);
    h.model->navigation()->setSelection(SidebarItem::favorites);

    ScreenshotView view(QSize(1180, 780));
    ASSERT_NO_FATAL_FAILURE(load(view, h));
    QQuickWindow &window = view.window();
    const auto shot = view.take(dark ? QStringLiteral("MainWindow-Dark") : QStringLiteral("MainWindow-Light"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    EXPECT_EQ(shot->size(), QSize(1180, 780));

    const QColor page = dark ? QColor(0x26, 0x27, 0x2b) : QColor(0xf7, 0xf7, 0xf9);
    const int menuBar = int(window.height() - window.contentItem()->height());
    // The page colour, under the station's soft tint, in the pane right of the favourites' cards
    // and below them, where nothing is drawn.
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(820, menuBar + 450, 300, 150)), page), 45) << "page colour in the pane";
    // The routed screen (the favourites page) drew its title at the pane's top left.
    EXPECT_FALSE(Screenshot::isBlank(shot->copy(QRect(262, menuBar + 50, 200, 40))));
    // The sidebar card differs from the page: a lighter card in light, a faint one in dark.
    const QColor card = Screenshot::meanColor(*shot, QRect(20, menuBar + 600, 180, 60));
    EXPECT_GT(Screenshot::distance(card, page), dark ? 2.0 : 3.0) << "the card stands out";
    // Some station rows drew text (not a uniform card).
    EXPECT_FALSE(Screenshot::isBlank(shot->copy(QRect(8, menuBar + 340, 220, 140))));
}

// The station menu open on a sidebar row with its folder submenu, and the playback menu with its
// equalizer submenu.
TEST_P(MainWindowScreenshot, OpenMenus)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    const bool dark = GetParam();
    QGuiApplication::setPalette(Appearance::palette(dark, palette));

    MainWindowFixture::Harness h;
    h.model->navigation()->setSelection(SidebarItem::favorites);
    h.model->sound()->setEqualizerChoice(QStringLiteral("rock"));
    ScreenshotView view(QSize(1180, 780));
    ASSERT_NO_FATAL_FAILURE(load(view, h));
    QQuickWindow &window = view.window();
    const QString kind = dark ? QStringLiteral("Dark") : QStringLiteral("Light");

    QQuickItem *row = Screenshot::findItem(&window, QStringLiteral("stationRow-ua.promin"));
    ASSERT_TRUE(row);
    QTest::mouseClick(&window, Qt::RightButton, {}, row->mapToScene(QPointF(60, row->height() / 2)).toPoint());
    QQuickItem *favourite = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (favourite = Screenshot::findItem(&window, QStringLiteral("favoriteItem"))) && favourite->isVisible(); }));
    QObject *stationMenu = favourite->property("menu").value<QObject *>();
    ASSERT_TRUE(stationMenu);
    QObject *folders = stationMenu->property("folderMenu").value<QObject *>();
    ASSERT_TRUE(folders);
    // The folder submenu opens beside the menu, as a hover over its item opens it.
    if (QQuickItem *entry = Screenshot::itemOpening(stationMenu, folders))
        QTest::mouseClick(&window, Qt::LeftButton, {}, entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders->property("opened").toBool(); }));
    const auto menuShot = view.take(QStringLiteral("StationMenu-") + kind);
    ASSERT_TRUE(menuShot) << menuShot.error();
    // The menu's face is of the appearance's kind.
    const QRectF face = favourite->mapRectToScene(QRectF(0, 0, favourite->width(), favourite->height()));
    const QColor faceColor = Screenshot::meanColor(*menuShot, QRect(int(face.right()) - 30, int(face.top()) + 2, 20, int(face.height()) - 4));
    EXPECT_EQ(faceColor.lightnessF() < 0.5, dark) << faceColor.name().toStdString();
    QMetaObject::invokeMethod(stationMenu, "dismiss");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stationMenu->property("visible").toBool(); }));

    QObject *playback = window.findChild<QObject *>(QStringLiteral("playbackMenu"));
    ASSERT_TRUE(playback);
    QMetaObject::invokeMethod(playback, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return playback->property("opened").toBool(); }));
    QObject *equalizer = window.findChild<QObject *>(QStringLiteral("equalizerMenu"));
    ASSERT_TRUE(equalizer);
    // Its items are made as it opens: the click lands where the entry is once laid out.
    if (QQuickItem *entry = Screenshot::itemOpening(playback, equalizer))
        QTest::mouseClick(&window, Qt::LeftButton, {}, Screenshot::centreInWindow(entry));
    ASSERT_TRUE(QTest::qWaitFor([&] { return equalizer->property("opened").toBool(); }));
    const auto playbackShot = view.take(QStringLiteral("PlaybackMenu-") + kind);
    ASSERT_TRUE(playbackShot) << playbackShot.error();
    EXPECT_FALSE(Screenshot::isBlank(*playbackShot));
    QMetaObject::invokeMethod(playback, "dismiss");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playback->property("visible").toBool(); }));

    // A menu a control opens: the player bar's sleep timer choices.
    QQuickItem *sleepButton = Screenshot::findItem(&window, QStringLiteral("sleepTimerButton"));
    ASSERT_TRUE(sleepButton);
    QTest::mouseClick(&window, Qt::LeftButton, {}, sleepButton->mapToScene(QPointF(sleepButton->width() / 2, sleepButton->height() / 2)).toPoint());
    QObject *sleepMenu = sleepButton->findChild<QObject *>(QStringLiteral("sleepTimerMenu"));
    ASSERT_TRUE(sleepMenu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleepMenu->property("opened").toBool(); }));
    const auto sleepShot = view.take(QStringLiteral("SleepTimerMenu-") + kind);
    ASSERT_TRUE(sleepShot) << sleepShot.error();
    QQuickItem *choice = nullptr;
    QMetaObject::invokeMethod(sleepMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, choice), Q_ARG(int, 1));
    ASSERT_TRUE(choice);
    const QRectF choiceRect = choice->mapRectToScene(QRectF(0, 0, choice->width(), choice->height()));
    const QColor rowColor = Screenshot::meanColor(*sleepShot, QRect(int(choiceRect.right()) - 30, int(choiceRect.top()) + 2, 20, int(choiceRect.height()) - 4));
    EXPECT_EQ(rowColor.lightnessF() < 0.5, dark) << rowColor.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, MainWindowScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return std::string(info.param ? "Dark" : "Light"); });

} // namespace
