// The level views and the ambient background in windows on a real X server.
#include "AppearanceTest.h"
#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Velumora/Views/AmbientLayer.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// Draws inline QML scenes in real windows and checks the pictures by the colour of chosen points,
// along with live properties of items found by objectName. Each test prepares the engine, loads a
// scene and takes a shot before it measures anything. Colours are compared as distances with a
// tolerance, against a page colour sampled from the shot or read from the palette. The level views
// draw one fixed frame of levels, while the ambient background follows the station property of its
// window's root.
VELUMORA_USES_X_DISPLAY();

namespace {

using NowPlayingViews = AppearanceTest;

// The frame has 22 levels, and the test's probe points depend on it and on the 92 × 24 size of the
// first spectrum: index 3 holds the loudest level, 0.95. The third spectrum gets an empty list, so
// that case is drawn as well.
const QByteArray levelSheet = QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Velumora

Rectangle {
    id: root
    color: Theme.page
    readonly property var frame: [0.05, 0.5, 0.8, 0.95, 0.7, 0.6, 0.75, 0.5, 0.4, 0.55, 0.45, 0.3,
                                  0.35, 0.25, 0.2, 0.3, 0.15, 0.1, 0.12, 0.06, 0.03, 0.0]
    Column {
        x: 20; y: 16; spacing: 14
        Label { text: "Спектр, 92 × 24 і 130 × 24"; textFormat: Text.PlainText; color: Theme.secondary; font: Typography.captionFont }
        Row {
            spacing: 24
            SpectrumView { objectName: "spectrum"; width: 92; height: 24; levels: root.frame; tint: Qt.hsva(0.58, 0.7, 0.85, 1) }
            SpectrumView { width: 130; height: 24; levels: root.frame; tint: Qt.hsva(0.05, 0.7, 0.85, 1) }
            SpectrumView { width: 130; height: 24; levels: []; tint: "red" }
            SpectrumView { width: 40; height: 24; levels: root.frame; tint: Theme.accent }
        }
        Label { text: "Смужки: рухомі, нерухомі; висота 10, 12, 24"; textFormat: Text.PlainText; color: Theme.secondary; font: Typography.captionFont }
        Row {
            spacing: 24
            Repeater {
                model: [10, 12, 24]
                delegate: Row {
                    id: pair
                    required property int modelData
                    spacing: 10
                    NowPlayingBars { height: pair.modelData; width: 0.98 * height; active: true; live: true; fallbackLevels: root.frame; color: Theme.accent }
                    NowPlayingBars { objectName: "still" + pair.modelData; height: pair.modelData; width: 0.98 * height; active: false; color: Theme.accent }
                }
            }
        }
    }
}
)");

TEST_F(NowPlayingViews, LevelViewsScreenshot)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(560, 150));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(levelSheet);
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("LevelViews"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    // The lowest band of the first spectrum is silent: a 4-point square at the bottom.
    const QQuickItem *spectrum = Screenshot::findItem(view.root(), QStringLiteral("spectrum"));
    ASSERT_TRUE(spectrum);
    const QPoint origin = spectrum->mapToScene(QPointF(0, 0)).toPoint();
    // The same hue, saturation and value as the first spectrum's tint in the sheet; the two must
    // change together.
    const QColor tint = QColor::fromHsvF(0.58f, 0.7f, 0.85f);
    // The reference strip lies 8 to 5 points above the spectrum, inside the column's 14-point
    // spacing, so neither the label nor a bar gets into it.
    const QColor page = Screenshot::meanColor(*shot, QRect(origin + QPoint(0, -8), QSize(92, 4)));
    // A level of 0.05 alone would give 0.05 × 24 = 1.2 points, so the square shows the least
    // height of a bar. Rows 21 and 22 fall inside its 4 points, rows 20 to 23; rows 2 and 3 below
    // the top must still be page.
    EXPECT_GT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(origin + QPoint(1, 21), QSize(2, 2))), page), 40);
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(origin + QPoint(1, 2), QSize(2, 2))), page), 3);
    // The loudest band (index 3, 0.95) reaches almost to the top, in the tint.
    EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(origin + QPoint(13, 3), QSize(2, 2))), tint), 25);
    // Still bars at 24 points: the middle one is 0.9 × 24 tall, the right one 0.4 × 24.
    const QQuickItem *still = Screenshot::findItem(view.root(), QStringLiteral("still24"));
    ASSERT_TRUE(still);
    const QPoint bars = still->mapToScene(QPointF(0, 0)).toPoint();
    // The middle bar is 21.6 points tall, so its top is at 2.4 and row 4 is inside it. The right
    // one is 9.6 tall with its top at 14.4: row 10 is page, row 20 is bar.
    EXPECT_GT(Screenshot::distance(shot->pixelColor(bars + QPoint(10, 4)), page), 40);
    EXPECT_LT(Screenshot::distance(shot->pixelColor(bars + QPoint(19, 10)), page), 3);
    EXPECT_GT(Screenshot::distance(shot->pixelColor(bars + QPoint(19, 20)), page), 40);
}

// Later siblings lie on top in QML, so the ambient background covers the MouseArea. A click is
// counted only if the background lets it through.
const QByteArray ambientWindow = QByteArrayLiteral(R"(
import QtQuick
import Velumora

Rectangle {
    id: root
    color: Theme.page
    property string station
    property int clicks: 0
    MouseArea { anchors.fill: parent; onClicked: root.clicks++ }
    AmbientBackground { objectName: "ambient"; anchors.fill: parent; stationId: root.station }
}
)");

TEST_F(NowPlayingViews, AmbientBackgroundInBothAppearances)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // With reduced motion the colours change at once, so the shot can't catch them halfway.
    appearance->setOwnReduceMotion(true);
    for (bool dark : {false, true}) {
        // The palette is set before the view is made, and the page colour is read back from it
        // below, so the picture and the expectation share one source.
        QGuiApplication::setPalette(Appearance::palette(dark, palette));
        ScreenshotView view(QSize(1000, 700));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(ambientWindow, {{QStringLiteral("station"), QStringLiteral("hit-fm")}});
        ASSERT_TRUE(loaded) << loaded.error();
        const auto shot = view.take(dark ? QStringLiteral("AmbientBackgroundDark") : QStringLiteral("AmbientBackground"));
        ASSERT_TRUE(shot) << shot.error();
        const QColor page = QGuiApplication::palette().color(QPalette::Window);
        const auto pools = AmbientLayer::pools(StationPalette(QStringLiteral("hit-fm")), dark);
        // Near the first pool's centre: the page mixed with its colour at the strength.
        const QColor near = Screenshot::meanColor(*shot, QRect(140, 0, 20, 6));
        const double k = AmbientLayer::strength(dark);
        // Each channel is page × (1 − k) + pool × k. Were k 0.25, a page of 1.0 and a pool of 0.6
        // would give 0.9.
        const QColor expected = QColor::fromRgbF(float(page.redF() * (1 - k) + pools[0].colour.redF() * k),
                                                 float(page.greenF() * (1 - k) + pools[0].colour.greenF() * k),
                                                 float(page.blueF() * (1 - k) + pools[0].colour.blueF() * k));
        EXPECT_LT(Screenshot::distance(near, expected), 12) << (dark ? "dark" : "light");
        // Beyond both reaches (600 and 500 points of a 1000-point width): the page untouched.
        EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(0, 680, 20, 20)), page), 2);
        // This square starts about 250 points right of and 650 below the spot sampled for the
        // first pool, nearly 700 away and so past its reach. The tinted square checked next, at x
        // = 860, is some 700 points from that spot too, so its colour must come from another pool.
        EXPECT_LT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(400, 650, 40, 40)), page), 2);
        // Between: tinted.
        EXPECT_GT(Screenshot::distance(Screenshot::meanColor(*shot, QRect(860, 20, 20, 20)), page), 6);
    }
}

TEST_F(NowPlayingViews, AmbientBackgroundIsEmptyWithoutAStationAndTakesNoClicks)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(400, 300));
    ViewSetup::prepare(view.engine());
    // No station is passed, so the root's string property keeps its default, the empty string.
    const auto loaded = view.load(ambientWindow);
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("AmbientBackgroundNone"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(Screenshot::isBlank(*shot)) << "only the window's own background shows";
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_TRUE(PeerTools::waitFor([&] { return view.root()->property("clicks").toInt() == 1; }, 2000))
        << "the click reaches what lies beneath";
}

// Each pass makes a new view, so the second starts again from the station "first" and not from
// where the first pass left its colours.
TEST_F(NowPlayingViews, AmbientColoursEaseToTheNextStationUnlessMotionIsReduced)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    for (bool reduce : {false, true}) {
        appearance->setOwnReduceMotion(reduce);
        ScreenshotView view(QSize(300, 200));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(ambientWindow, {{QStringLiteral("station"), QStringLiteral("first")}});
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_TRUE(view.take(QStringLiteral("AmbientBackgroundTransition")));
        auto *layer = qobject_cast<AmbientLayer *>(Screenshot::findItem(view.root(), QStringLiteral("ambientPool0")));
        QQuickItem *tint = Screenshot::findItem(view.root(), QStringLiteral("ambientTint"));
        ASSERT_TRUE(layer && tint);
        // The target is asked of the layer before the station changes, so the checks compare with
        // a fixed colour and not with one on its way.
        const QColor target = layer->colorFor(QStringLiteral("second"));
        // Bindings update within this call and no events are processed before the next check, so
        // an animated colour has had no time to arrive. The check needs "first" and "second" to
        // have different colours.
        view.root()->setProperty("station", QStringLiteral("second"));
        if (reduce) {
            EXPECT_EQ(layer->color(), target) << "at once";
        } else {
            EXPECT_NE(layer->color(), target) << "not at once";
            EXPECT_TRUE(PeerTools::waitFor([&] { return layer->color() == target; }, 3000));
        }
        // Losing the station fades the tint out (at once with less motion); the colours stay.
        view.root()->setProperty("station", QString());
        if (reduce)
            EXPECT_EQ(tint->opacity(), 0);
        else
            EXPECT_GT(tint->opacity(), 0.5) << "fading, not gone";
        // The fade must end with the tint invisible, not merely transparent.
        EXPECT_TRUE(PeerTools::waitFor([&] { return !tint->isVisible(); }, 3000));
        // The station is empty by now, yet the layer still holds the colour of "second": the tint
        // fades out in its last colour without passing through another.
        EXPECT_EQ(layer->color(), target);
    }
}

} // namespace
