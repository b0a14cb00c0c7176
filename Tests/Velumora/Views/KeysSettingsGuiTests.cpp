// The Keys tab on a real X server over the real model: each field records the combination
// pressed and shows it, a lone letter beeps, Backspace and the clear button take the combination
// away, Escape cancels, one field records at a time, and leaving the tab ends a recording. With
// the desktop's own hot-key centre: while a field records, another action's combination pressed
// on the keyboard (XTest) reaches the field and starts nothing; afterwards the keys work again.
// Screenshots in light and dark.
#include "NowPlayingHarness.h"
#include "SettingsTabWindow.h"

#include "Support/ShownPage.h"

#include "Support/PeerTools.h"
#include "Velumora/System/DesktopHotKeyCenter.h"
#include "Velumora/System/HotKeyPress.h"
#include "Velumora/Views/ViewSetup.h"

#include <QProcess>
#include <QQuickItem>
#include <QTest>

VELUMORA_USES_X_DISPLAY();

namespace {

constexpr quint32 ctrl = HotKeyPress::control;
constexpr quint32 f5 = 96;
constexpr quint32 f6 = 97;

const QByteArray tabWindow = settingsTabWindow(R"(
    KeysSettingsTab {
        id: tab
        objectName: "tab"
        x: 20
        y: 20
        width: 580
        model: root.model
    }
    Button {
        objectName: "elsewhere"
        x: 20
        y: tab.y + tab.height + 10
        text: "Elsewhere"
        onClicked: tab.visible = false
    }
)");

class KeysSettingsTest : public NowPlayingHarness {
protected:
    void SetUp() override
    {
        NowPlayingHarness::SetUp();
        makeModel(center);
    }
    void makeModel(std::shared_ptr<HotKeyCenter> hotKeys)
    {
        AppModelServices services;
        services.now = [this] { return clock; };
        services.hotKeyCenter = std::move(hotKeys);
        model = std::make_unique<AppModel>(harnessCatalog(), settings.suite(), engine, nullptr, std::move(services));
        model->systemActions()->setBeep([this] { ++beeps; });
    }
    Expected<void, PeerError> show(ScreenshotView &view)
    {
        ViewSetup::prepare(view.engine());
        return showPage(view, tabWindow, modelProperty());
    }
    QQuickItem *item(ScreenshotView &view, const QString &name) { return Screenshot::findItem(&view.window(), name); }
    static int row(HotKeyAction action) { return int(HotKeyActions::all().indexOf(action)); }
    QString fieldText(ScreenshotView &view, HotKeyAction action)
    {
        const QStringList texts = Screenshot::shownTexts(item(view, QStringLiteral("hotKeyField-%1").arg(row(action))));
        return texts.isEmpty() ? QStringLiteral("<none>") : texts.first();
    }
    void click(ScreenshotView &view, const QString &name)
    {
        QQuickItem *target = item(view, name);
        ASSERT_TRUE(target) << name.toStdString();
        clickCentre(view, target);
    }
    void clickField(ScreenshotView &view, HotKeyAction action) { click(view, QStringLiteral("hotKeyField-%1").arg(row(action))); }
    SystemActions::HotKeys keys() { return model->systemActions()->hotKeys(); }

    std::shared_ptr<FakeHotKeyCenter> center = std::make_shared<FakeHotKeyCenter>();
    int beeps = 0;
};

TEST_F(KeysSettingsTest, AFieldRecordsThePressedCombination)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_TRUE(snap(view, QStringLiteral("KeysSettingsBeforeClicks")));
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Не задано"));
    QQuickItem *clear = item(view, QStringLiteral("hotKeyClear-0"));
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_DOUBLE_EQ(clear->opacity(), 0.0) << "invisible without a combination";

    clickField(view, HotKeyAction::playPause);
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Натисніть клавіші…"));
    EXPECT_TRUE(center->paused);
    QTest::keyClick(&view.window(), Qt::Key_A);
    EXPECT_EQ(beeps, 1) << "a lone letter is refused with a beep";
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Натисніть клавіші…")) << "and recording goes on";
    QTest::keyClick(&view.window(), Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(keys().value(HotKeyAction::playPause), (HotKey{f5, ctrl | HotKeyPress::option}));
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Ctrl+Alt+F5"));
    EXPECT_FALSE(center->paused);
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_DOUBLE_EQ(clear->opacity(), 1.0);

    // F5 alone is a combination too.
    clickField(view, HotKeyAction::nextStation);
    QTest::keyClick(&view.window(), Qt::Key_F5);
    EXPECT_EQ(keys().value(HotKeyAction::nextStation), (HotKey{f5, 0}));
    EXPECT_EQ(fieldText(view, HotKeyAction::nextStation), QStringLiteral("F5"));

    // Giving another action the same combination moves it.
    clickField(view, HotKeyAction::record);
    QTest::keyClick(&view.window(), Qt::Key_F5);
    EXPECT_EQ(fieldText(view, HotKeyAction::nextStation), QStringLiteral("Не задано"));
    EXPECT_EQ(fieldText(view, HotKeyAction::record), QStringLiteral("F5"));
    EXPECT_EQ(beeps, 1);
}

TEST_F(KeysSettingsTest, BackspaceEscapeTheClearButtonAndASecondClickEachEndARecording)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{f5, ctrl}}, {HotKeyAction::record, HotKey{f6, ctrl}}});
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_TRUE(snap(view, QStringLiteral("KeysSettingsWithKeys")));

    // Escape, with Ctrl held too, cancels and keeps the combination.
    clickField(view, HotKeyAction::playPause);
    QTest::keyClick(&view.window(), Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(center->paused);
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Ctrl+F5"));

    // A second click on the recording field cancels.
    clickField(view, HotKeyAction::playPause);
    clickField(view, HotKeyAction::playPause);
    EXPECT_FALSE(center->paused);
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Ctrl+F5"));

    // Shift+Backspace beeps; Backspace alone clears.
    clickField(view, HotKeyAction::playPause);
    QTest::keyClick(&view.window(), Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 1);
    QTest::keyClick(&view.window(), Qt::Key_Backspace);
    EXPECT_FALSE(keys().contains(HotKeyAction::playPause));
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Не задано"));

    // The clear button of another row ends the recording and takes that row's combination.
    clickField(view, HotKeyAction::playPause);
    click(view, QStringLiteral("hotKeyClear-%1").arg(row(HotKeyAction::record)));
    EXPECT_FALSE(center->paused);
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Не задано"));
}

TEST_F(KeysSettingsTest, OneFieldRecordsAtATimeAndLeavingTheTabEndsIt)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_TRUE(snap(view, QStringLiteral("KeysSettingsOneAtATime")));

    clickField(view, HotKeyAction::playPause);
    clickField(view, HotKeyAction::showWindow);
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Не задано")) << "the first stopped";
    EXPECT_EQ(fieldText(view, HotKeyAction::showWindow), QStringLiteral("Натисніть клавіші…"));
    EXPECT_EQ(center->pauseChanges, 1) << "the keys stayed let go";
    QTest::keyClick(&view.window(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(keys(), (SystemActions::HotKeys{{HotKeyAction::showWindow, HotKey{f6, ctrl}}})) << "only the second took the press";

    clickField(view, HotKeyAction::saveSong);
    ASSERT_TRUE(center->paused);
    click(view, QStringLiteral("elsewhere"));
    EXPECT_FALSE(model->systemActions()->recordingHotKey().has_value()) << "the hidden tab stopped recording";
    EXPECT_FALSE(center->paused);
}

TEST_F(KeysSettingsTest, ARefusedCombinationSaysSoInOrange)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    center->refused = {HotKey{f6, ctrl}};
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    QQuickItem *line = item(view, QStringLiteral("hotKeyTaken-record"));
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible());
    clickField(view, HotKeyAction::record);
    QTest::keyClick(&view.window(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(keys().value(HotKeyAction::record), (HotKey{f6, ctrl})) << "stored all the same";
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("Цю комбінацію вже зайняла інша програма"));
}

TEST_F(KeysSettingsTest, Screenshots)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    center->refused = {HotKey{f6, ctrl}};
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{49, ctrl | HotKeyPress::option}},
                                        {HotKeyAction::nextStation, HotKey{124, ctrl | HotKeyPress::command}},
                                        {HotKeyAction::record, HotKey{f6, ctrl}}});
    for (bool dark : {false, true}) {
        setDark(dark);
        ScreenshotView view(QSize(620, 520));
        const auto shown = show(view);
        ASSERT_TRUE(shown) << shown.error();
        clickField(view, HotKeyAction::recognize);
        const auto shot = snap(view, dark ? QStringLiteral("KeysSettingsTabDark") : QStringLiteral("KeysSettingsTab"));
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        // The recording field is outlined in the accent colour.
        QQuickItem *field = item(view, QStringLiteral("hotKeyField-%1").arg(row(HotKeyAction::recognize)));
        const QPoint edge = field->mapToScene(QPointF(field->width() / 2, 0.5)).toPoint();
        EXPECT_LT(Screenshot::distance(shot->pixelColor(edge), QGuiApplication::palette().color(QPalette::Highlight)), 60);
        model->systemActions()->stopRecordingHotKey();
    }
}

// Presses keys as a keyboard would (XTest).
void press(const QString &keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

TEST_F(KeysSettingsTest, WhileAFieldRecordsTheGlobalKeysAreTheFieldsAndAfterwardsTheyWorkAgain)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("xdotool")});
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("WAYLAND_DISPLAY");
    QStringList log;
    makeModel(std::make_shared<DesktopHotKeyCenter>([&log](const QString &line) { log.append(line); }));
    model->systemActions()->setHotKeys({{HotKeyAction::nextStation, HotKey{f5, ctrl}}});
    ASSERT_TRUE(model->systemActions()->takenHotKeys().isEmpty()) << log.join(u'\n').toStdString();
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_TRUE(snap(view, QStringLiteral("KeysSettingsDesktop")));

    // The grab works: Ctrl+F5 steps to the first featured station.
    press(QStringLiteral("ctrl+F5"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !engine->played.isEmpty(); }, 10000)) << log.join(u'\n').toStdString();
    const qsizetype played = engine->played.size();

    clickField(view, HotKeyAction::playPause);
    press(QStringLiteral("ctrl+F5"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return keys().contains(HotKeyAction::playPause); }, 10000)) << "the field took the press";
    QTest::qWait(200);
    EXPECT_EQ(engine->played.size(), played) << "the other action did not run";
    EXPECT_EQ(keys(), (SystemActions::HotKeys{{HotKeyAction::playPause, HotKey{f5, ctrl}}}));
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Ctrl+F5"));

    // Grabbed again, now for play and pause.
    const PlaybackState before = model->player()->state();
    press(QStringLiteral("ctrl+F5"));
    EXPECT_TRUE(PeerTools::waitFor([&] { return !(model->player()->state() == before); }, 10000)) << log.join(u'\n').toStdString();
}

} // namespace
