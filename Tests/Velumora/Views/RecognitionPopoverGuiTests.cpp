// The recognize button and its popover over the real model with a recognizer the test answers, on
// a real X server: each state (not set up, ready, listening, found with its cover, not found,
// failed, paused) clicked as a listener would, with what the clicks did to the model, the
// recognizer, the clipboard and the browser; and a screenshot of each.
#include "NowPlayingHarness.h"

#include "Velumora/Model/RecognitionResultPrinter.h"
#include "Support/Screenshot.h"
#include "Velumora/Model/TrackModelHarness.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/Metadata/TrackLinks.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QQuickItem>
#include <QTest>

// Drives real QML with synthetic mouse and key events and checks what reaches the model and the
// recognizer. Each test runs on one fixture, which builds an AppModel around a recognizer under
// the test's control, loads a window holding just the player bar and sets the player to playing. A
// click travels through the QML into the model and arrives as an entry in recognizer->requests;
// that request stays open until the test calls answer(), so the listening state can be inspected
// at leisure. Items are found by name, so the names used here must match those in the QML.
VELUMORA_USES_X_DISPLAY();

namespace {

// The model is a required property, so load() must be given modelProperty() or the root cannot be
// created. The bar sits at the bottom edge, which leaves the rest of the window above it for the
// popover.
const QByteArray barWindow = QByteArrayLiteral(R"(
import QtQuick
import Velumora

Rectangle {
    id: root
    required property AppModel model
    color: Theme.page
    PlayerBar {
        objectName: "playerBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: root.model
    }
}
)");

// Addresses the desktop would have opened.
class OpenedAddresses : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot taking a QUrl.
    // Q_OBJECT in a .cpp file is also why the .moc file is included at the end.
    void open(const QUrl &url) { opened << url; }

public:
    // Kept in the order of opening, so a test can compare a whole series of clicks with one list.
    QList<QUrl> opened;
};

// A song with an Apple Music address but none for Spotify or YouTube, whose links TrackLinks makes
// from the track alone. The long title exercises wrapping.
RecognizedSong foundSong()
{
    RecognizedSong song;
    song.track = TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Без бою — довга назва пісні, що займає цілих два рядки")};
    song.details = TrackDetails{QUrl(QStringLiteral("https://covers.example/oe.jpg")),
                                QUrl(QStringLiteral("https://music.apple.com/ua/album/1?i=2")), std::nullopt, std::nullopt};
    song.web = QUrl(QStringLiteral("https://lis.tn/bez-boyu"));
    return song;
}

// A red square with a yellow middle that tests can look for by colour. The yellow runs from 32 to
// 95 both ways, 64 x 64 = 4096 of 16384 pixels, a quarter of the picture.
QImage coverImage()
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(QColor(200, 60, 40));
    for (int y = 32; y < 96; ++y)
        for (int x = 32; x < 96; ++x)
            image.setPixelColor(x, y, QColor(250, 210, 60));
    return image;
}

class RecognitionPopoverTest : public NowPlayingHarness {
protected:
    // The model comes before the view, because the QML binds to it while loading. The player is
    // set to playing only afterwards, so the bar has to follow the change through its bindings.
    void SetUp() override
    {
        NowPlayingHarness::SetUp();
        AppModelServices services;
        // Reads the fixture's clock at each call, so a change to it is seen by the model without
        // rebuilding anything.
        services.now = [this] { return clock; };
        services.recognizer = recognizer;
        model = std::make_unique<AppModel>(harnessCatalog(), settings.suite(), engine, nullptr, std::move(services));
        // Enough heard audio for a recognition to start at once.
        engine->audio = SpectrumMeter::RecentAudio{QList<float>(8000, 0.2F), 1000};
        view = std::make_unique<ScreenshotView>(QSize(1000, 340));
        ViewSetup::prepare(view->engine());
        const auto loaded = view->load(barWindow, modelProperty());
        ASSERT_TRUE(loaded) << loaded.error();
        model->player()->setCurrentStation(roks());
        model->player()->setState(PlaybackState::playing);
    }
    // The view goes first: its items are bound to the model, which must still exist while they are
    // destroyed.
    void TearDown() override
    {
        view.reset();
        NowPlayingHarness::TearDown();
    }

    // Searched from the window, so that the popover's items (on the window's overlay) are found.
    QQuickItem *item(const char *name) { return Screenshot::findItem(&view->window(), QString::fromLatin1(name)); }
    // An item that does not exist counts as not shown, just like a hidden one. isVisible() also
    // takes the parents into account, so content of a closed popover is not shown. When an item is
    // renamed in the QML, the checks that expect false need the new name too.
    bool shows(const char *name)
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    QObject *popover() { return item("recognizeButton")->property("popover").value<QObject *>(); }
    // Qt's "opened" is stricter than "visible": it is true only while no enter or exit transition
    // is running.
    bool popoverOpen() { return popover()->property("opened").toBool(); }
    // Sends the press to the window at the item's centre, not to the item itself, so a disabled or
    // covered item reacts as it would for a user. An item 40 x 20 at scene position (100, 300) is
    // clicked at (120, 310). A failed ASSERT here leaves only this helper; the calling test goes
    // on.
    void click(const char *name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        QTest::mouseClick(&view->window(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        // Delivers queued signals and events, so that the caller can check the outcome on its next
        // line.
        QCoreApplication::processEvents();
    }
    // Keys typed into the focused field.
    void type(const char *text)
    {
        // The keys go to whichever item has the focus, so the field must be clicked first. Each
        // char is one key, which limits the text to ASCII.
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&view->window(), *c);
        QCoreApplication::processEvents();
    }
    // Answers the newest request: with two in the list, index 1. Answered requests stay in the
    // list, so its size is the number of requests since the test began. The check keeps an empty
    // list from giving index -1.
    void answer(const RecognitionResult &result)
    {
        ASSERT_FALSE(recognizer->requests.isEmpty());
        recognizer->answer(recognizer->requests.size() - 1, result);
        QCoreApplication::processEvents();
    }
    // The popover's state, settled, as a picture; checks that the popover is drawn above the bar.
    void screenshot(const char *name)
    {
        // A picture taken during a fade would mix the card with what lies behind it, so both the
        // transition and the opacity must have finished.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popoverOpen() && popover()->property("opacity").toDouble() == 1.0; }, 3000));
        const auto shot = view->take(QString::fromLatin1(name));
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        // The page colour is sampled from the top left corner instead of being written down, so
        // the checks do not depend on the theme's values. The corner must stay free of other
        // content.
        const QColor page = Screenshot::meanColor(*shot, QRect(4, 4, 20, 20));
        auto *card = qobject_cast<QQuickItem *>(popover()->property("contentItem").value<QObject *>());
        ASSERT_TRUE(card);
        const QRectF area = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_GT(area.width(), 290);
        // Something is drawn on the card: its texts differ from the plain page around it.
        EXPECT_GT(Screenshot::countNear(*shot, area.toRect(), page, 8), 0);
        // The limit is the card's full pixel count, 60000 for a card of 300 x 200. Reaching it
        // would mean that every pixel has the page's colour and nothing was drawn.
        EXPECT_LT(Screenshot::countNear(*shot, area.toRect(), page, 8), int(area.width() * area.height()));
    }

    // Shared with the model, so the test answers the same object the model asks. It is created
    // with the fixture, before SetUp() passes it on.
    std::shared_ptr<HeldRecognizer> recognizer = std::make_shared<HeldRecognizer>();
    std::unique_ptr<ScreenshotView> view;
};

TEST_F(RecognitionPopoverTest, NotSetUpTheButtonSaysWhatToDoAndTheTokenIsEnteredInThePopover)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    recognizer->configured = false;
    model->recognition()->setRecognitionToken(QString()); // announces the state
    // Setting the empty token above may be recorded as well. Clearing the list lets the later
    // comparison see the typed token alone.
    recognizer->tokens.clear();
    ASSERT_TRUE(view->take(QStringLiteral("RecognizeButtonNotConfigured")));
    EXPECT_TRUE(item("recognizeButton")->property("help").toString().contains(QStringLiteral("ключ")));

    click("recognizeButton");
    ASSERT_EQ(recognizer->requests.size(), 1) << "the listener's request still asks, and learns why not";
    answer(RecognitionResult::refused(QStringLiteral("not configured")));
    EXPECT_TRUE(popoverOpen());
    EXPECT_TRUE(shows("notAllowed"));
    EXPECT_TRUE(shows("tokenEntry"));
    EXPECT_FALSE(shows("retryRecognition")) << "a refusal offers no retry";
    EXPECT_EQ(item("notAllowedTitle")->property("text").toString(), QStringLiteral("Розпізнавання не налаштоване"));
    screenshot("RecognitionPopoverNotConfigured");

    // The link to where tokens are issued.
    OpenedAddresses browser;
    // The handler holds for the whole process and points at a local object, so it must be unset
    // before the test returns. That is why the check in between is an EXPECT, which does not leave
    // the test early.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    click("tokenPageLink");
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://tokens.example/"))});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Typed and saved: the token goes to the recognizer (never into the field's shown text), and
    // the song is asked for at once.
    click("tokenField");
    type("my-token-1");
    // 2 is the value of TextInput.Password.
    EXPECT_EQ(item("tokenField")->property("echoMode").toInt(), 2) << "a password field";
    click("saveToken");
    EXPECT_EQ(recognizer->tokens, QStringList{QStringLiteral("my-token-1")});
    EXPECT_TRUE(model->recognition()->recognitionConfigured());
    EXPECT_TRUE(item("tokenField")->property("text").toString().isEmpty());
    // The first request came from the button, the second from saving the token, with no further
    // click.
    ASSERT_EQ(recognizer->requests.size(), 2);
    EXPECT_TRUE(shows("listening"));
    EXPECT_FALSE(shows("tokenEntry"));
}

// Opens the popover through its "visible" property, because a click on the button would start a
// recognition and the ready state would be gone.
TEST_F(RecognitionPopoverTest, ReadyThePopoverHoldsTheRetryButtonAlone)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ASSERT_TRUE(view->take(QStringLiteral("RecognizeButtonReady")));
    EXPECT_TRUE(item("recognizeButton")->isEnabled());
    EXPECT_DOUBLE_EQ(item("recognizeButton")->opacity(), 1.0);
    EXPECT_EQ(item("recognizeButton")->property("help").toString(), QStringLiteral("Що це за пісня?"));

    // Opened with no outcome yet and nothing running: only "Спробувати ще".
    popover()->setProperty("visible", true);
    EXPECT_TRUE(shows("retryRecognition"));
    for (const char *name : {"listening", "foundSong", "notAllowed", "tokenEntry", "failed", "notFound", "noSound"})
        EXPECT_FALSE(shows(name)) << name;
    screenshot("RecognitionPopoverReady");
    click("retryRecognition");
    EXPECT_EQ(recognizer->requests.size(), 1);
    EXPECT_TRUE(model->recognition()->isRecognizing());
}

TEST_F(RecognitionPopoverTest, ListeningThenFoundWithItsCoverLinksAndCopy)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    click("recognizeButton");
    ASSERT_EQ(recognizer->requests.size(), 1);
    EXPECT_TRUE(model->recognition()->isRecognizing());
    EXPECT_TRUE(popoverOpen());
    EXPECT_TRUE(shows("listening"));
    EXPECT_FALSE(shows("retryRecognition"));
    screenshot("RecognitionPopoverListening");

    // A second click while it listens starts nothing.
    popover()->setProperty("visible", false);
    // The popover was closed just before, so this click has something to do: it opens the popover
    // again, while the request count stays at one.
    click("recognizeButton");
    EXPECT_EQ(recognizer->requests.size(), 1);
    EXPECT_TRUE(popoverOpen());

    const RecognizedSong song = foundSong();
    answer(RecognitionResult::foundSong(song));
    EXPECT_EQ(model->player()->track(), song.track) << "the station sends no titles: the song is the track on air";
    // The cover is handed over directly, so the check does not depend on a download. It follows
    // the answer because the song must already be the track on air.
    model->trackFlow()->setTrackCover(coverImage());
    EXPECT_TRUE(shows("foundSong"));
    EXPECT_TRUE(shows("foundCover"));
    EXPECT_EQ(item("foundTitle")->property("text").toString(), song.track.title);
    EXPECT_EQ(item("foundArtist")->property("text").toString(), *song.track.artist);
    EXPECT_FALSE(shows("retryRecognition")) << "found offers no retry";
    screenshot("RecognitionPopoverFound");
    // The cover is drawn: its yellow middle is there.
    const auto shot = view->take(QStringLiteral("RecognitionPopoverFound"));
    ASSERT_TRUE(shot);
    QQuickItem *cover = item("foundCover");
    const QRect coverArea = cover->mapRectToScene(QRectF(0, 0, cover->width(), cover->height())).toRect();
    // If the whole cover is drawn, a quarter of it is yellow: at 48 x 48 that is 24 x 24 = 576
    // pixels. The limit of 200 and the tolerance of 30 leave room for scaling and blended edges.
    EXPECT_GT(Screenshot::countNear(*shot, coverArea, QColor(250, 210, 60), 30), 200);

    OpenedAddresses browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    click("appleMusicLink");
    click("spotifyLink");
    click("youTubeLink");
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(browser.opened, (QList<QUrl>{TrackLinks::appleMusic(song.track, song.details), TrackLinks::spotify(song.track),
                                           TrackLinks::youTube(song.track)}));
    // This address comes from the song's details; it could not be put together from artist and
    // title.
    EXPECT_EQ(browser.opened.first(), QUrl(QStringLiteral("https://music.apple.com/ua/album/1?i=2")));

    // Known text goes in first, so that the check below can pass only if the click really wrote to
    // the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click("copyFoundTitle");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Океан Ельзи — ") + song.track.title);
}

// Takes one popover through several outcomes in a row, so each state must also clear away the one
// before it. The request count rises by one with each retry, from 1 to 3.
TEST_F(RecognitionPopoverTest, NotFoundAndFailedOfferARetry)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    click("recognizeButton");
    answer(RecognitionResult::notFound);
    EXPECT_TRUE(shows("notFound"));
    EXPECT_TRUE(shows("retryRecognition"));
    screenshot("RecognitionPopoverNotFound");
    click("retryRecognition");
    ASSERT_EQ(recognizer->requests.size(), 2);
    EXPECT_TRUE(shows("listening"));

    const QString message = QStringLiteral("Немає зв’язку зі службою розпізнавання. Перевірте інтернет і спробуйте ще раз.");
    answer(RecognitionResult::failure(message, QStringLiteral("Network 2")));
    EXPECT_TRUE(shows("failed"));
    EXPECT_EQ(item("failureMessage")->property("text").toString(), message);
    // As plain text, a message that contains markup is shown literally instead of being
    // interpreted.
    EXPECT_EQ(item("failureMessage")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(shows("retryRecognition"));
    screenshot("RecognitionPopoverFailed");
    EXPECT_FALSE(Screenshot::shownTexts(&view->window()).join(u' ').contains(QStringLiteral("Network 2"))) << "the details are not shown";
    click("retryRecognition");
    EXPECT_EQ(recognizer->requests.size(), 3);

    // A refused token asks for another one.
    answer(RecognitionResult::refused(QStringLiteral("AudD 900")));
    EXPECT_EQ(model->recognition()->recognitionTrouble(), RecognitionTrouble::notAllowed);
    EXPECT_TRUE(shows("tokenEntry"));
    // The same refusal has another title when no token was set up, so the title is what tells the
    // two cases apart.
    EXPECT_EQ(item("notAllowedTitle")->property("text").toString(), QStringLiteral("Служба розпізнавання не прийняла ключ"));
    screenshot("RecognitionPopoverTokenRefused");
    // What cannot be a token is said so, and goes nowhere.
    recognizer->acceptsTokens = false;
    click("tokenField");
    type("two words");
    click("saveToken");
    EXPECT_TRUE(shows("tokenRejected"));
    // An accepted token starts a request at once; a rejected one must leave the count where it
    // was.
    EXPECT_EQ(recognizer->requests.size(), 3);
}

// A recognition is finished before pausing, so that the popover has content to keep.
TEST_F(RecognitionPopoverTest, WhilePausedTheButtonIsDimAndIgnoresClicks)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    click("recognizeButton");
    answer(RecognitionResult::notFound);
    model->player()->setState(PlaybackState::paused);
    QCoreApplication::processEvents();
    EXPECT_FALSE(item("recognizeButton")->isEnabled());
    EXPECT_DOUBLE_EQ(item("recognizeButton")->opacity(), 0.35);
    // The open popover keeps its last content, with the retry button disabled.
    EXPECT_TRUE(shows("notFound"));
    EXPECT_FALSE(item("retryRecognition")->isEnabled());
    screenshot("RecognitionPopoverPaused");
    // Closed first, so that a popover opened by the ignored click would be noticed.
    popover()->setProperty("visible", false);
    click("recognizeButton");
    EXPECT_EQ(recognizer->requests.size(), 1);
    EXPECT_FALSE(popoverOpen());
}

TEST_F(RecognitionPopoverTest, NoSoundYetWhenTheWaitForAudioRunsOut)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    Recognition::Timings timings;
    timings.soundStep = std::chrono::milliseconds(5);
    // Long enough to outlast the click, which makes the popover's content as it opens (slow
    // under the sanitizers).
    timings.soundWait = std::chrono::milliseconds(1500);
    // Must be set before the click, which starts the wait.
    model->recognition()->setTimings(timings);
    // With no audio the recognition waits instead of asking, and no request reaches the
    // recognizer.
    engine->audio.reset();
    click("recognizeButton");
    EXPECT_TRUE(shows("listening")) << "waiting for sound is listening too";
    // qWaitFor keeps the event loop running, so timers can fire. Its limit is four times the 1500
    // ms wait, leaving slack for slow machines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->recognition()->isRecognizing(); }, 6000));
    EXPECT_EQ(model->recognition()->result(), RecognitionResult(RecognitionResult::noSound));
    EXPECT_TRUE(recognizer->requests.isEmpty());
    EXPECT_TRUE(shows("noSound"));
    EXPECT_TRUE(shows("retryRecognition"));
    screenshot("RecognitionPopoverNoSound");
    engine->audio = SpectrumMeter::RecentAudio{QList<float>(8000, 0.2F), 1000};
    click("retryRecognition");
    // Sound is back, so the request is there right after the click, without another wait.
    EXPECT_EQ(recognizer->requests.size(), 1);
}

// In the tray panel the popover opens below the button and stays inside the narrow window.
TEST_F(RecognitionPopoverTest, InTheTrayPanelThePopoverFitsTheWindow)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // A second window on the same model. The fixture's own view stays alive, and item() and
    // click() search only that one, so this test finds and clicks its items through
    // panel.window().
    ScreenshotView panel(QSize(320, 600));
    ViewSetup::prepare(panel.engine());
    const auto loaded = panel.load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/TrayPanel.qml")), modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(panel.take(QStringLiteral("RecognitionPanelBefore")));
    QQuickItem *button = Screenshot::findItem(&panel.window(), QStringLiteral("panelRecognize"));
    ASSERT_TRUE(button);
    QTest::mouseClick(&panel.window(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QCoreApplication::processEvents();
    ASSERT_EQ(recognizer->requests.size(), 1);
    // The recognizer is shared by both windows, so the usual helper answers a request made from
    // the panel.
    answer(RecognitionResult::foundSong(foundSong()));
    auto *popup = button->property("popover").value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 3000));
    const auto shot = panel.take(QStringLiteral("RecognitionPopoverInPanel"));
    ASSERT_TRUE(shot) << shot.error();
    auto *card = qobject_cast<QQuickItem *>(popup->property("contentItem").value<QObject *>());
    ASSERT_TRUE(card);
    const QRectF area = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    EXPECT_GE(area.left(), 0);
    EXPECT_LE(area.right(), 320);
    // Compares the card's top with the button's lower edge, both in scene coordinates.
    EXPECT_GT(area.top(), button->mapToScene(QPointF(0, button->height())).y()) << "below the button";
    QQuickItem *title = Screenshot::findItem(&panel.window(), QStringLiteral("foundTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    // The title's right edge must lie within the 320 wide window. The long title would run past it
    // if it did not wrap or get cut to the card's width.
    EXPECT_LE(title->mapToScene(QPointF(title->width(), 0)).x(), 320);
}

} // namespace

#include "RecognitionPopoverGuiTests.moc"
