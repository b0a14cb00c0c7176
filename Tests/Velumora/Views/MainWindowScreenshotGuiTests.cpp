// The main window at its default size on a real X server, light and dark, with a small library
// of stations with Cyrillic names and a folder, one of them playing.
#include "Velumora/Model/MainWindowFixture.h"

#include "Velumora/Model/Appearance.h"
#include "Velumora/Model/ViewSetup.h"
#include "Support/Screenshot.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>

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

    std::unique_ptr<Appearance> appearance;
    QPalette palette;
};

TEST_P(MainWindowScreenshot, Library)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    const bool dark = GetParam();
    QGuiApplication::setPalette(Appearance::palette(dark, palette));

    MainWindowFixture::Harness h;
    h.model->setCurrentStation(h.model->catalog().station(QStringLiteral("ua.kultura")));
    h.model->setState(PlaybackState::playing);
    h.model->setSelection(SidebarItem::favorites);

    ScreenshotView view(QSize(1180, 780));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")),
                                  {{QStringLiteral("model"), QVariant::fromValue(h.model.get())}});
    ASSERT_TRUE(loaded) << loaded.error();
    QQuickWindow &window = view.window();
    window.resize(1180, 780);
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

INSTANTIATE_TEST_SUITE_P(Appearances, MainWindowScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return std::string(info.param ? "Dark" : "Light"); });

} // namespace
