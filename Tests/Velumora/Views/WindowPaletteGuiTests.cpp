// Every window of the program draws its controls in the application's palette, light or dark: a
// button's face is light in the light appearance and dark in the dark one, and follows when the
// appearance changes while the window is open.
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/Screenshot.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"
#include "Velumora/Views/WindowPalette.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>

#include <gtest/gtest.h>

VELUMORA_USES_X_DISPLAY();

namespace {

// The first visible control of that class under the item, depth first.
QQuickItem *firstControl(QQuickItem *item, const char *className)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits(className) && item->width() > 12 && item->height() > 12 && !item->property("flat").toBool())
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = firstControl(child, className))
            return found;
    return nullptr;
}

// The mean colour of the band just inside a button's top edge: its face, above the label.
QColor faceOf(const QImage &shot, const QQuickItem *button)
{
    const QPointF topLeft = button->mapToScene(QPointF(0, 0));
    const QRect band(int(topLeft.x()) + 4, int(topLeft.y()) + 3, int(button->width()) - 8, 3);
    return Screenshot::meanColor(shot, band);
}

struct Case {
    const char *file;
    const char *name;
    // The kind of control whose face is probed; none for a window without Controls of its own.
    const char *control;
};

class WindowPaletteTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        given = QGuiApplication::palette();
        h.model->navigation()->setSelection(SidebarItem::favorites);
        h.model->eventLog()->addLog(QStringLiteral("Playing Радіо Промінь"));
    }
    void TearDown() override
    {
        QGuiApplication::setPalette(given);
        Appearance::setInstance(nullptr);
    }

    Appearance appearance{nullptr};
    QPalette given;
    MainWindowFixture::Harness h;
};

TEST_P(WindowPaletteTest, ButtonFacesFollowTheAppearance)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    const Case c = GetParam();
    QGuiApplication::setPalette(Appearance::palette(false, given));
    ScreenshotView view(QSize(1180, 780));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/") + QLatin1String(c.file)),
                                  {{QStringLiteral("model"), QVariant::fromValue(h.model.get())}});
    ASSERT_TRUE(loaded) << loaded.error();
    QQuickWindow &window = view.window();
    window.show();

    for (bool dark : {false, true, false}) {
        // Changed while the window is open: the buttons follow without reopening it.
        QGuiApplication::setPalette(Appearance::palette(dark, given));
        const QString name = QStringLiteral("WindowPalette-%1-%2").arg(QLatin1String(c.name), dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        const auto shot = view.take(name);
        ASSERT_TRUE(shot) << shot.error();
        // The window's palette is the application's, whatever it shows.
        const QObject *windowPalette = window.property("palette").value<QObject *>();
        ASSERT_TRUE(windowPalette);
        EXPECT_EQ(windowPalette->property("button").value<QColor>(), QGuiApplication::palette().color(QPalette::Button)) << c.name;
        if (!c.control)
            continue;
        QQuickItem *control = firstControl(window.contentItem(), c.control);
        ASSERT_TRUE(control) << c.name << " shows a " << c.control;
        // A slider's face is its handle.
        QQuickItem *faced = control->inherits("QQuickSlider") ? control->property("handle").value<QQuickItem *>() : control;
        ASSERT_TRUE(faced);
        const QColor face = faceOf(*shot, faced);
        const QColor label = control->property("palette").value<QObject *>()->property("buttonText").value<QColor>();
        if (dark) {
            EXPECT_LT(face.lightnessF(), 0.45) << c.name << " dark: face " << face.name().toStdString();
            EXPECT_GT(label.lightnessF(), 0.6) << c.name << " dark: light label";
        } else {
            EXPECT_GT(face.lightnessF(), 0.75) << c.name << " light: face " << face.name().toStdString();
            EXPECT_LT(label.lightnessF(), 0.3) << c.name << " light: dark label";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowPaletteTest,
                         testing::Values(Case{"MainWindow.qml", "MainWindow", "QQuickButton"},
                                         Case{"EventLogWindow.qml", "EventLogWindow", "QQuickButton"},
                                         Case{"SettingsWindow.qml", "SettingsWindow", "QQuickTabButton"},
                                         Case{"AboutWindow.qml", "AboutWindow", nullptr},
                                         Case{"TrayPanel.qml", "TrayPanel", "QQuickSlider"}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The palette object of a window takes every role of every colour group.
TEST(WindowPalette, CarriesEveryRoleOfEveryGroup)
{
    ScreenshotView view(QSize(40, 40));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport Velumora\n"
                                            "Window { id: w; width: 40; height: 40; WindowPalette { window: w } }\n")));
    const QPalette dark = Appearance::palette(true, QPalette());
    QObject *palette = view.window().property("palette").value<QObject *>();
    ASSERT_TRUE(WindowPalette::apply(dark, palette));
    QObject *disabled = palette->property("disabled").value<QObject *>();
    EXPECT_EQ(disabled->property("buttonText").value<QColor>(), dark.color(QPalette::Disabled, QPalette::ButtonText));
    QObject *active = palette->property("active").value<QObject *>();
    EXPECT_EQ(active->property("placeholderText").value<QColor>(), dark.color(QPalette::Active, QPalette::PlaceholderText));
    EXPECT_EQ(active->property("midlight").value<QColor>(), dark.color(QPalette::Active, QPalette::Midlight));
    EXPECT_FALSE(WindowPalette::apply(dark, nullptr));
}

} // namespace
