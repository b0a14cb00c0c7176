// The player bar over the real model with a fake engine, on a real X server: its texts, symbols
// and enabled buttons per state, the spectrum's frames, and screenshots of its states.
#include "NowPlayingHarness.h"

#include "Velumora/Model/LiveLevels.h"
#include "Velumora/Model/ViewSetup.h"
#include "Support/PeerTools.h"
#include "Support/Screenshot.h"

#include <QQuickItem>

VELUMORA_USES_X_DISPLAY();

namespace {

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
        return {0.1F, 0.55F, 0.85F, 0.95F, 0.7F, 0.62F, 0.78F, 0.5F, 0.42F, 0.58F, 0.47F, 0.33F,
                0.38F, 0.27F, 0.22F, 0.31F, 0.17F, 0.12F, 0.14F, 0.07F, 0.04F, 0.02F};
    }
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
    EXPECT_TRUE(item(view, "playButton")->isEnabled());
    EXPECT_EQ(item(view, "playSymbol")->property("name").toString(), QStringLiteral("play.fill"));

    model->setCurrentStation(roks());
    model->setState(PlaybackState::connecting);
    EXPECT_EQ(text(view, "primaryLine"), QStringLiteral("Радіо Рокс"));
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Підключення до Радіо Рокс…"));
    EXPECT_EQ(item(view, "playSymbol")->property("name").toString(), QStringLiteral("pause.fill"));
    EXPECT_TRUE(item(view, "favoriteButton")->isEnabled());
    EXPECT_TRUE(item(view, "recordButton")->isEnabled());
    EXPECT_DOUBLE_EQ(item(view, "playerLevels")->opacity(), 0.35);

    model->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми <b>мене</b>")});
    model->setState(PlaybackState::playing);
    EXPECT_EQ(text(view, "primaryLine"), QStringLiteral("Обійми <b>мене</b>"));
    EXPECT_EQ(item(view, "primaryLine")->property("textFormat").toInt(), 0) << "plain text";
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Океан Ельзи · Радіо Рокс"));
    EXPECT_DOUBLE_EQ(item(view, "playerLevels")->opacity(), 1.0);

    model->setTrackJustCopied(true);
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Скопійовано"));
    model->setTrackJustCopied(false);

    Library library = model->library();
    library.add(roks().id);
    model->setLibrary(library);
    EXPECT_EQ(symbol(view, "favoriteButton"), QStringLiteral("star.fill"));

    model->setState(PlaybackState::paused);
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Пауза · Радіо Рокс"));
    EXPECT_EQ(item(view, "playSymbol")->property("name").toString(), QStringLiteral("play.fill"));
    EXPECT_DOUBLE_EQ(item(view, "playerLevels")->opacity(), 0.35);

    model->setState(PlaybackState::failure(QStringLiteral("Станція не відповідає")));
    EXPECT_EQ(text(view, "secondaryLine"), QStringLiteral("Станція не відповідає"));

    model->setVolume(0);
    EXPECT_EQ(item(view, "volumeSymbol")->property("name").toString(), QStringLiteral("speaker.slash.fill"));
    model->setVolume(0.01);
    EXPECT_EQ(item(view, "volumeSymbol")->property("name").toString(), QStringLiteral("speaker.wave.2.fill"));

    model->setSleepTimer(SleepTimer::afterTrack);
    EXPECT_EQ(item(view, "sleepSymbol")->property("name").toString(), QStringLiteral("moon.zzz.fill"));
    EXPECT_FALSE(item(view, "sleepCountdown")->isVisible());
    model->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(15 * 60), 30));
    EXPECT_TRUE(item(view, "sleepCountdown")->isVisible());
    EXPECT_TRUE(text(view, "sleepCountdown").startsWith(QStringLiteral("0:1"))) << text(view, "sleepCountdown").toStdString();
    model->setSleepTimer(SleepTimer::untilTime(model->now().addSecs(10800), 30));
    EXPECT_FALSE(item(view, "sleepCountdown")->isVisible());

    Recorder::Status recording;
    recording.isRecording = true;
    recording.started = model->now().addSecs(-65);
    recording.file = QStringLiteral("Радіо Рокс 2026-12-26.mp3");
    recording.isSavingSong = true;
    model->setRecordingStatus(recording);
    EXPECT_EQ(symbol(view, "recordButton"), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(text(view, "recordingTime"), QStringLiteral("1:05"));
    EXPECT_FALSE(item(view, "savingSong")->isVisible()) << "the timer wins over the saving glyph";
    recording.started.reset();
    model->setRecordingStatus(recording);
    EXPECT_TRUE(item(view, "savingSong")->isVisible());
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
    const QPointF left = slider->mapToScene(QPointF(4, slider->height() / 2));
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, left.toPoint());
    EXPECT_TRUE(PeerTools::waitFor([&] { return model->volume() < 0.2; }, 2000)) << model->volume();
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
    levels->setSettlingTime(std::chrono::milliseconds(300));

    model->setCurrentStation(roks());
    model->setState(PlaybackState::connecting);
    QTest::qWait(50);
    EXPECT_FALSE(levels->running()) << "no frames while only connecting";

    model->setState(PlaybackState::playing);
    EXPECT_TRUE(levels->running());
    EXPECT_TRUE(PeerTools::waitFor([&] { return !levels->levels().isEmpty(); }, 2000));

    model->setState(PlaybackState::paused);
    QTest::qWait(100);
    EXPECT_TRUE(levels->running()) << "settling after the pause";
    EXPECT_TRUE(PeerTools::waitFor([&] { return !levels->running(); }, 2000));
}

TEST_F(PlayerBarTest, Screenshots)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    for (bool dark : {false, true}) {
        setDark(dark);
        const QString suffix = dark ? QStringLiteral("Dark") : QString();
        model->setCurrentStation(std::nullopt);
        model->setTrack(std::nullopt);
        model->setState(PlaybackState::stopped);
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
        const QPoint centre = play->mapToScene(QPointF(6, 6)).toPoint();
        EXPECT_LT(Screenshot::distance(shot->pixelColor(centre), QGuiApplication::palette().color(QPalette::Highlight)), 40);

        model->setCurrentStation(roks());
        model->setState(PlaybackState::connecting);
        QMetaObject::invokeMethod(view.root(), "nudge");
        ASSERT_TRUE(view.take(QStringLiteral("PlayerBarConnecting") + suffix));

        model->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
        model->setState(PlaybackState::playing);
        QTest::qWait(120);
        QMetaObject::invokeMethod(view.root(), "nudge");
        shot = view.take(QStringLiteral("PlayerBarPlaying") + suffix);
        ASSERT_TRUE(shot) << shot.error();
        // The spectrum's loud band stands in the station's tint.
        const QQuickItem *spectrum = item(view, "playerSpectrum");
        ASSERT_TRUE(spectrum);
        const QPoint band = spectrum->mapToScene(QPointF(13, 12)).toPoint();
        const QColor tint = QColor::fromHsvF(float(StationPalette(roks().id).hue), 0.7F, 0.85F);
        EXPECT_LT(Screenshot::distance(shot->pixelColor(band), tint), 60);

        model->setState(PlaybackState::paused);
        QMetaObject::invokeMethod(view.root(), "nudge");
        ASSERT_TRUE(view.take(QStringLiteral("PlayerBarPaused") + suffix));
        model->setState(PlaybackState::failure(QStringLiteral("Станція не відповідає: з’єднання відхилено")));
        QMetaObject::invokeMethod(view.root(), "nudge");
        ASSERT_TRUE(view.take(QStringLiteral("PlayerBarFailed") + suffix));
    }
}

} // namespace
