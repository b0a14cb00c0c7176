// The tray panel over the real model: what plays, at most eight stations, and screenshots.
#include "NowPlayingHarness.h"

#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Velumora/Model/ViewModels/PanelStationsModel.h"
#include "Velumora/Views/ViewSetup.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Loads TrayPanel.qml into a 320 by 600 view bound to the harness's model, then changes that model
// or clicks in the window and reads the properties of items found by their object name. Each test
// skips first when there is no X display, prepares the engine before it loads the page, and takes
// a picture before it looks at any item. Station rows, the now-playing block and the buttons are
// thus checked as the panel shows them, while the harness's fake engine and recorder note what the
// clicks caused.
VELUMORA_USES_X_DISPLAY();

namespace {

const QUrl panelUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/TrayPanel.qml"));

class TrayPanelTest : public NowPlayingHarness {
protected:
    // Searches from the view's root item. A name that is not there gives null, so a test for an
    // absent row only checks the pointer.
    QQuickItem *item(ScreenshotView &view, const QString &name) { return Screenshot::findItem(view.root(), name); }
    // Asks for a row under the id of every station in the catalogue instead of walking the panel's
    // children. A row for a station outside the catalogue would therefore not be counted.
    int stationRows(ScreenshotView &view)
    {
        int rows = 0;
        for (const Station &station : model->catalog().stations())
            rows += item(view, QStringLiteral("panelStation-") + station.id) ? 1 : 0;
        return rows;
    }
};

// Runs with no current station, so the prompt has to stand where the play button would be.
TEST_F(TrayPanelTest, ListsAtMostEightStations)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(320, 600));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(panelUrl, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(view.take(QStringLiteral("TrayPanelNoStation")));
    // With eight featured stations or fewer the limit would never apply and the next checks would
    // prove nothing. Of these twelve, four must be left out.
    ASSERT_EQ(model->catalog().featured().size(), 12);
    // The count alone does not tell which stations were kept; the two lines after it fix the
    // border between the eighth and the ninth.
    EXPECT_EQ(stationRows(view), PanelStationsModel::limit);
    EXPECT_TRUE(item(view, QStringLiteral("panelStation-nrj"))) << "the eighth";
    EXPECT_FALSE(item(view, QStringLiteral("panelStation-promin"))) << "the ninth";
    EXPECT_TRUE(item(view, QStringLiteral("panelPrompt"))->isVisible());
    EXPECT_FALSE(item(view, QStringLiteral("panelPlay"))->isVisible());
    EXPECT_EQ(view.window().width(), 320);
}

// One loaded panel is kept through all the steps, so each check proves that a binding follows the
// model, not just that its first value is right. Nothing waits between a change and its check: the
// bindings have to update within the setter's call.
TEST_F(TrayPanelTest, NowPlayingBlockFollowsTheModel)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(320, 600));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(panelUrl, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("TrayPanelFollows")));
    model->player()->setCurrentStation(roks());
    // Buffering already counts as playing for the button: it shows the pause symbol before the
    // state ever becomes playing.
    model->player()->setState(PlaybackState::buffering);
    EXPECT_EQ(item(view, QStringLiteral("panelTitle"))->property("text").toString(), QStringLiteral("Радіо Рокс"));
    EXPECT_EQ(item(view, QStringLiteral("panelSubtitle"))->property("text").toString(), subtitle(roks()));
    EXPECT_FALSE(item(view, QStringLiteral("panelCopy"))->isVisible()) << "no track, no copy button";
    EXPECT_EQ(item(view, QStringLiteral("panelPlaySymbol"))->property("name").toString(), QStringLiteral("pause.fill"));
    // With a track the title changes from the station's name to the track's, and the station moves
    // to the second line behind the artist.
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
    EXPECT_EQ(item(view, QStringLiteral("panelTitle"))->property("text").toString(), QStringLiteral("Обійми"));
    EXPECT_EQ(item(view, QStringLiteral("panelSubtitle"))->property("text").toString(), QStringLiteral("Океан Ельзи · Радіо Рокс"));
    EXPECT_TRUE(item(view, QStringLiteral("panelCopy"))->isVisible());
    // The flag is set directly, without a click on the copy button, so this checks only the way
    // from the flag to the symbol.
    model->setTrackJustCopied(true);
    EXPECT_EQ(item(view, QStringLiteral("panelCopy"))->property("symbol").toString(), QStringLiteral("checkmark"));
    model->player()->setState(PlaybackState::paused);
    EXPECT_EQ(item(view, QStringLiteral("panelPlaySymbol"))->property("name").toString(), QStringLiteral("play.fill"));
    model->sleep()->setSleepTimer(SleepTimer::afterTrack);
    EXPECT_EQ(item(view, QStringLiteral("panelSleep"))->property("symbol").toString(), QStringLiteral("moon.zzz.fill"));
    EXPECT_EQ(item(view, QStringLiteral("panelSleep"))->property("help").toString(), QStringLiteral("Таймер сну: після цього треку"));
}

// The sleep button's menu is one section titled "Таймер сну" over the choices.
TEST_F(TrayPanelTest, TheSleepMenuIsOneTitledSection)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // Set before the view is loaded, so the panel is built with a station already playing.
    model->player()->setCurrentStation(roks());
    model->player()->setState(PlaybackState::playing);
    ScreenshotView view(QSize(320, 600));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(panelUrl, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("TrayPanelBeforeSleepMenu")));
    QQuickItem *button = item(view, QStringLiteral("panelSleep"));
    ASSERT_TRUE(button);
    // mouseClick wants window coordinates, so the button's own centre is mapped to the scene: a
    // button 28 wide and high at (200, 40) is clicked at (214, 54).
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QObject *menu = view.root()->findChild<QObject *>(QStringLiteral("panelSleepMenu"));
    ASSERT_TRUE(menu);
    // A popup reports opened only after its opening transition has ended, so the entries are read
    // once the menu stands still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    const QList<QQuickItem *> entries = Screenshot::menuItems(menu);
    // The heading and at least seven choices. Stopping here on a shorter list also keeps at(1)
    // below within range.
    ASSERT_GE(entries.size(), 8);
    EXPECT_EQ(entries.first()->objectName(), QStringLiteral("choiceHeading"));
    EXPECT_FALSE(entries.first()->isEnabled()) << "a title, not a choice";
    EXPECT_EQ(Screenshot::shownTexts(entries.first()), QStringList{QStringLiteral("Таймер сну")});
    EXPECT_EQ(entries.at(1)->property("text").toString(), QStringLiteral("15 хв"));
    EXPECT_EQ(entries.last()->property("text").toString(), QStringLiteral("Після цього треку"));
    const auto shot = view.take(QStringLiteral("TrayPanelSleepMenu"));
    ASSERT_TRUE(shot) << shot.error();

    // Choosing still reaches the model with the title above the choices.
    QMetaObject::invokeMethod(entries.at(1), "triggered");
    // Lets anything the trigger has queued run before the model is read.
    QCoreApplication::processEvents();
    // The 15 minute choice gives a timer that ends at a moment, unlike the last entry, which waits
    // for the track.
    EXPECT_EQ(model->sleep()->sleepTimer().kind(), SleepTimer::until);
}

// A click on a station row plays that station; the panel's record button waits for the
// recorder and its recognise button starts a recognition.
TEST_F(TrayPanelTest, ARowPlaysItsStationAndTheButtonsAct)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(320, 600));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(panelUrl, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("TrayPanelBeforeClicks")));
    // Finds the item anew for each click, so a row or button rebuilt in between does no harm. A
    // failed ASSERT leaves only the lambda: the test is marked as failed but goes on with the next
    // line.
    const auto click = [&](const QString &name) {
        QQuickItem *target = item(view, name);
        ASSERT_TRUE(target) << name.toStdString();
        ASSERT_TRUE(target->isVisible()) << name.toStdString();
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    };

    click(QStringLiteral("panelStation-nrj"));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.last().id, QStringLiteral("nrj"));
    ASSERT_TRUE(model->player()->currentStation());
    EXPECT_EQ(model->player()->currentStation()->id, QStringLiteral("nrj"));

    // Set by hand, so the buttons below are tried in the playing state whatever the fake engine
    // reports.
    model->player()->setState(PlaybackState::playing);
    ASSERT_TRUE(view.take(QStringLiteral("TrayPanelPlaying")));
    QQuickItem *record = item(view, QStringLiteral("panelRecord"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isEnabled());
    click(QStringLiteral("panelRecord"));
    ASSERT_EQ(recorder->starts.size(), 1) << "record starts the recorder on the station";
    EXPECT_EQ(recorder->starts.first().second.id, QStringLiteral("nrj"));
    // The test answers in the recorder's place: this status comes between the two clicks, and the
    // second click must then stop the recording, not start another.
    recorder->onStatus(Recorder::Status{true, clock, QStringLiteral("a.mp3"), false});
    click(QStringLiteral("panelRecord"));
    EXPECT_EQ(recorder->stops, 1) << "and again stops it";
    // Puts the recorder back to its default status before the recognition is tried.
    recorder->onStatus({});
    click(QStringLiteral("panelRecognize"));
    EXPECT_TRUE(model->recognition()->isRecognizing());
    click(QStringLiteral("panelPlay"));
    EXPECT_FALSE(model->player()->state().isActive()) << "pauses";
}

TEST_F(TrayPanelTest, Screenshots)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->player()->setCurrentStation(roks());
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Там, де нас нема — довга назва пісні, що займає два рядки")});
    model->player()->setState(PlaybackState::playing);
    // The model is shared by both rounds, but each one builds a new view after the appearance is
    // set, so the whole picture is drawn in that appearance from its first frame.
    for (bool dark : {false, true}) {
        setDark(dark);
        ScreenshotView view(QSize(320, 600));
        ViewSetup::prepare(view.engine());
        ASSERT_TRUE(view.load(panelUrl, modelProperty()));
        const auto shot = view.take(dark ? QStringLiteral("TrayPanelDark") : QStringLiteral("TrayPanel"));
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        EXPECT_TRUE(item(view, QStringLiteral("panelBars"))->isVisible());
    }
}

} // namespace
