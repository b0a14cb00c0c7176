// The sound controls on a real X server over the real model with a fake engine: the Sound tab's
// pickers, switch and band sliders, the player bar's output panel and the network speakers, each
// clicked and checked on the model; screenshots of the tab, the panel and the sleep, equalizer
// and output menus in light and dark. With the real engine playing a loopback stream into a
// private PulseAudio server: choosing an output in the tab moves the stream there, and a chosen
// output that goes away sends it to the system's output until it returns.
#include "NowPlayingHarness.h"
#include "SettingsTabWindow.h"

#include "Support/IcecastServer.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/App/Adapters/SystemOutputDevices.h"
#include "Velumora/Model/ViewModels/EqualizerBandsModel.h"
#include "Velumora/Model/Ports/OutputDevices.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/EqualizerPreset.h"

#include <QQuickItem>
#include <QTest>

// Small QML windows are loaded around an AppModel, and a choice is followed from the control
// through model->sound() to what plays the sound. SoundSettingsTest and its ListedDevices share
// one editable device list; an edit stays unseen by the model until something reads the list
// again, so tests call refreshOutputs() or open a control that does. SoundSettingsOnAir instead
// asks the sound server which sink the stream is on, polling because the move happens in another
// process. Controls are found by objectName and menu entries by their Ukrainian text, so renaming
// either in the QML breaks the lookups here.
VELUMORA_USES_X_DISPLAY();

namespace {

// At x 20 and 580 wide, the tab ends at 600 in the 620 pixel windows, leaving a 20 pixel margin on
// each side. Screenshots relies on that margin when it samples the bare window at (5, 5).
const QByteArray tabWindow = settingsTabWindow(R"(
    SoundSettingsTab {
        objectName: "tab"
        x: 20
        y: 20
        width: 580
        model: root.model
    }
)");

// The bar hangs on the window's bottom edge, so the rest of the window's height is free for the
// panel and menus it opens.
const QByteArray barWindow = settingsTabWindow(R"(
    PlayerBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: root.model
    }
)");

// The application menu's equalizer and output menus, opened from a button.
const QByteArray menusWindow = settingsTabWindow(R"(
    Button {
        id: equalizerOpener
        objectName: "equalizerOpener"
        x: 20
        y: 20
        text: "Equalizer"
        onClicked: equalizer.popup(equalizerOpener, 0, height)
        EqualizerMenu { id: equalizer; objectName: "equalizerMenu"; model: root.model }
    }
    Button {
        id: outputOpener
        objectName: "outputOpener"
        x: 260
        y: 20
        text: "Output"
        onClicked: output.popup(outputOpener, 0, height)
        OutputMenu { id: output; objectName: "outputMenu"; model: root.model }
    }
)");

// The devices the test lists, as the sound server would.
class ListedDevices final : public OutputDevices {
public:
    // Hands out the list as it is at the moment of the call. A later edit of devices does not
    // reach a list that was already returned.
    QList<OutputDevice> outputs() override { return devices; }
    // The picker shows this name in brackets after its entry for the system's output. It matches
    // none of the listed devices, so a label with it can't be mistaken for a chosen one.
    std::optional<QString> defaultOutputName() override { return QStringLiteral("Вбудоване аудіо"); }
    // The callback is dropped, so the model hears nothing of a changed list. A test that edits
    // devices must call refreshOutputs() or open something that reads the list.
    void observe(std::function<void()>) override {}
    QList<OutputDevice> devices;
};

// The network flag alone makes a device a network speaker here; an id that starts with raop_output
// does not set it.
OutputDevice device(const QString &id, const QString &name, bool network = false)
{
    OutputDevice made;
    made.id = id;
    made.name = name;
    made.isAirPlay = network;
    return made;
}

class SoundSettingsTest : public NowPlayingHarness {
protected:
    void SetUp() override
    {
        // The base goes first, because the model built below uses the harness's clock, settings
        // and engine and takes the place of any model already held.
        NowPlayingHarness::SetUp();
        // Both are local devices, so each test starts without network speakers and appends one
        // itself when it needs it.
        devices->devices = {device(QStringLiteral("alsa_output.usb"), QStringLiteral("USB Audio")),
                            device(QStringLiteral("alsa_output.phones"), QStringLiteral("Навушники"))};
        AppModelServices services;
        // Reads the fixture's clock at each call through this, not a copy taken here, so a test
        // that moves the clock moves the model's time too.
        services.now = [this] { return clock; };
        // The model and the fixture share this one object, which is how a test's edit of
        // devices->devices becomes the model's next reading.
        services.outputDevices = devices;
        model = std::make_unique<AppModel>(harnessCatalog(), settings.suite(), engine, nullptr, std::move(services));
    }
    QQuickItem *item(ScreenshotView &view, const QString &name) { return Screenshot::findItem(&view.window(), name); }
    void click(ScreenshotView &view, QQuickItem *target)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // after a missed click and may report further failures.
        ASSERT_TRUE(target);
        clickCentre(view, target);
    }
    void click(ScreenshotView &view, const char *name)
    {
        // Looked up anew at each call, since some rows, such as the speakers' list, come into
        // being only after an earlier click.
        QQuickItem *target = item(view, QString::fromLatin1(name));
        ASSERT_TRUE(target) << name;
        click(view, target);
    }
    // Opens the menu below a picker or button; its entries.
    QList<QQuickItem *> open(ScreenshotView &view, const char *button, const char *menuName)
    {
        click(view, button);
        // A Qt Quick popup is a QObject and not an item, so it is searched for among the root's
        // child objects and not with item().
        QObject *menu = view.root()->findChild<QObject *>(QString::fromLatin1(menuName));
        // Waits for opened, which turns true when the opening transition is over, so entries are
        // not clicked while still moving. ASSERT macros need a void function, hence the added
        // failure and the empty list, for which choose() then reports a missing entry as well.
        if (!menu || !QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000)) {
            ADD_FAILURE() << menuName << " did not open";
            return {};
        }
        // A picker's list makes its rows as it lays out.
        settle(view);
        return Screenshot::menuItems(menu);
    }
    // Clicks the entry with that text of an open menu.
    void choose(ScreenshotView &view, const QList<QQuickItem *> &entries, const QString &text)
    {
        // The text must match exactly, and the first match wins. Two devices with the same name
        // could not be told apart here.
        for (QQuickItem *entry : entries)
            if (entry->property("text").toString() == text) {
                click(view, entry);
                // The choice reaches the model once the event loop is back.
                QCoreApplication::processEvents();
                // Leaves at once, because the click may have closed the menu and the remaining
                // entries should not be touched after that.
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    // Made together with the fixture, before SetUp() fills it.
    std::shared_ptr<ListedDevices> devices = std::make_shared<ListedDevices>();
};

TEST_F(SoundSettingsTest, TheOutputPickerChoosesWhereTheSoundGoes)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(620, 560));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(tabWindow, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(snap(view, QStringLiteral("SoundSettingsBeforeClicks")));
    EXPECT_EQ(model->sound()->outputs(), devices->devices) << "the tab read the devices as it showed";
    // The picker's own text property stays empty even though a label is drawn, so labels are
    // checked through shownTexts() and not through text.
    EXPECT_EQ(item(view, QStringLiteral("outputPicker"))->property("text").toString(), QString());
    EXPECT_EQ(Screenshot::shownTexts(item(view, QStringLiteral("outputPicker"))), QStringList{QStringLiteral("Як у системі (Вбудоване аудіо)")});

    choose(view, open(view, "outputPicker", "outputPickerMenu"), QStringLiteral("Навушники"));
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("alsa_output.phones"));
    // Guards the last() below, which must not be called on an empty list.
    ASSERT_FALSE(engine->outputs.isEmpty());
    // The fake engine keeps the outputs it was given in order, so the last one is where the sound
    // goes now.
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("alsa_output.phones"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Screenshot::shownTexts(item(view, QStringLiteral("outputPicker"))) == QStringList{QStringLiteral("Навушники")}; }, 2000));

    // Gone: the picker keeps the choice under its own entry; choosing the system's output clears it.
    devices->devices.removeLast();
    // The phones were the second of two devices, so removeLast() took away the chosen one. The
    // model learns of it only through this call.
    model->sound()->refreshOutputs();
    // With the device off the list there is no name left to show, so a general label stands in for
    // it while the choice is kept.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Screenshot::shownTexts(item(view, QStringLiteral("outputPicker"))) == QStringList{QStringLiteral("Вибраний пристрій (зараз недоступний)")};
    }, 2000));
    choose(view, open(view, "outputPicker", "outputPickerMenu"), QStringLiteral("Як у системі (Вбудоване аудіо)"));
    // No value means following the system's output. That differs from a chosen id whose device is
    // missing, which still holds a value.
    EXPECT_EQ(model->sound()->outputID(), std::nullopt);
}

TEST_F(SoundSettingsTest, NetworkSpeakersShowOnlyWhenTheServerHasSomeAndAreChosenFromTheirList)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(620, 560));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(tabWindow, modelProperty()));
    ASSERT_TRUE(snap(view, QStringLiteral("SoundSettingsNoSpeakers")));
    // The row exists from the start and is merely hidden, so the lookup finds it and visibility is
    // what gets checked.
    EXPECT_FALSE(item(view, QStringLiteral("networkSpeakersRow"))->isVisible());
    EXPECT_FALSE(item(view, QStringLiteral("networkSpeakersNote"))->isVisible()) << "a note about a button that is not there";

    devices->devices.append(device(QStringLiteral("raop_output.kitchen"), QStringLiteral("Кухня"), true));
    model->sound()->refreshOutputs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(view, QStringLiteral("networkSpeakersRow"))->isVisible(); }, 2000));
    EXPECT_TRUE(item(view, QStringLiteral("networkSpeakersNote"))->isVisible());
    const QList<QQuickItem *> speakers = open(view, "networkSpeakersButton", "networkSpeakersMenu");
    // The model now lists three devices, but one alone has the network flag, so one entry is
    // expected.
    ASSERT_EQ(speakers.size(), 1) << "only the network speakers";
    choose(view, speakers, QStringLiteral("Кухня"));
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("raop_output.kitchen"));
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("raop_output.kitchen"));
}

TEST_F(SoundSettingsTest, TheEqualizerSwitchPresetPickerAndBandsWriteTheModel)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(620, 560));
    ViewSetup::prepare(view.engine());
    ASSERT_TRUE(view.load(tabWindow, modelProperty()));
    ASSERT_TRUE(snap(view, QStringLiteral("SoundSettingsEqualizerOff")));
    QQuickItem *bands = item(view, QStringLiteral("equalizerBands"));
    QQuickItem *presets = item(view, QStringLiteral("presetPicker"));
    ASSERT_TRUE(bands && presets);
    EXPECT_FALSE(bands->isEnabled());
    EXPECT_DOUBLE_EQ(bands->opacity(), 0.45);
    EXPECT_FALSE(presets->isEnabled()) << "the preset waits for the equalizer";

    // The switch sits at the trailing edge of its row, as every settings switch does.
    QQuickItem *toggle = item(view, QStringLiteral("equalizerSwitchControl"));
    QQuickItem *row = item(view, QStringLiteral("equalizerSwitch"));
    ASSERT_TRUE(toggle && row);
    // Maps the switch's right edge into the row's coordinates; it may miss the row's right edge by
    // one pixel at most.
    EXPECT_NEAR(toggle->mapToItem(row, QPointF(toggle->width(), 0)).x(), row->width(), 1);
    // The left edge must lie in the right half too. A switch stretched over the whole row would
    // pass the check above but fail this one.
    EXPECT_GT(toggle->mapToItem(row, QPointF(0, 0)).x(), row->width() / 2);
    click(view, "equalizerSwitchControl");
    EXPECT_TRUE(model->sound()->equalizerEnabled());
    EXPECT_TRUE(bands->isEnabled());
    EXPECT_TRUE(presets->isEnabled());

    const EqualizerPreset rock = *EqualizerPreset::preset(QStringLiteral("rock"));
    choose(view, open(view, "presetPicker", "presetPickerMenu"), rock.title());
    EXPECT_EQ(model->sound()->equalizerPreset(), rock.id());
    EXPECT_EQ(model->sound()->equalizerGains(), rock.gainList());
    QQuickItem *first = item(view, QStringLiteral("band-0"));
    ASSERT_TRUE(first);
    // Checks the first slider against the preset's first gain, so the sliders must have been
    // refreshed by the preset and not just the model.
    EXPECT_DOUBLE_EQ(first->property("value").toDouble(), double(rock.gains()[0])) << "the knob follows the preset";

    // A key on a band slider: one step, kept in half decibels, and the preset becomes one's own.
    QQuickItem *band = item(view, QStringLiteral("band-4"));
    ASSERT_TRUE(band);
    // Key events are sent to the window, which passes them to the item with active focus; without
    // this the key would not reach the slider.
    band->forceActiveFocus();
    const float before = model->sound()->equalizerGains().at(4);
    QTest::keyClick(&view.window(), Qt::Key_Up);
    QCoreApplication::processEvents();
    const float after = model->sound()->equalizerGains().at(4);
    EXPECT_GT(after, before);
    // A multiple of a half doubles to a whole number: 3.5 gives 7, while 3.3 gives 6.6 and would
    // fail. Halves are exact in a float, so comparing with == is sound.
    EXPECT_EQ(after * 2, std::round(after * 2)) << after;
    EXPECT_DOUBLE_EQ(band->property("value").toDouble(), double(after)) << "the knob sits on the model's step";
    // Changing one band by hand drops the rock preset's id for the custom one, since the gains no
    // longer match any preset chosen by name.
    EXPECT_EQ(model->sound()->equalizerPreset(), QLatin1String(Sound::customPreset));
    EXPECT_EQ(Screenshot::shownTexts(presets), QStringList{QStringLiteral("Власний")});

    // A drag to a raw 3.3 dB lands on 3.5, and the knob snaps there.
    band->setProperty("value", 3.3);
    // Setting value from code does not emit moved, which a slider sends for the user's own
    // movement, so the signal is raised by hand. The model then rounds: 3.3 * 2 = 6.6, to 7,
    // halved to 3.5.
    QMetaObject::invokeMethod(band, "moved");
    EXPECT_FLOAT_EQ(model->sound()->equalizerGains().at(4), 3.5F);
    EXPECT_DOUBLE_EQ(band->property("value").toDouble(), 3.5);
    // The expected text comes from the model's own formatter and the default locale, so the check
    // holds whichever decimal mark the machine uses.
    EXPECT_EQ(Screenshot::shownTexts(item(view, QStringLiteral("gainText-4"))), QStringList{EqualizerBandsModel::gainText(3.5F, QLocale())});

    // A real drag of the knob, to the top: the band's most.
    const QPointF handle = band->mapToScene(QPointF(band->width() / 2, band->height() / 2));
    // The press lands at the slider's centre. Scene coordinates are used because the events go to
    // the window.
    QTest::mousePress(&view.window(), Qt::LeftButton, {}, handle.toPoint());
    // Ten moves of 8 pixels climb 80 pixels in all, so the slider sees a gradual drag and not one
    // jump.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&view.window(), (handle - QPointF(0, 8.0 * step)).toPoint());
    // Ends 20 pixels above the slider's top edge. The pointer is past the end of the track, so the
    // value stops at the maximum of 12 and does not depend on the exact pixel.
    QTest::mouseMove(&view.window(), band->mapToScene(QPointF(band->width() / 2, -20)).toPoint());
    // Released at the point of the last move, so that letting go does not change the value again.
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, band->mapToScene(QPointF(band->width() / 2, -20)).toPoint());
    EXPECT_FLOAT_EQ(model->sound()->equalizerGains().at(4), 12.0F);

    click(view, "equalizerSwitchControl");
    EXPECT_FALSE(model->sound()->equalizerEnabled());
    EXPECT_EQ(model->sound()->equalizerPreset(), QLatin1String(Sound::customPreset)) << "off keeps the gains";
}

TEST_F(SoundSettingsTest, ThePlayerBarsOutputPanelChoosesARowAndReadsTheDevicesAsItOpens)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    ScreenshotView view(QSize(1000, 420));
    ViewSetup::prepare(view.engine());
    const auto loaded = view.load(barWindow, modelProperty());
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(snap(view, QStringLiteral("OutputPanelClosed")));
    // Added after the window has loaded and without refreshOutputs(), so the count of three
    // further down proves that opening the panel read the list.
    devices->devices.append(device(QStringLiteral("raop_output.tv"), QStringLiteral("Телевізор"), true));

    click(view, "outputButton");
    QObject *panel = view.root()->findChild<QObject *>(QStringLiteral("outputPopover"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("opened").toBool(); }, 3000));
    EXPECT_EQ(model->sound()->outputs().size(), 3) << "the panel read the devices as it opened";
    EXPECT_TRUE(item(view, QStringLiteral("networkSpeakersLine"))->isVisible());
    QQuickItem *system = item(view, QStringLiteral("outputRow-0"));
    ASSERT_TRUE(system);
    // Row 0 is the system's output, checked because nothing has been chosen yet.
    EXPECT_TRUE(system->property("checked").toBool());

    // Rows after the first follow the device list shifted by one: row 1 is devices[0], the USB
    // Audio, and row 2 is devices[1], the phones.
    click(view, "outputRow-2");
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("alsa_output.phones"));
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("alsa_output.phones"));
    // Waits on visible, which stays true until the closing transition ends, so the next click on
    // the button meets a panel that is fully gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->property("visible").toBool(); }, 3000)) << "a choice closes the panel";

    click(view, "outputButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("opened").toBool(); }, 3000));
    EXPECT_TRUE(item(view, QStringLiteral("outputRow-2"))->property("checked").toBool());
    // The row does not exist yet, as opposed to being hidden, so the lookup itself must come back
    // null.
    EXPECT_FALSE(item(view, QStringLiteral("speakerRow-0"))) << "the speakers' list waits for its button";
    click(view, "networkSpeakersButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(view, QStringLiteral("speakerRow-0")) != nullptr; }, 2000));
    // Speaker rows are counted from 0 on their own, apart from the output rows; with one network
    // device there is no second.
    EXPECT_FALSE(item(view, QStringLiteral("speakerRow-1"))) << "only the network speakers";
    EXPECT_EQ(Screenshot::shownTexts(item(view, QStringLiteral("speakerRow-0"))), QStringList{QStringLiteral("Телевізор")});
    click(view, "speakerRow-0");
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("raop_output.tv"));

    // Without network speakers the line and its divider are gone.
    devices->devices.removeLast();
    // The removed device is the television just chosen, so the model is left with a choice that
    // matches nothing on its list.
    model->sound()->refreshOutputs();
    click(view, "outputButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->property("opened").toBool(); }, 3000));
    EXPECT_FALSE(item(view, QStringLiteral("networkSpeakersLine"))->isVisible());
    // The three rows are the system's output and the two local devices. The system's row stays
    // unchecked as well, because a missing choice is still a choice; clicking row 0 below is what
    // clears it.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(item(view, QStringLiteral("outputRow-%1").arg(row))->property("checked").toBool()) << "the chosen device is gone";
    click(view, "outputRow-0");
    EXPECT_EQ(model->sound()->outputID(), std::nullopt);
}

TEST_F(SoundSettingsTest, Screenshots)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    // The state is set once, before any window exists, and both the light and the dark round draw
    // from this same model.
    devices->devices.append(device(QStringLiteral("raop_output.kitchen"), QStringLiteral("Кухня"), true));
    model->sound()->setOutputID(QStringLiteral("alsa_output.phones"));
    model->sound()->choosePreset(*EqualizerPreset::preset(QStringLiteral("rock")));
    model->player()->setCurrentStation(roks());
    model->player()->setState(PlaybackState::playing);
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
    for (bool dark : {false, true}) {
        setDark(dark);
        const QString suffix = dark ? QStringLiteral("Dark") : QString();
        {
            // Each block holds its own view, so one window is destroyed before the next is made,
            // and each is created after setDark() has run.
            ScreenshotView view(QSize(620, 600));
            ViewSetup::prepare(view.engine());
            ASSERT_TRUE(view.load(tabWindow, modelProperty()));
            const auto shot = snap(view, QStringLiteral("SoundSettingsTab") + suffix);
            ASSERT_TRUE(shot) << shot.error();
            EXPECT_FALSE(Screenshot::isBlank(*shot));
            // This point lies outside the tab, which starts at (20, 20), so it shows the window's
            // own background. The small distance allowed absorbs slight differences in colour.
            EXPECT_LT(Screenshot::distance(shot->pixelColor(5, 5), QGuiApplication::palette().color(QPalette::Window)), 30);
            // The bands draw in the accent colour where the rock curve raises them.
            QQuickItem *band = item(view, QStringLiteral("band-0"));
            // A slider squeezed flat by the layout would still leave a picture that is not blank,
            // so its height is checked apart.
            EXPECT_GT(band->height(), 100);
            (void)open(view, "presetPicker", "presetPickerMenu");
            ASSERT_TRUE(snap(view, QStringLiteral("SoundSettingsPresets") + suffix));
        }
        {
            ScreenshotView view(QSize(1000, 420));
            ViewSetup::prepare(view.engine());
            ASSERT_TRUE(view.load(barWindow, modelProperty()));
            click(view, "outputButton");
            QObject *panel = view.root()->findChild<QObject *>(QStringLiteral("outputPopover"));
            ASSERT_TRUE(panel && QTest::qWaitFor([&] { return panel->property("opened").toBool(); }, 3000));
            const auto shot = snap(view, QStringLiteral("OutputPanel") + suffix);
            ASSERT_TRUE(shot) << shot.error();
            EXPECT_FALSE(Screenshot::isBlank(*shot));
            click(view, "networkSpeakersButton");
            ASSERT_TRUE(QTest::qWaitFor([&] { return item(view, QStringLiteral("speakerRow-0")) != nullptr; }, 2000));
            ASSERT_TRUE(snap(view, QStringLiteral("OutputPanelSpeakers") + suffix));
            // Closed and waited for, so that the panel neither covers the sleep timer's button nor
            // shows up in its picture.
            QMetaObject::invokeMethod(panel, "close");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->property("visible").toBool(); }, 3000));
            (void)open(view, "sleepTimerButton", "sleepTimerMenu");
            ASSERT_TRUE(snap(view, QStringLiteral("SleepTimerMenu") + suffix));
        }
        {
            ScreenshotView view(QSize(520, 460));
            ViewSetup::prepare(view.engine());
            ASSERT_TRUE(view.load(menusWindow, modelProperty()));
            const QList<QQuickItem *> entries = open(view, "equalizerOpener", "equalizerMenu");
            const auto menuShot = snap(view, QStringLiteral("EqualizerMenu") + suffix);
            ASSERT_TRUE(menuShot) << menuShot.error();
            // The menu, made before its window went dark or light, is drawn as its window is.
            ASSERT_FALSE(entries.isEmpty());
            // Three pixels inside the entry's top right corner, to sample the menu's background
            // and not its text.
            const QPoint inMenu = entries.first()->mapToScene(QPointF(entries.first()->width() - 3, 3)).toPoint();
            // Lightness runs from 0 to 255, and comparing with dark tests both rounds at once: a
            // pixel of 240 gives false, which is right in the light round and wrong in the dark
            // one.
            EXPECT_EQ(menuShot->pixelColor(inMenu).lightness() < 128, dark) << menuShot->pixelColor(inMenu).name().toStdString();
            choose(view, entries, QStringLiteral("Вимкнено"));
            EXPECT_FALSE(model->sound()->equalizerEnabled());
            // Undoes the choice just made, so that the next round's pictures are not drawn with
            // the equalizer off.
            model->sound()->setEqualizerEnabled(true);
            (void)open(view, "outputOpener", "outputMenu");
            ASSERT_TRUE(snap(view, QStringLiteral("OutputMenu") + suffix));
        }
    }
}

// The real engine into a private sound server; the tab's picker chooses among its sinks.
class SoundSettingsOnAir : public testing::Test {
protected:
    void SetUp() override
    {
        // The skips come before any server is started. After a skip or a failed ASSERT in here the
        // test body does not run, but TearDown() still does, possibly with no model made.
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs() + MediaFixtures::programs());
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        // Nobody listens to the tone; it just has to keep a stream playing whose sink can be
        // looked up.
        const auto music = MediaFixtures::make(QStringLiteral("steady-tone"), QStringLiteral("wav"),
                                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-ac"),
                                                QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100")});
        ASSERT_TRUE(music) << music.error();
        IcecastServer::Source tone;
        tone.file = *music;
        const auto source = icecast.startSource(QStringLiteral("/live.mp3"), tone);
        ASSERT_TRUE(source) << source.error();
        // The sound server is up before the device list and the engine are created below, so both
        // meet a running server.
        const auto pulseStarted = pulse.start();
        ASSERT_TRUE(pulseStarted) << pulseStarted.error();
        appearance = std::make_unique<Appearance>(nullptr);
        // The instance is a plain pointer to an object this fixture owns, so TearDown() has to
        // clear it before the object goes.
        Appearance::setInstance(appearance.get());
        appearance->setOwnReduceMotion(true);
        Station station = harnessStation(QStringLiteral("roks"), QStringLiteral("Радіо Рокс"), {QStringLiteral("rock")}, true);
        // The loopback address is the station's sole stream, so playing it does not depend on an
        // outside station.
        station.streams = {icecast.url(QStringLiteral("/live.mp3"))};
        AppModelServices services;
        // The real device list takes the place of ListedDevices, and the test below makes no call
        // to refreshOutputs(): changes on the server must reach the model by themselves.
        services.outputDevices = std::make_shared<SystemOutputDevices>();
        model = std::make_unique<AppModel>(StationCatalog(1, {station}), settings.suite(),
                                           std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false)), nullptr,
                                           std::move(services));
    }
    void TearDown() override
    {
        // The model goes first, while the appearance and both servers, which are members destroyed
        // later, still exist.
        model.reset();
        Appearance::setInstance(nullptr);
    }
    // The sink that the program's stream plays to; empty while it has none.
    QString sinkOfStream()
    {
        // The two lists are joined by the sink's index. With a sink line of 1, tab, speakers and
        // an input line of 7, tab, 1, the input's second field 1 leads to the name speakers.
        const auto sinks = pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        const auto inputs = pulse.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        // A failed pactl call counts as no stream, so a caller that is polling simply asks again.
        if (!sinks || !inputs)
            return {};
        QHash<QString, QString> names;
        for (const QByteArray &line : sinks->split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            // Skips the empty piece left after the last line break, which has a single field.
            if (fields.size() > 1)
                names.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        }
        for (const QByteArray &line : inputs->split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            // The first input decides, which suffices on a private server with one stream playing.
            // If its sink is not among the names, the result is empty.
            if (fields.size() > 1)
                return names.value(QString::fromUtf8(fields[1]));
        }
        return {};
    }

    IcecastServer icecast;
    // The first string is the sink's name, which becomes the output's id, and the second is the
    // text shown in the menus. Nothing but its name marks the third sink as a network speaker.
    PulseServer pulse{{PulseServer::Sink(QStringLiteral("speakers"), QStringLiteral("Колонки")),
                       PulseServer::Sink(QStringLiteral("usb"), QStringLiteral("USB Headset")),
                       PulseServer::Sink(QStringLiteral("raop_output.kitchen"), QStringLiteral("Кухня"))}};
    // Declared before the model, so it is destroyed after it.
    std::unique_ptr<Appearance> appearance;
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
};

TEST_F(SoundSettingsOnAir, ChoosingAnOutputMovesTheStreamAndAGoneOneFallsBackUntilItReturns)
{
    // Used for each check of the stream's sink: a poll runs pactl twice, and the move depends on
    // the engine and the server, so it needs far more time than a menu does.
    constexpr int patience = 15000;
    ScreenshotView view(QSize(620, 560));
    ViewSetup::connectModel(view.engine(), *model);
    const auto loaded = view.load(tabWindow, {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(snap(view, QStringLiteral("SoundSettingsOnAir")));
    model->player()->play(model->catalog().stations().first());
    // The later steps move this stream about, so without it the test stops here and prints the
    // server's state.
    ASSERT_TRUE(PeerTools::waitFor([&] { return sinkOfStream() == QStringLiteral("speakers"); }, patience))
        << "the system's output first: " << sinkOfStream().toStdString() << "\n" << pulse.describe().toStdString();

    const auto click = [&](QQuickItem *target) {
        ASSERT_TRUE(target);
        clickCentre(view, target);
    };
    // Opens the menu and clicks the entry with that text. A failed ASSERT inside leaves the lambda
    // only, and the checks after the call show whether the choice arrived.
    const auto chooseIn = [&](const char *button, const char *menuName, const QString &text) {
        click(Screenshot::findItem(&view.window(), QString::fromLatin1(button)));
        QObject *menu = view.root()->findChild<QObject *>(QString::fromLatin1(menuName));
        ASSERT_TRUE(menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000)) << menuName;
        // A picker's list makes its rows as it lays itself out after opening.
        (void)QTest::qWaitFor([&] {
            // The entries are fetched again on each poll, because rows made during layout would be
            // missing from a list taken earlier.
            const QList<QQuickItem *> entries = Screenshot::menuItems(menu);
            return std::any_of(entries.begin(), entries.end(), [&](QQuickItem *entry) { return entry->property("text").toString() == text; });
        }, 3000);
        // The wait's result was ignored on purpose: if the entry never came, this list of the
        // texts that were there makes the failure readable.
        QStringList seen;
        for (QQuickItem *entry : Screenshot::menuItems(menu)) {
            if (entry->property("text").toString() == text) {
                click(entry);
                QCoreApplication::processEvents();
                return;
            }
            seen << entry->property("text").toString();
        }
        ADD_FAILURE() << "no entry " << text.toStdString() << " among " << seen.join(QStringLiteral(" | ")).toStdString();
    };

    chooseIn("outputPicker", "outputPickerMenu", QStringLiteral("USB Headset"));
    // The menu shows the description, USB Headset, but the model keeps the sink's name.
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("usb"));
    EXPECT_TRUE(PeerTools::waitFor([&] { return sinkOfStream() == QStringLiteral("usb"); }, patience)) << sinkOfStream().toStdString();

    // The network speaker the server lists has its own button, and plays like any sink.
    QQuickItem *row = Screenshot::findItem(&view.window(), QStringLiteral("networkSpeakersRow"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    chooseIn("networkSpeakersButton", "networkSpeakersMenu", QStringLiteral("Кухня"));
    EXPECT_TRUE(PeerTools::waitFor([&] { return sinkOfStream() == QStringLiteral("raop_output.kitchen"); }, patience))
        << sinkOfStream().toStdString();

    // Goes back to the USB sink first, so that the one removed next is both the chosen output and
    // the one playing.
    chooseIn("outputPicker", "outputPickerMenu", QStringLiteral("USB Headset"));
    ASSERT_TRUE(PeerTools::waitFor([&] { return sinkOfStream() == QStringLiteral("usb"); }, patience));
    ASSERT_TRUE(pulse.removeSink(QStringLiteral("usb")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return sinkOfStream() == QStringLiteral("speakers"); }, patience))
        << "the system's output takes the sound: " << sinkOfStream().toStdString();
    // The fallback moves the sound but leaves the stored id alone; the return below depends on
    // that id.
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("usb")) << "the choice stays";
    // The sink comes back under the same name, which is what the kept choice is matched by. No
    // control is clicked from here on, so the stream has to move back by itself.
    ASSERT_TRUE(pulse.addSink(PulseServer::Sink(QStringLiteral("usb"), QStringLiteral("USB Headset"))));
    EXPECT_TRUE(PeerTools::waitFor([&] { return sinkOfStream() == QStringLiteral("usb"); }, patience))
        << "and gives it back when it returns: " << sinkOfStream().toStdString();
}

} // namespace
