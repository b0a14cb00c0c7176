// The views' foundation in a window: Theme's colours in either appearance, and every symbol of
// the table through SymbolIcon, on one sheet for people to look at.
#include "AppearanceTest.h"
#include "Platform/Symbol.h"
#include "Support/Screenshot.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"

#include <QGuiApplication>
#include <QQuickItem>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

using Foundation = AppearanceTest;

const QByteArray symbolSheet = QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Velumora

Rectangle {
    id: root
    color: Theme.page
    property var names: []
    Flow {
        x: 12; y: 12; width: parent.width - 24; spacing: 6
        Repeater {
            model: root.names
            delegate: Column {
                id: cell
                required property string modelData
                required property int index
                width: 104; spacing: 2
                SymbolIcon {
                    objectName: "symbol" + cell.index
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: cell.modelData
                    size: 24
                    color: cell.index % 3 === 0 ? Theme.accent : (cell.index % 3 === 1 ? Theme.primary : Theme.red)
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font: Typography.captionFont
                    color: Theme.secondary
                }
            }
        }
    }
}
)");

TEST_F(Foundation, EverySymbolThroughSymbolIcon)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 560));
    ViewSetup::prepare(view.engine());
    const QStringList names = Symbol::names();
    const auto loaded = view.load(symbolSheet, {{QStringLiteral("names"), names}});
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("SymbolSheet"));
    ASSERT_TRUE(shot) << shot.error();
    const QColor page = QGuiApplication::palette().color(QPalette::Window);
    const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QQuickItem *icon = Screenshot::findItem(view.root(), QStringLiteral("symbol%1").arg(i));
        ASSERT_TRUE(icon) << names[i].toStdString();
        EXPECT_EQ(icon->property("status").toInt(), 1) << names[i].toStdString() << " loads (Image.Ready)";
        const QRect box(icon->mapToScene(QPointF(0, 0)).toPoint(), QSize(24, 24));
        // Drawn, and in its colour: the accent icons have pixels of the accent.
        EXPECT_GT(Screenshot::countNear(*shot, box, page, 8), 0) << names[i].toStdString() << " has background";
        EXPECT_LT(Screenshot::countNear(*shot, box, page, 8), 24 * 24 - 15) << names[i].toStdString() << " is drawn";
        if (i % 3 == 0) {
            EXPECT_GT(Screenshot::countNear(*shot, box, accent, 40), 10) << names[i].toStdString();
        }
    }
}

TEST_F(Foundation, ThemeFollowsTheAppearance)
{
    for (bool dark : {false, true}) {
        QGuiApplication::setPalette(Appearance::palette(dark, palette));
        ScreenshotView view(QSize(10, 10));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(QByteArrayLiteral(R"(
            import QtQuick
            import Velumora
            Item {
                readonly property bool dark: Theme.dark
                readonly property color page: Theme.page
                readonly property color card: Theme.card
                readonly property color sidebar: Theme.sidebar
                readonly property color accent: Theme.accent
                readonly property color primary: Theme.primary
                readonly property color quinary: Theme.quinary
                readonly property int headline: Typography.headline
                readonly property int fastest: Theme.duration(600)
            }
        )"));
        ASSERT_TRUE(loaded) << loaded.error();
        QObject *theme = view.root();
        const QPalette current = QGuiApplication::palette();
        EXPECT_EQ(theme->property("dark").toBool(), dark);
        EXPECT_EQ(theme->property("page").value<QColor>(), current.color(QPalette::Window));
        EXPECT_EQ(theme->property("accent").value<QColor>(), current.color(QPalette::Highlight));
        const QColor page = theme->property("page").value<QColor>();
        const QColor card = theme->property("card").value<QColor>();
        const QColor sidebar = theme->property("sidebar").value<QColor>();
        EXPECT_NE(card, page);
        EXPECT_NE(sidebar, page);
        if (dark) {
            EXPECT_GT(card.lightness(), page.lightness()) << "cards rise above a dark page";
        }
        const QColor primary = theme->property("primary").value<QColor>();
        EXPECT_EQ(primary.rgb(), current.color(QPalette::WindowText).rgb());
        EXPECT_NEAR(primary.alphaF(), 0.85, 0.01);
        EXPECT_NEAR(theme->property("quinary").value<QColor>().alphaF(), 0.05, 0.01);
        EXPECT_EQ(theme->property("headline").toInt(), 13);
        EXPECT_EQ(theme->property("fastest").toInt(), 600);
    }
    appearance->setOwnReduceMotion(true);
    ScreenshotView view(QSize(10, 10));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(QByteArrayLiteral("import QtQuick\nimport Velumora\nItem { readonly property int d: Theme.duration(600) }\n")));
    EXPECT_EQ(view.root()->property("d").toInt(), 0) << "no animation with reduced motion";
}

} // namespace
