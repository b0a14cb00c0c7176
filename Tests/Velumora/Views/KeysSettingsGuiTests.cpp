// The Keys tab on a real X server over the real model: each field records the combination
// pressed and shows it, a lone letter beeps, Backspace and the clear button take the combination
// away, Escape cancels, one field records at a time, and leaving the tab ends a recording. With
// the desktop's own hot-key centre: while a field records, another action's combination pressed
// on the keyboard (XTest) reaches the field and starts nothing; afterwards the keys work again. A
// combination another X client holds by a key grab reaches the recording field all the same (it
// holds the whole keyboard) and is then marked taken; a cancelled recording lets the keyboard go;
// when the keyboard map changes the keys are grabbed again and the tab follows the outcome. On a
// Wayland desktop whose portal offers no global keys (a private bus with none, or a stand-in
// without them) the tab says so once and marks nothing taken, and a portal slow to answer holds
// up neither the model nor the tab. Screenshots in light and dark.
#include "NowPlayingHarness.h"
#include "SettingsTabWindow.h"

#include "Support/ShownPage.h"

#include "Support/DBusSession.h"
#include "Support/FakeShortcutsPortal.h"
#include "Support/PeerTools.h"
#include "Support/XClient.h"
#include "Support/XUser.h"
#include "Platform/GlobalShortcuts.h"
#include "Velumora/Model/Ports/HotKeyPress.h"
#include "Velumora/System/DesktopHotKeyCenter.h"
#include "Velumora/System/HotKeySymbols.h"
#include "Velumora/Views/ViewSetup.h"

#include <QProcess>
#include <QScopeGuard>
#include <QQuickItem>
#include <QTest>

VELUMORA_USES_X_DISPLAY();

namespace {

constexpr quint32 ctrl = HotKeyPress::control;
constexpr quint32 f5 = 96;
constexpr quint32 f6 = 97;
constexpr quint32 keyK = 40;
constexpr quint32 keyZ = 6;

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
    EXPECT_EQ(keys().value(HotKeyAction::playPause), (HotKey{f5, ctrl | HotKeyPress::alt}));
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
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{49, ctrl | HotKeyPress::alt}},
                                        {HotKeyAction::nextStation, HotKey{124, ctrl | HotKeyPress::super}},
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

// Another program on the same X server that holds a combination by a passive key grab and counts
// the presses it is sent.
class OtherProgram {
public:
    explicit OtherProgram(const HotKey &key)
    {
        const std::optional<HotKeySymbols::XKey> x = HotKeySymbols::of(key);
        grabbed = x && grabs.grab({{1, {x->keysym, x->modifiers}}}).isEmpty();
        grabs.onPressed = [this](int) { ++presses; };
    }
    GlobalShortcuts grabs;
    bool grabbed = false;
    int presses = 0;
};

class KeysSettingsDesktopTest : public KeysSettingsTest {
protected:
    void SetUp() override
    {
        KeysSettingsTest::SetUp();
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(XUser::programs());
        qputenv("XDG_SESSION_TYPE", "x11");
        qunsetenv("WAYLAND_DISPLAY");
        makeModel(std::make_shared<DesktopHotKeyCenter>([this](const QString &line) { log.append(line); }));
    }
    void clickField(ScreenshotView &view, HotKeyAction action)
    {
        QQuickItem *field = item(view, QStringLiteral("hotKeyField-%1").arg(row(action)));
        ASSERT_TRUE(field);
        ASSERT_TRUE(XUser::click(XUser::onItem(field)));
        ASSERT_TRUE(PeerTools::waitFor([&] { return model->systemActions()->recordingHotKey() == action; }, 10000));
    }
    // The tab shown while the other program holds its combination.
    void showWhileHeld(ScreenshotView &view, const OtherProgram &other)
    {
        ASSERT_TRUE(other.grabbed);
        const auto shown = show(view);
        ASSERT_TRUE(shown) << shown.error();
    }
    bool takenLineShows(ScreenshotView &view, HotKeyAction action)
    {
        QQuickItem *line = item(view, QStringLiteral("hotKeyTaken-") + HotKeyActions::rawValue(action));
        return line && line->isVisible();
    }

    QStringList log;
};

TEST_F(KeysSettingsDesktopTest, ACombinationAnotherProgramGrabsIsRecordedAndMarkedTaken)
{
    const HotKey ctrlAltK{keyK, ctrl | HotKeyPress::alt};
    OtherProgram other(ctrlAltK);
    ScreenshotView view(QSize(620, 520));
    ASSERT_NO_FATAL_FAILURE(showWhileHeld(view, other));
    // The other program has it while nothing records.
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return other.presses == 1; }, 10000));

    clickField(view, HotKeyAction::playPause);
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return keys().contains(HotKeyAction::playPause); }, 10000)) << "the field took the press";
    EXPECT_EQ(keys().value(HotKeyAction::playPause), ctrlAltK);
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(model->systemActions()->takenHotKeys(), QSet<HotKeyAction>{HotKeyAction::playPause});
    EXPECT_TRUE(takenLineShows(view, HotKeyAction::playPause));

    // Escape cancels a recording and lets go of the keyboard: the other program has its key again.
    clickField(view, HotKeyAction::record);
    ASSERT_TRUE(XUser::key(QStringLiteral("Escape")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return !model->systemActions()->recordingHotKey(); }, 10000));
    EXPECT_FALSE(keys().contains(HotKeyAction::record));
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return other.presses == 2; }, 10000));
    EXPECT_EQ(other.presses, 2) << "the recorded press never reached it";
}

TEST_F(KeysSettingsDesktopTest, TheFocusLeavingTheFieldEndsTheRecordingAndLetsTheKeyboardGo)
{
    const HotKey ctrlAltK{keyK, ctrl | HotKeyPress::alt};
    OtherProgram other(ctrlAltK);
    ScreenshotView view(QSize(620, 520));
    ASSERT_NO_FATAL_FAILURE(showWhileHeld(view, other));

    clickField(view, HotKeyAction::record);
    QQuickItem *elsewhere = item(view, QStringLiteral("elsewhere"));
    ASSERT_TRUE(elsewhere);
    // The focus goes to another control of the window; the tab still shows.
    elsewhere->forceActiveFocus();
    ASSERT_TRUE(PeerTools::waitFor([&] { return !model->systemActions()->recordingHotKey(); }, 10000));
    ASSERT_TRUE(XUser::key(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return other.presses == 1; }, 10000));
    EXPECT_TRUE(keys().isEmpty());
}

// The keyboard layout of the tests' X server, as a person switches it.
Expected<void, PeerError> setLayout(const QString &layout)
{
    QProcess setxkbmap;
    setxkbmap.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout});
    if (!setxkbmap.waitForFinished(10000) || setxkbmap.exitCode() != 0)
        return peerFailure(QStringLiteral("setxkbmap ") + layout + QStringLiteral(": ") + QString::fromLocal8Bit(setxkbmap.readAllStandardError()));
    return {};
}

TEST_F(KeysSettingsDesktopTest, AfterTheKeyboardMapChangesTheTabShowsWhatTheNewGrabsGot)
{
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("setxkbmap")});
    ASSERT_TRUE(setLayout(QStringLiteral("us")));
    // The next test on this server finds the layout it knows, whatever happens here.
    const auto usAgain = qScopeGuard([] { (void)setLayout(QStringLiteral("us")); });
    // Another program holds Ctrl+Alt on the key that makes Y in the US layout and Z in the German.
    XClient other;
    const std::uint8_t yKey = other.keycode('y');
    ASSERT_NE(yKey, 0);
    ASSERT_TRUE(other.grabKey(yKey, GlobalShortcuts::controlMask | GlobalShortcuts::altMask));
    model->systemActions()->setHotKeys({{HotKeyAction::record, HotKey{keyZ, ctrl | HotKeyPress::alt}}});
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    EXPECT_TRUE(model->systemActions()->takenHotKeys().isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_FALSE(takenLineShows(view, HotKeyAction::record));

    ASSERT_TRUE(setLayout(QStringLiteral("de")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return takenLineShows(view, HotKeyAction::record); }, 10000)) << log.join(u'\n').toStdString();
    EXPECT_EQ(model->systemActions()->takenHotKeys(), QSet<HotKeyAction>{HotKeyAction::record});

    ASSERT_TRUE(setLayout(QStringLiteral("us")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return !takenLineShows(view, HotKeyAction::record); }, 10000));
    EXPECT_TRUE(model->systemActions()->takenHotKeys().isEmpty());
}

class KeysSettingsWaylandTest : public KeysSettingsTest {
protected:
    void SetUp() override
    {
        KeysSettingsTest::SetUp();
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(DBusSession::programs());
        const auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        // The centre takes the session for Wayland; the window still shows on the tests' X server.
        qputenv("XDG_SESSION_TYPE", "wayland");
    }
    void TearDown() override
    {
        qputenv("XDG_SESSION_TYPE", "x11");
        KeysSettingsTest::TearDown();
    }
    void makeDesktopModel()
    {
        makeModel(std::make_shared<DesktopHotKeyCenter>(bus.connect(QStringLiteral("program")),
                                                        [this](const QString &line) { log.append(line); }));
        model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{f5, ctrl}}, {HotKeyAction::record, HotKey{f6, ctrl}}});
    }
    bool shows(ScreenshotView &view, const QString &name)
    {
        QQuickItem *line = item(view, name);
        return line && line->isVisible();
    }

    DBusSession bus;
    QStringList log;
};

TEST_F(KeysSettingsWaylandTest, WithoutThePortalsShortcutsTheTabSaysOnceThatThereAreNone)
{
    for (const FakeShortcutsPortal::Lack &c : FakeShortcutsPortal::lacks()) {
        SCOPED_TRACE(c.name);
        FakeShortcutsPortal portal(bus.connect(QStringLiteral("portal")), {}, c.offer.value_or(FakeShortcutsPortal::Offer::none));
        ASSERT_TRUE(!c.offer || portal.start());
        makeDesktopModel();
        ScreenshotView view(QSize(620, 520));
        const auto shown = show(view);
        ASSERT_TRUE(shown) << shown.error();
        ASSERT_TRUE(PeerTools::waitFor([&] { return shows(view, QStringLiteral("hotKeysUnavailable")); }, 10000));
        ASSERT_TRUE(snap(view, QStringLiteral("KeysSettingsNoGlobalKeys")));
        EXPECT_EQ(item(view, QStringLiteral("hotKeysUnavailable"))->property("text").toString(),
                  QStringLiteral("Це робоче середовище не пропонує глобальних гарячих клавіш"));
        for (HotKeyAction action : HotKeyActions::all())
            EXPECT_FALSE(shows(view, QStringLiteral("hotKeyTaken-") + HotKeyActions::rawValue(action))) << HotKeyActions::rawValue(action).toStdString();
        EXPECT_TRUE(model->systemActions()->takenHotKeys().isEmpty());
        // A combination recorded now is kept, and still not called taken.
        clickField(view, HotKeyAction::saveSong);
        QTest::keyClick(&view.window(), Qt::Key_F7, Qt::ControlModifier);
        EXPECT_TRUE(keys().contains(HotKeyAction::saveSong));
        EXPECT_TRUE(model->systemActions()->takenHotKeys().isEmpty());
        EXPECT_TRUE(shows(view, QStringLiteral("hotKeysUnavailable")));
    }
}

TEST_F(KeysSettingsWaylandTest, APortalSlowToAnswerHoldsUpNeitherTheModelNorTheTab)
{
    FakeShortcutsPortal portal(bus.connect(QStringLiteral("portal")), {}, FakeShortcutsPortal::Offer::later);
    ASSERT_TRUE(portal.start());
    makeDesktopModel();
    ScreenshotView view(QSize(620, 520));
    const auto shown = show(view);
    ASSERT_TRUE(shown) << shown.error();
    // The tab is up and usable while the question waits unanswered at the portal.
    ASSERT_TRUE(PeerTools::waitFor([&] { return portal.offerAsked(); }, 10000));
    EXPECT_FALSE(shows(view, QStringLiteral("hotKeysUnavailable")));
    EXPECT_EQ(fieldText(view, HotKeyAction::playPause), QStringLiteral("Ctrl+F5"));
    EXPECT_TRUE(portal.bindings().isEmpty());
    clickField(view, HotKeyAction::saveSong);
    QTest::keyClick(&view.window(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(keys().size(), 3);

    // The late yes is taken: the combinations handed over meanwhile are bound.
    portal.answerOffer(true);
    ASSERT_TRUE(PeerTools::waitFor([&] { return portal.bindings().size() == 1; }, 10000)) << log.join(u'\n').toStdString();
    EXPECT_EQ(portal.bindings().first().size(), 3);
    EXPECT_FALSE(shows(view, QStringLiteral("hotKeysUnavailable")));
    EXPECT_TRUE(model->systemActions()->takenHotKeys().isEmpty());
}

} // namespace
