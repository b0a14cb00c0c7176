// The player bar over the real model with a fake engine, on a real X server: its texts, symbols
// and enabled buttons per state, the spectrum's frames, and screenshots of its states; and with
// the real engine playing a loopback Icecast stream into a private PulseAudio server, its
// spectrum moving with the sound.
#include "NowPlayingHarness.h"

#include "Support/ChildTest.h"
#include "Support/IcecastServer.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/Screenshot.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/Views/LiveLevels.h"
#include "Velumora/Views/ViewSetup.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

// Loads the bar with a model passed in as a raw pointer, then works in both directions: model
// changes are read back from items found by objectName, and clicks on the items are checked in the
// model, the fake engine and the fake recorder. A view is local to its test while the model
// belongs to the fixture, so the view is gone before TearDown resets the model. Checks of frames
// and clicks come after a first shot, because levels run only in a window on screen. The scale
// test repeats itself in a child process, and the last fixture swaps the fakes for real servers
// and the real engine.
VELUMORA_USES_X_DISPLAY();

namespace {

// The model is a required property, so each load has to pass it. The ambient background takes its
// station from a NowPlayingModel over the same model, and so changes together with the bar. The
// nudger has the page's colour and moves between x = 0 and x = 1, so each call changes the scene
// without a visible trace.
const QByteArray barWindow = QByteArrayLiteral(R"(
import QtQuick
import Velumora

Rectangle {
    id: root
    required property AppModel model
    color: Theme.page
    // Moved before a picture is taken, so that a window whose content has settled draws again.
    function nudge() { nudger.x = 1 - nudger.x }
    Rectangle { id: nudger; width: 1; height: 1; color: Theme.page }
    NowPlayingModel { id: now; model: root.model }
    AmbientBackground { anchors.fill: parent; stationId: now.stationId }
    PlayerBar {
        id: bar
        objectName: "playerBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: root.model
    }
}
)");

class PlayerBarTest : public NowPlayingHarness {
protected:
    QString text(ScreenshotView &view, const char *name)
    {
        QQuickItem *item = Screenshot::findItem(view.root(), QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem *item(ScreenshotView &view, const char *name) { return Screenshot::findItem(view.root(), QString::fromLatin1(name)); }
    // One frame of the spectrum, fed to the bar's levels as a meter would.
    static QList<float> frame()
    {
        // 22 levels, as many as the spectrum shows on air. Index 3 is the loudest, 0.95, and the
        // screenshot test probes the spectrum at that band.
        return {0.1F, 0.55F, 0.85F, 0.95F, 0.7F, 0.62F, 0.78F, 0.5F, 0.42F, 0.58F, 0.47F, 0.33F,
                0.38F, 0.27F, 0.22F, 0.31F, 0.17F, 0.12F, 0.14F, 0.07F, 0.04F, 0.02F};
    }
    // The source ignores the time it is given and returns the same frame, so a picture doesn't
    // depend on when it is taken. The result is null if the item is missing or of another type,
    // and callers assert it before use.
    LiveLevels *feedLevels(ScreenshotView &view)
    {
        auto *levels = qobject_cast<LiveLevels *>(item(view, "playerLevels"));
        if (levels)
            levels->setLevelsSource([](double) { return frame(); });
        return levels;
    }
    QString symbol(ScreenshotView &view, const char *name)
    {
        QQuickItem *found = item(view, name);
        return found ? found->property("symbol").toString() : QStringLiteral("<none>");
    }
};

// One view goes through all the states, and each step builds on what the ones before left in the
// model: the station stays set from connecting on, and the track from playing on. Bindings update
// within the setter, so the items are read right after it without waiting.
TEST_F(PlayerBarTest, StatesInTextsSymbolsAndButtons)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(barWindow, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(view.take(QStringLiteral("PlayerBarNoStation")));

    EXPECT_EQ(text(view, "primaryLine"), QStringLiteral("Оберіть станцію"));
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Ефір з’явиться тут"));
    EXPECT_TRUE(item(view, "playerNoStation")->isVisible());
    EXPECT_EQ(symbol(view, "favoriteButton"), QStringLiteral("star"));
    EXPECT_FALSE(item(view, "favoriteButton")->isEnabled());
    EXPECT_FALSE(item(view, "recordButton")->isEnabled());
    // Play stays enabled without a station because pressing it then starts the first featured one,
    // which the button test below checks.
    EXPECT_TRUE(item(view, "playButton")->isEnabled());
    EXPECT_EQ(item(view, "playSymbol")->property("name").toString(), QStringLiteral("play.fill"));

    model->player()->setCurrentStation(roks());
    model->player()->setState(PlaybackState::connecting);
    EXPECT_EQ(text(view, "primaryLine"), QStringLiteral("Радіо Рокс"));
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Підключення до Радіо Рокс…"));
    // The button offers a pause already while connecting, before any sound is heard.
    EXPECT_EQ(item(view, "playSymbol")->property("name").toString(), QStringLiteral("pause.fill"));
    EXPECT_TRUE(item(view, "favoriteButton")->isEnabled());
    EXPECT_TRUE(item(view, "recordButton")->isEnabled());
    // The spectrum is dimmed to 0.35 in the connecting and paused states and full in the playing
    // one.
    EXPECT_DOUBLE_EQ(item(view, "playerLevels")->opacity(), 0.35);

    // The title carries markup on purpose: the tags have to appear as characters, not turn the
    // word bold.
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми <b>мене</b>")});
    model->player()->setState(PlaybackState::playing);
    EXPECT_EQ(text(view, "primaryLine"), QStringLiteral("Обійми <b>мене</b>"));
    EXPECT_EQ(item(view, "primaryLine")->property("textFormat").toInt(), 0) << "plain text";
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Океан Ельзи · Радіо Рокс"));
    EXPECT_DOUBLE_EQ(item(view, "playerLevels")->opacity(), 1.0);

    // The notice takes the place of the whole second line while the flag is set. It is cleared at
    // once so that the later checks see the normal line.
    model->setTrackJustCopied(true);
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Скопійовано"));
    model->setTrackJustCopied(false);

    // The tree is copied, changed and set back as a whole; the star follows the new tree because
    // it now holds the current station's id.
    Library library = model->library()->tree();
    library.add(roks().id);
    model->library()->setTree(library);
    EXPECT_EQ(symbol(view, "favoriteButton"), QStringLiteral("star.fill"));

    model->player()->setState(PlaybackState::paused);
    // The track is still set, but in a pause the line names the state and the station instead of
    // the artist.
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Пауза · Радіо Рокс"));
    EXPECT_EQ(item(view, "playSymbol")->property("name").toString(), QStringLiteral("play.fill"));
    EXPECT_DOUBLE_EQ(item(view, "playerLevels")->opacity(), 0.35);

    model->player()->setState(PlaybackState::failure(QStringLiteral("Станція не відповідає")));
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Станція не відповідає"));

    model->sound()->setVolume(0);
    EXPECT_EQ(item(view, "volumeSymbol")->property("name").toString(), QStringLiteral("speaker.slash.fill"));
    // The slashed speaker stands for exactly zero: a volume of 0.01 already brings the waves back.
    model->sound()->setVolume(0.01);
    EXPECT_EQ(item(view, "volumeSymbol")->property("name").toString(), QStringLiteral("speaker.wave.2.fill"));

    // A timer that ends with the track has no moment to count down to, so the moon is filled but
    // no countdown shows.
    model->sleep()->setSleepTimer(SleepTimer::afterTrack);
    EXPECT_EQ(item(view, "sleepSymbol")->property("name").toString(), QStringLiteral("moon.zzz.fill"));
    EXPECT_FALSE(item(view, "sleepCountdown")->isVisible());
    model->sleep()->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(15 * 60), 30));
    EXPECT_TRUE(item(view, "sleepCountdown")->isVisible());
    // Only the start is compared: "0:1" fits a countdown that reads 0:15 as well as one already at
    // 0:14.
    EXPECT_TRUE(text(view, "sleepCountdown").startsWith(QStringLiteral("0:1"))) << text(view, "sleepCountdown").toStdString();
    // 10800 seconds are three hours. An end that far off keeps the countdown hidden, while the
    // quarter of an hour above shows it.
    model->sleep()->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(10800), 30));
    EXPECT_FALSE(item(view, "sleepCountdown")->isVisible());

    Recorder::Status recording;
    recording.isRecording = true;
    // The model's clock stands still, so 65 seconds ago reads as exactly 1:05 however long the
    // test takes.
    recording.started = model->now().addSecs(-65);
    recording.file = QStringLiteral("Радіо Рокс 2026-12-26.mp3");
    recording.isSavingSong = true;
    model->recording()->setRecordingStatus(recording);
    EXPECT_EQ(symbol(view, "recordButton"), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(text(view, "recordingTime"), QStringLiteral("1:05"));
    EXPECT_FALSE(item(view, "savingSong")->isVisible()) << "the timer wins over the saving glyph";
    // Without a start there is no time to show, and the glyph gets the place that the timer held.
    recording.started.reset();
    model->recording()->setRecordingStatus(recording);
    EXPECT_TRUE(item(view, "savingSong")->isVisible());
}

// A direction override in a name or title from outside would make the rest read backwards
// ("Forged \u202Eemankcab" shows as "Forged backname"): the bar shows it as it is written.
TEST_F(PlayerBarTest, NamesAndTitlesFromOutsideShowInTheOrderWritten)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(barWindow, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    Station forged = roks();
    forged.name = QStringLiteral("Forged \u202Eemankcab");
    model->player()->setCurrentStation(forged);
    // With the station's name, this covers an override, an isolate and an embedding, the last two
    // with their closing marks. The model is given the strings as they are; in the bar's texts all
    // five control characters are gone and the letters keep their order.
    model->player()->setTrack(TrackInfo{QStringLiteral("\u2067Band\u2069"), QStringLiteral("Song \u202Bgnos\u202C")});
    model->player()->setState(PlaybackState::playing);
    EXPECT_EQ(text(view, "primaryLine"), QStringLiteral("Song gnos"));
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Band · Forged emankcab"));
}

TEST_F(PlayerBarTest, TheVolumeSliderWritesTheModel)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(barWindow, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("PlayerBarVolume")));
    QQuickItem *slider = item(view, "volumeSlider");
    ASSERT_TRUE(slider);
    // Four points from the slider's left edge, halfway down: close enough to the low end for a
    // volume under 0.2, yet inside the item.
    const QPointF left = slider->mapToScene(QPointF(4, slider->height() / 2));
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, left.toPoint());
    EXPECT_TRUE(PeerTools::waitFor([&] { return model->sound()->volume() < 0.2; }, 2000)) << model->sound()->volume();
    // The flush comes before the read so that a write still pending is in the file by then.
    model->defaults().flush();
    EXPECT_LT(settings.read().value(QStringLiteral("volume")).toDouble(), 0.2);
}

TEST_F(PlayerBarTest, SpectrumFramesRunWhilePlayingAndSettleAfterAPauseButNotWhileConnecting)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(barWindow, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("PlayerBarFrames")));
    LiveLevels *levels = feedLevels(view);
    ASSERT_TRUE(levels);
    // Shortened for the test: the look 100 ms after the pause must fall inside the 300 ms of
    // settling, and the end of it well inside the 2 seconds waited below.
    levels->setSettlingTime(std::chrono::milliseconds(300));

    model->player()->setCurrentStation(roks());
    model->player()->setState(PlaybackState::connecting);
    // A moment for frames to start by mistake; without it the check could pass simply because
    // nothing had run yet.
    QTest::qWait(50);
    EXPECT_FALSE(levels->running()) << "no frames while only connecting";

    model->player()->setState(PlaybackState::playing);
    EXPECT_TRUE(levels->running());
    // Running turns true with the state, but the first levels come with a later frame, so they are
    // waited for.
    EXPECT_TRUE(PeerTools::waitFor([&] { return !levels->levels().isEmpty(); }, 2000));

    model->player()->setState(PlaybackState::paused);
    QTest::qWait(100);
    EXPECT_TRUE(levels->running()) << "settling after the pause";
    EXPECT_TRUE(PeerTools::waitFor([&] { return !levels->running(); }, 2000));
}

// Each button of the transport, clicked as a listener would, and what it did to the model.
TEST_F(PlayerBarTest, ButtonsActOnTheModel)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(barWindow, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(view.take(QStringLiteral("PlayerBarBeforeClicks")));
    // Clicks the middle of the named button, in scene coordinates, and then handles the events
    // this queued, so the caller can check the model straight away. The lambda returns nothing
    // because ASSERT_TRUE needs a void function.
    const auto click = [&](const char *name) {
        QQuickItem *button = item(view, name);
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    };

    // Without a station, Listen plays the first featured one.
    click("playButton");
    ASSERT_FALSE(engine->played.isEmpty());
    EXPECT_EQ(engine->played.last().id, model->catalog().featured().first().id);
    // The test sets the state itself, so that the second click finds a playing station and means
    // pause.
    model->player()->setState(PlaybackState::playing);
    click("playButton");
    EXPECT_FALSE(model->player()->state().isActive()) << "pauses";

    model->player()->play(roks());
    model->player()->setState(PlaybackState::playing);
    // The star toggles, so the station must be out of the library first, or the first click would
    // remove it.
    ASSERT_FALSE(model->library()->tree().contains(roks().id));
    click("favoriteButton");
    EXPECT_TRUE(model->library()->tree().contains(roks().id)) << "the star adds the station";
    EXPECT_EQ(symbol(view, "favoriteButton"), QStringLiteral("star.fill"));
    click("favoriteButton");
    EXPECT_FALSE(model->library()->tree().contains(roks().id)) << "and removes it";

    // Record starts the listener's recorder on the station; again, once it records, stops it.
    QQuickItem *record = item(view, "recordButton");
    EXPECT_TRUE(record->isEnabled());
    click("recordButton");
    ASSERT_EQ(recorder->starts.size(), 1);
    EXPECT_EQ(recorder->starts.first().second.id, roks().id);
    // The model keeps the folder as a URL, while the recorder is given a plain local path.
    EXPECT_EQ(recorder->starts.first().first.folder, model->recording()->recordingFolder().toLocalFile());
    // The test plays the recorder's part here: the model learns through this callback that
    // recording has begun. Only then does the next click mean stop, which is why the starts still
    // number one after it.
    recorder->onStatus(Recorder::Status{true, clock, QStringLiteral("a.mp3"), false});
    EXPECT_EQ(symbol(view, "recordButton"), QStringLiteral("stop.circle.fill"));
    click("recordButton");
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_EQ(recorder->starts.size(), 1);
    // An empty status puts the recorder back to idle before the menu is tried.
    recorder->onStatus({});

    // Its menu saves the song on air.
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
    QTest::mouseClick(&view.window(), Qt::RightButton, {}, record->mapToScene(QPointF(record->width() / 2, record->height() / 2)).toPoint());
    // The search starts from the window and not from the scene's root, because a popup's items are
    // placed in the window's overlay, outside the root.
    QQuickItem *saveSong = Screenshot::findItem(&view.window(), QStringLiteral("saveSongItem"));
    ASSERT_TRUE(saveSong);
    // The item may exist before the menu is laid out. Its middle is a sensible place to click only
    // once it is visible and has a height.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saveSong->isVisible() && saveSong->height() > 0; }, 2000));
    EXPECT_TRUE(saveSong->isEnabled());
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, saveSong->mapToScene(QPointF(saveSong->width() / 2, saveSong->height() / 2)).toPoint());
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->songs.size(), 1);
    EXPECT_EQ(recorder->songs.first().templateText, model->recording()->recordingTemplate());

    EXPECT_FALSE(model->recognition()->isRecognizing());
    click("recognizeButton");
    EXPECT_TRUE(model->recognition()->isRecognizing()) << "recognition started";
}

TEST_F(PlayerBarTest, TheSavingPulseAndTheSpectrumStopWhileTheWindowIsHidden)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(barWindow, modelProperty()));
    ASSERT_TRUE(view.take(QStringLiteral("PlayerBarHiding")));
    // The pulse is motion: it runs only where the desktop allows it.
    appearance->setOwnReduceMotion(false);
    LiveLevels *levels = feedLevels(view);
    ASSERT_TRUE(levels);
    model->player()->setCurrentStation(roks());
    model->player()->setState(PlaybackState::playing);
    Recorder::Status recording;
    // No start time is set, so the saving glyph shows instead of the timer, and its pulse has a
    // reason to run.
    recording.isRecording = true;
    recording.isSavingSong = true;
    model->recording()->setRecordingStatus(recording);
    // The pulse is looked up as a plain object among the root's children, since an animation is
    // not an item and a search through the items would not meet it.
    QObject *pulse = view.root()->findChild<QObject *>(QStringLiteral("savingPulse"));
    ASSERT_TRUE(pulse);
    ASSERT_TRUE(PeerTools::waitFor([&] { return pulse->property("running").toBool(); }, 2000));
    EXPECT_TRUE(levels->running());

    // Only the window changes here: the state is still playing and the song is still being saved.
    // Stopping therefore comes from the hiding alone, and showing the window again resumes both
    // without a change in the model.
    view.window().hide();
    EXPECT_TRUE(PeerTools::waitFor([&] { return !pulse->property("running").toBool(); }, 2000))
        << "the pulse ran on in a hidden window";
    EXPECT_FALSE(levels->running()) << "the meter was read for a hidden window";

    view.window().show();
    EXPECT_TRUE(PeerTools::waitFor([&] { return pulse->property("running").toBool() && levels->running(); }, 2000));
}

// From the main window's narrowest (860 points, 234 of them the sidebar's) to its opening size,
// every control of the bar lies wholly inside its card, with both timers showing; the spectrum
// too, where it shows (in a card of 740 points and more).
TEST_F(PlayerBarTest, EveryControlLiesInsideTheCardFromTheNarrowestWindowUp)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    model->player()->setCurrentStation(roks());
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
    model->player()->setState(PlaybackState::playing);
    // At their widest: an hour's recording time and the sleep timer's countdown.
    Recorder::Status recording;
    recording.isRecording = true;
    // 3905 seconds are 1:05:05, so the time has its hours part and takes its full width.
    recording.started = model->now().addSecs(-3905);
    model->recording()->setRecordingStatus(recording);
    model->sleep()->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(15 * 60), 30));
    // The card is 48 points narrower than the window, 24 on each side. The widths are 626, 787,
    // 788 and 946, which give cards of 578, 739, 740 and 898: the middle two lie one point below
    // the spectrum's limit and right on it.
    for (const int width : {860 - 234, 740 + 48 - 1, 740 + 48, 1180 - 234}) {
        SCOPED_TRACE(width);
        ScreenshotView view(QSize(width, 100));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(barWindow, modelProperty());
        ASSERT_TRUE(loaded) << loaded.error();
        auto shot = view.take(QStringLiteral("PlayerBarAt%1").arg(width));
        ASSERT_TRUE(shot) << shot.error();
        const QQuickItem *card = item(view, "playerCard");
        ASSERT_TRUE(card);
        // Card and controls are both mapped to the scene, because each item's own coordinates
        // start at its own corner and could not be compared directly.
        const QRectF inside = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        for (const char *name : {"playerArtwork", "playerLines", "favoriteButton", "playButton", "recordButton", "recordingTime",
                                 "recognizeButton", "volumeSlider", "sleepTimerButton", "sleepCountdown", "outputButton"}) {
            const QQuickItem *control = item(view, name);
            ASSERT_TRUE(control) << name;
            // A hidden control would make the check of its place mean nothing, so being visible is
            // required as well.
            EXPECT_TRUE(control->isVisible()) << name;
            const QRectF frame = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            EXPECT_TRUE(inside.contains(frame)) << name << " at " << frame.x() << "+" << frame.width() << " in " << inside.x() << "+"
                                                << inside.width();
        }
        const QQuickItem *spectrum = item(view, "playerLevels");
        ASSERT_TRUE(spectrum);
        // Compared for equality, so the spectrum must be hidden in the narrower cards as well as
        // shown in the wider ones.
        EXPECT_EQ(spectrum->isVisible(), width >= 740 + 48);
        if (spectrum->isVisible()) {
            EXPECT_TRUE(inside.contains(spectrum->mapRectToScene(QRectF(0, 0, spectrum->width(), spectrum->height()))));
        }
    }
}

// At a screen scale of 2 every symbol of the bar keeps its logical size in its layout (a picture's
// own size is in device pixels): the sleep timer's moon as large as it is at scale 1.
TEST_F(PlayerBarTest, DISABLED_ChildAtScaleTwo)
{
    // The DISABLED_ prefix keeps this out of a normal run, where the scale need not be 2; the test
    // below starts it in a child process. The ratio is asserted first, since at scale 1 logical
    // and device sizes agree and the sizes would prove nothing.
    ASSERT_EQ(qGuiApp->devicePixelRatio(), 2);
    model->player()->setCurrentStation(roks());
    model->player()->setState(PlaybackState::playing);
    model->sleep()->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(15 * 60), 30));
    ScreenshotView view(QSize(1000, 100));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(barWindow, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    const auto shot = view.take(QStringLiteral("PlayerBarAtScaleTwo"));
    ASSERT_TRUE(shot) << shot.error();
    QList<QQuickItem *> symbols;
    QList<QQuickItem *> level{item(view, "playerBar")};
    // Walks the bar's items level by level: the first is taken off the list and its children go to
    // the end. The class name is matched by its start because QML adds a suffix of its own to the
    // names of types defined in QML.
    while (!level.isEmpty()) {
        QQuickItem *each = level.takeFirst();
        if (QString::fromLatin1(each->metaObject()->className()).startsWith(QLatin1String("SymbolIcon")))
            symbols << each;
        level << each->childItems();
    }
    // Without a least number the loop below would pass on an empty list.
    ASSERT_GE(symbols.size(), 4);
    for (const QQuickItem *symbol : symbols) {
        // An icon of size 15 has a picture of 30 device pixels at scale 2. Were the picture's own
        // size used in the layout, these widths would read 30 instead of 15.
        const qreal size = symbol->property("size").toReal();
        SCOPED_TRACE(symbol->property("name").toString().toStdString());
        EXPECT_EQ(symbol->implicitWidth(), size);
        EXPECT_EQ(symbol->width(), size);
        EXPECT_EQ(symbol->height(), size);
    }
    const QQuickItem *moon = item(view, "sleepSymbol");
    ASSERT_TRUE(moon);
    EXPECT_EQ(moon->width(), 15);
}

// Qt reads QT_SCALE_FACTOR when the application object is made, so a running process can't switch
// to another scale; the check needs a process of its own.
TEST(PlayerBarAtScale, TheSymbolsKeepTheirLogicalSizeAtScaleTwo)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    QProcess child;
    ChildTest::start(child, QStringLiteral("PlayerBarTest.DISABLED_ChildAtScaleTwo"), environment);
    ASSERT_TRUE(child.waitForFinished(120000 * PeerTools::sanitizerSlowdown));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also ends with exit code 0, so the output has to say that one
    // test did run and pass.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(PlayerBarTest, Screenshots)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    for (bool dark : {false, true}) {
        setDark(dark);
        const QString suffix = dark ? QStringLiteral("Dark") : QString();
        // The model outlives both passes: without this reset the dark pass would begin with the
        // failed state, the station and the track that the light pass left.
        model->player()->setCurrentStation(std::nullopt);
        model->player()->setTrack(std::nullopt);
        model->player()->setState(PlaybackState::stopped);
        ScreenshotView view(QSize(1000, 100));
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(barWindow, modelProperty());
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_TRUE(feedLevels(view));
        auto shot = view.take(QStringLiteral("PlayerBarStopped") + suffix);
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        // The card lies 18 points above the bottom, 24 in from the sides: its fill differs from
        // the page around it only slightly, but its play button stands out in the accent colour.
        const QQuickItem *play = item(view, "playButton");
        // Six points in from the button's top left corner, to meet its fill and not the symbol in
        // its middle.
        const QPoint centre = play->mapToScene(QPointF(6, 6)).toPoint();
        EXPECT_LT(Screenshot::distance(shot->pixelColor(centre), QGuiApplication::palette().color(QPalette::Highlight)), 40);

        model->player()->setCurrentStation(roks());
        model->player()->setState(PlaybackState::connecting);
        QMetaObject::invokeMethod(view.root(), "nudge");
        ASSERT_TRUE(view.take(QStringLiteral("PlayerBarConnecting") + suffix));

        model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
        model->player()->setState(PlaybackState::playing);
        // Time for the spectrum to take up some of the fed frames before the picture.
        QTest::qWait(120);
        QMetaObject::invokeMethod(view.root(), "nudge");
        shot = view.take(QStringLiteral("PlayerBarPlaying") + suffix);
        ASSERT_TRUE(shot) << shot.error();
        // The spectrum's loud band stands in the station's tint.
        const QQuickItem *spectrum = item(view, "playerSpectrum");
        ASSERT_TRUE(spectrum);
        // The same band as in the level views' test: x = 13 falls on index 3, whose level of 0.95
        // reaches well above a point 12 below the top.
        const QPoint band = spectrum->mapToScene(QPointF(13, 12)).toPoint();
        const QColor tint = QColor::fromHsvF(float(StationPalette(roks().id).hue), 0.7F, 0.85F);
        EXPECT_LT(Screenshot::distance(shot->pixelColor(band), tint), 60);

        model->player()->setState(PlaybackState::paused);
        QMetaObject::invokeMethod(view.root(), "nudge");
        ASSERT_TRUE(view.take(QStringLiteral("PlayerBarPaused") + suffix));
        model->player()->setState(PlaybackState::failure(QStringLiteral("Станція не відповідає: з’єднання відхилено")));
        QMetaObject::invokeMethod(view.root(), "nudge");
        ASSERT_TRUE(view.take(QStringLiteral("PlayerBarFailed") + suffix));
    }
}

// The real engine on real servers: nothing hands the bar a meter but the program's view set-up.
class PlayerBarOnAir : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        // The three lists are joined, so the test is skipped if a program of any of them is
        // missing, before anything is started.
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs() + MediaFixtures::programs());
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        // Pink noise swelling and fading, so every band moves as with music.
        const auto music = MediaFixtures::make(QStringLiteral("swelling-pink-noise"), QStringLiteral("wav"),
                                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("anoisesrc=color=pink:amplitude=0.5:duration=8,tremolo=f=1.5:d=0.4"),
                                                QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100")});
        ASSERT_TRUE(music) << music.error();
        IcecastServer::Source noise;
        noise.file = *music;
        const auto source = icecast.startSource(QStringLiteral("/live.mp3"), noise);
        ASSERT_TRUE(source) << source.error();
        const auto pulseStarted = pulse.start();
        ASSERT_TRUE(pulseStarted) << pulseStarted.error();
        appearance = std::make_unique<Appearance>(nullptr);
        Appearance::setInstance(appearance.get());
        Station station = harnessStation(QStringLiteral("roks"), QStringLiteral("Радіо Рокс"), {QStringLiteral("rock")}, true);
        // Replaces the address that harnessStation made up with the mount point that the source
        // above feeds.
        station.streams = {icecast.url(QStringLiteral("/live.mp3"))};
        model = std::make_unique<AppModel>(StationCatalog(1, {station}), settings.suite(),
                                           std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false)), nullptr);
    }
    void TearDown() override
    {
        // The model goes first, together with its hold on the engine, while the servers, which are
        // members of the fixture, are still there.
        model.reset();
        Appearance::setInstance(nullptr);
    }
    [[nodiscard]] static float loudest(const QList<float> &levels)
    {
        // An empty list is asked about before any frame has come; max_element would then return
        // the end, which must not be read.
        return levels.isEmpty() ? 0 : *std::max_element(levels.begin(), levels.end());
    }

    IcecastServer icecast;
    PulseServer pulse{{{QStringLiteral("speakers")}}};
    std::unique_ptr<Appearance> appearance;
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
};

TEST_F(PlayerBarOnAir, TheSpectrumFollowsTheEnginesMeterWhilePlaying)
{
    ScreenshotView view(QSize(1000, 100));
    // Sets the view up with the model, where the other tests only prepare the engine. This gives
    // the QML engine the model's meter, and the next checks make sure that it is the same one and
    // that the bar's item holds none itself.
    ViewSetup::connectModel(view.engine(), *model);
    ASSERT_TRUE(model->meter());
    EXPECT_EQ(ViewSetup::meter(view.engine()), model->meter());
    const auto loaded = view.load(barWindow, {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
    ASSERT_TRUE(loaded) << loaded.error();
    auto *levels = qobject_cast<LiveLevels *>(Screenshot::findItem(view.root(), QStringLiteral("playerLevels")));
    QQuickItem *spectrum = Screenshot::findItem(view.root(), QStringLiteral("playerSpectrum"));
    ASSERT_TRUE(levels && spectrum);
    EXPECT_FALSE(levels->meter()) << "the bar was given no meter of its own";
    // Shown (levels run only in a window on screen), nothing playing yet.
    ASSERT_TRUE(view.take(QStringLiteral("PlayerBarOnAirStopped")));
    ASSERT_TRUE(icecast.setTitle(QStringLiteral("/live.mp3"), QStringLiteral("Океан Ельзи - Обійми")));

    model->player()->play(*model->catalog().station(QStringLiteral("roks")));
    ASSERT_TRUE(PeerTools::waitFor([&] { return model->player()->state() == PlaybackState::playing; }, 20000))
        << model->eventLog()->logLines().join(u'\n').toStdString();
    // Heard sound lifts the bars off their resting height, and they move from frame to frame.
    const auto describe = [&] {
        QStringList values;
        for (float level : levels->levels())
            values << QString::number(level, 'f', 3);
        return QStringLiteral("running %1, levels [%2], direct %3")
            .arg(levels->running())
            .arg(values.join(u' '))
            .arg(loudest(model->meter()->levels(LiveLevels::frameTime())))
            .toStdString();
    };
    ASSERT_TRUE(PeerTools::waitFor([&] { return loudest(levels->levels()) > 0.1F; }, 10000))
        << "the spectrum stays at rest while the station plays: " << describe();
    const QList<float> first = levels->levels();
    EXPECT_TRUE(PeerTools::waitFor([&] { return levels->levels() != first; }, 2000)) << "the spectrum stands still";
    EXPECT_EQ(spectrum->property("levels").value<QList<float>>().size(), 22);
    // The result is ignored on purpose: the title only makes the picture complete, and the test
    // goes on without it.
    PeerTools::waitFor([&] { return model->player()->track().has_value(); }, 5000);
    QTest::qWait(300);
    const auto shot = view.take(QStringLiteral("PlayerBarOnAir"));
    ASSERT_TRUE(shot) << shot.error();
    // Resting bars are 4-point squares on the bottom edge: anything drawn in the upper two thirds
    // of the spectrum is a raised bar.
    const QPoint corner = spectrum->mapToScene(QPointF(0, 0)).toPoint();
    // The card's colour is sampled just above the spectrum, 6 to 4 points over its top edge, where
    // no bar reaches.
    const QColor card = Screenshot::meanColor(*shot, QRect(corner - QPoint(0, 6), QSize(int(spectrum->width()), 3)));
    int raised = 0;
    // Covers the upper 16 rows of 24. The 4-point resting squares fill rows 20 to 23 and never
    // enter it, so a bar has to be taller than 8 points to count.
    for (int y = corner.y(); y < corner.y() + 16; ++y)
        for (int x = corner.x(); x < corner.x() + int(spectrum->width()); ++x)
            raised += Screenshot::distance(shot->pixelColor(x, y), card) > 30 ? 1 : 0;
    EXPECT_GT(raised, 0) << "the spectrum is drawn at rest";

    // Called while playing, so it pauses. The settling time is not shortened here, and the 3
    // seconds have to cover it in full.
    model->player()->togglePlayPause();
    EXPECT_TRUE(PeerTools::waitFor([&] { return !levels->running(); }, 3000)) << "frames stop after settling";
}

} // namespace

