// The model's system actions with a fake engine and fake devices: stepping through the
// favourites (or the featured stations), the output fallback, the equalizer's presets and half
// decibels, hot keys, the dispatcher and widget commands.

#include "ModelFakes.h"

#include "Support/LibraryTrees.h"
#include "Support/LogLines.h"
#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/OutputDevices.h"
#include "Velumora/Model/Ports/Recognizer.h"
#include "VelumoraCore/Localization.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The id appears in the name and in the stream address, so station a is called "Station a", which
// the notification test relies on.
Station station(const QString &id, bool featured = false)
{
    Station made;
    made.id = id;
    made.name = QStringLiteral("Station ") + id;
    made.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
    made.featured = featured;
    return made;
}

// A device list the test changes; it tells the model as the watcher would.
class FakeDevices final : public OutputDevices {
public:
    QList<OutputDevice> outputs() override { return devices; }
    std::optional<QString> defaultOutputName() override { return defaultName; }
    // Holds one handler; observing again replaces the one before.
    void observe(std::function<void()> handler) override { changed = std::move(handler); }

    // The number comes from the length of the list, so a device may return with another one: with
    // speakers as 1 and usb as 2, removing usb and plugging hdmi gives hdmi 2, and usb then comes
    // back as 3. Only the text id stays the same.
    void plug(const QString &id)
    {
        OutputDevice device;
        device.id = id;
        device.name = id + QStringLiteral(" device");
        device.deviceID = quint32(devices.size() + 1);
        devices.append(device);
        // No handler is set until a model observes, so devices plugged before make() just fill the
        // list. The list changes first because the handler reads it.
        if (changed)
            changed();
    }
    // Tells the handler even when no device had this id.
    void unplug(const QString &id)
    {
        devices.removeIf([&](const OutputDevice &device) { return device.id == id; });
        if (changed)
            changed();
    }

    QList<OutputDevice> devices;
    // Assigning it tells no one. A test sets it before plugging a device, and the notice that
    // follows makes the model read both.
    std::optional<QString> defaultName;
    std::function<void()> changed;
};

// Builds models around one set of fakes. The engine is shared by all models a test makes and its
// records pile up, so tests look at the last entry or at how many were added.
class SystemModel : public testing::Test {
protected:
    // Passes the fixture's fakes to a new model and, when a tree is given, sets it as the library.
    // The tree's text names stations by id, and records are made here to go with them.
    std::unique_ptr<AppModel> make(const QList<Station> &catalog = {}, const QString &tree = {})
    {
        AppModel::Services services;
        services.outputDevices = devices;
        services.notifier = notifier;
        services.hotKeyCenter = hotKeys;
        // This and the recorder factory are read now, so a test that wants its own has to set them
        // before calling make.
        services.recognizer = recognizer;
        services.makeRecorder = makeRecorder;
        // No store is passed, so the library lives in memory and just the settings reach a file.
        auto model = std::make_unique<AppModel>(StationCatalog(1, catalog), settings.suite(), engine, nullptr, std::move(services));
        if (!tree.isEmpty()) {
            Library library = LibraryTrees::library(tree);
            // Ids starting with f get no record here, because the tests use them for the catalog's
            // stations. The check is case-sensitive.
            for (const QString &id : library.stationIDs())
                if (!id.startsWith(QLatin1Char('f')))
                    library.stations.insert(id, station(id));
            model->library()->setTree(library);
        }
        return model;
    }

    // Lists ids in the order the engine was asked to play them, repeats included.
    QStringList playedIDs() const
    {
        QStringList ids;
        for (const Station &played : engine->played)
            ids.append(played.id);
        return ids;
    }

    SettingsFile settings;
    // Made together with the fixture, so a test can fill or change the fakes before the first
    // model exists.
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<FakeHotKeyCenter> hotKeys = std::make_shared<FakeHotKeyCenter>();
    // The model's own stand-ins unless a test sets them.
    std::shared_ptr<Recognizer> recognizer;
    std::function<std::shared_ptr<Recorder>(bool scheduled)> makeRecorder;
};

// Set up, and keeps what it is asked to recognize unanswered.
class CountingRecognizer final : public Recognizer {
public:
    // The completion callback is dropped, so a recognition that has started stays in progress for
    // the rest of the test.
    void recognize(const QList<float> &, double, Done) override { ++requests; }
    [[nodiscard]] bool isConfigured() const override { return true; }
    int requests = 0;
};

TEST_F(SystemModel, SteppingRunsThroughTheFavouritesBothWaysAndWraps)
{
    // Favourites in tree order, one of them inside a folder.
    auto model = make({station(QStringLiteral("f1"), true)}, QStringLiteral("a F( b ) c"));
    struct Step {
        bool forward;
        const char *plays;
    } const steps[] = {
        {true, "a"},  // nothing playing: the first favourite
        {true, "b"},  {true, "c"}, {true, "a"}, // wraps at the end
        {false, "c"}, // and back at the start
        {false, "b"},
    };
    for (const Step &step : steps) {
        model->systemActions()->stepStation(step.forward);
        // Guards last(), which needs a list that is not empty.
        ASSERT_FALSE(playedIDs().isEmpty());
        EXPECT_EQ(playedIDs().last(), QLatin1String(step.plays)) << (step.forward ? "forward" : "back");
        EXPECT_EQ(model->player()->currentStation()->id, QLatin1String(step.plays));
    }
}

TEST_F(SystemModel, WithoutFavouritesSteppingRunsOverTheFeaturedStations)
{
    // The first station is not featured and must be passed over. Stepping back with nothing
    // playing starts at f1, stepping back again wraps to f2, and stepping forward wraps to f1.
    auto model = make({station(QStringLiteral("x")), station(QStringLiteral("f1"), true), station(QStringLiteral("f2"), true)});
    model->systemActions()->stepStation(false);
    model->systemActions()->stepStation(false);
    model->systemActions()->stepStation(true);
    EXPECT_EQ(playedIDs(), (QStringList{QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f1")}));
}

TEST_F(SystemModel, SteppingWithNothingToStepToPlaysNothing)
{
    auto model = make();
    model->systemActions()->stepStation(true);
    EXPECT_TRUE(engine->played.isEmpty());
    // A favourite whose record is gone resolves to nothing and is skipped.
    Library library = LibraryTrees::library(QStringLiteral("ghost"));
    // Set directly and not through make(), which would have given the station a record.
    model->library()->setTree(library);
    model->systemActions()->stepStation(true);
    EXPECT_TRUE(engine->played.isEmpty());
}

TEST_F(SystemModel, AChosenOutputFallsBackToTheDefaultAndReturns)
{
    devices->plug(QStringLiteral("speakers"));
    devices->plug(QStringLiteral("usb"));
    devices->defaultName = QStringLiteral("speakers device");
    auto model = make();
    EXPECT_EQ(model->sound()->systemOutputName(), QStringLiteral("speakers device"));
    EXPECT_EQ(model->sound()->outputs().size(), 2);

    // The choice is made by id. The engine receives the whole device, or nullopt for the system's
    // default output.
    model->sound()->setOutputID(QStringLiteral("usb"));
    ASSERT_FALSE(engine->outputs.isEmpty());
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("usb"));
    EXPECT_TRUE(model->sound()->chosenOutputAvailable());

    // Counted from here, so that each change below is seen to send the engine one new output and
    // no more.
    const qsizetype before = engine->outputs.size();
    devices->unplug(QStringLiteral("usb"));
    ASSERT_EQ(engine->outputs.size(), before + 1);
    EXPECT_EQ(engine->outputs.last(), std::nullopt) << "the default output takes the sound";
    EXPECT_FALSE(model->sound()->chosenOutputAvailable());
    // Keeping the id while the device is away is what lets the sound return to it when it is
    // plugged in again.
    EXPECT_EQ(model->sound()->outputID(), QStringLiteral("usb")) << "the choice is kept";

    // Another device coming changes nothing for the sound.
    devices->plug(QStringLiteral("hdmi"));
    EXPECT_EQ(engine->outputs.size(), before + 1);

    devices->plug(QStringLiteral("usb"));
    ASSERT_EQ(engine->outputs.size(), before + 2);
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("usb"));
    EXPECT_TRUE(model->sound()->chosenOutputAvailable());

    // Back to the system's output.
    model->sound()->setOutputID(std::nullopt);
    EXPECT_EQ(engine->outputs.last(), std::nullopt);
    EXPECT_FALSE(model->sound()->chosenOutputAvailable());
}

TEST_F(SystemModel, WithoutAChoiceDeviceChangesOnlyRefreshTheList)
{
    auto model = make();
    const qsizetype before = engine->outputs.size();
    QSignalSpy outputs(model->sound(), &Sound::outputsChanged);
    // Set before plugging, so the single notice that follows brings both the new list and the new
    // name.
    devices->defaultName = QStringLiteral("desk device");
    devices->plug(QStringLiteral("desk"));
    EXPECT_EQ(outputs.count(), 1);
    EXPECT_EQ(model->sound()->systemOutputName(), QStringLiteral("desk device"));
    devices->unplug(QStringLiteral("desk"));
    // With nothing chosen the default output stays in use, so the engine is not told about devices
    // coming and going.
    EXPECT_EQ(engine->outputs.size(), before);
}

TEST_F(SystemModel, AStoredChoiceIsAppliedAtStart)
{
    // Plugged before the model exists, when nobody is listening, so the model has to read the
    // device list by itself at start.
    devices->plug(QStringLiteral("usb"));
    settings.write({{QStringLiteral("outputDevice"), QStringLiteral("usb")}});
    auto model = make();
    ASSERT_FALSE(engine->outputs.isEmpty());
    EXPECT_EQ(engine->outputs.last()->id, QStringLiteral("usb"));
    EXPECT_TRUE(model->sound()->chosenOutputAvailable());
}

TEST_F(SystemModel, GainsGoToTheNearestHalfDecibelAndNameTheirPreset)
{
    auto model = make();
    struct Case {
        float gain;
        // Gains move in steps of 0.5 and a tie goes away from zero: 0.25 becomes 0.5 and -0.25
        // becomes -0.5, while 0.24 falls to 0 and 3.74 to 3.5.
        float stored;
    } const rounding[] = {{0.26F, 0.5F}, {0.24F, 0.0F}, {-0.75F, -1.0F}, {0.25F, 0.5F}, {-0.25F, -0.5F}, {3.74F, 3.5F}, {-12.0F, -12.0F}};
    for (const Case &row : rounding) {
        model->sound()->setGain(row.gain, 3);
        EXPECT_FLOAT_EQ(model->sound()->equalizerGains().at(3), row.stored) << row.gain;
        // The other nine bands stay at zero, so a stored 0 makes the whole curve flat again and
        // any other value matches no preset.
        EXPECT_EQ(model->sound()->equalizerPreset(), row.stored == 0.0F ? QStringLiteral("flat") : QStringLiteral("custom")) << row.gain;
    }
    EXPECT_FALSE(model->sound()->equalizerEnabled()) << "a band's gain does not switch the equalizer on";

    // Bringing every band to a built-in preset's gains names that preset.
    const EqualizerPreset rock = *EqualizerPreset::preset(QStringLiteral("rock"));
    // The bands change one at a time, so the name is compared only after the tenth is in place.
    for (int band = 0; band < 10; ++band)
        model->sound()->setGain(rock.gains()[std::size_t(band)], band);
    EXPECT_EQ(model->sound()->equalizerPreset(), QStringLiteral("rock"));
    model->sound()->setGain(0.1F, 0); // 5 → 0: nothing matches
    EXPECT_EQ(model->sound()->equalizerPreset(), QStringLiteral("custom"));

    // Bands outside the ten and gains that are no number change nothing.
    const QList<float> gains = model->sound()->equalizerGains();
    // Two bands just past either end and two values that cannot be rounded to a step. A stored NaN
    // would show in the comparison below, since it does not equal even itself.
    for (const auto &[gain, band] : {std::pair{1.0F, -1}, std::pair{1.0F, 10},
                                     std::pair{std::numeric_limits<float>::quiet_NaN(), 2},
                                     std::pair{std::numeric_limits<float>::infinity(), 2}})
        model->sound()->setGain(gain, band);
    EXPECT_EQ(model->sound()->equalizerGains(), gains);
}

// Whatever path a value takes to the model (a setter, a view writing the property, a band's
// slider), the model, the engine and the settings file hold it within its range.
TEST_F(SystemModel, VolumeAndGainsOutOfRangeAreClampedOnEveryPath)
{
    // Taken from the model's own range, so the expected values follow if the limits change.
    const float top = Sound::gainRange.upperBound;
    const float bottom = Sound::gainRange.lowerBound;
    // Each row assigns a volume by one route and names the value that must be held. The property
    // rows go by name through Qt's property system, which must not get around the limits of the
    // setter.
    const struct VolumeCase {
        const char *path;
        double assigned;
        double held;
        std::function<void(AppModel &, double)> assign;
    } volumes[] = {
        {"setter above", 7.5, 1.0, [](AppModel &m, double v) { m.sound()->setVolume(v); }},
        {"setter below", -0.5, 0.0, [](AppModel &m, double v) { m.sound()->setVolume(v); }},
        {"property above", 3.0, 1.0, [](AppModel &m, double v) { m.sound()->setProperty("volume", v); }},
        {"property below", -2.0, 0.0, [](AppModel &m, double v) { m.sound()->setProperty("volume", v); }},
        {"property inside", 0.4, 0.4, [](AppModel &m, double v) { m.sound()->setProperty("volume", v); }},
    };
    for (const VolumeCase &c : volumes) {
        SCOPED_TRACE(c.path);
        // The settings file is shared by the whole test, so empty settings are written before each
        // row's model is built and reads them.
        settings.write({});
        auto model = make();
        c.assign(*model, c.assigned);
        EXPECT_DOUBLE_EQ(model->sound()->volume(), c.held);
        ASSERT_FALSE(engine->volumes.isEmpty());
        // The engine takes a float while the model keeps a double, so 0.4 is compared at float
        // precision here and at double precision elsewhere.
        EXPECT_FLOAT_EQ(engine->volumes.last(), float(c.held));
        // Settings may still be waiting to be saved, so they are flushed before the file is read.
        model->defaults().flush();
        EXPECT_DOUBLE_EQ(settings.read().value(QStringLiteral("volume")).toDouble(), c.held);
    }

    // One band is too high, one too low and one inside the range. The expected list keeps the 6 as
    // it is, which shows that each band is limited by itself and the list is not refused or scaled
    // as a whole.
    QList<float> wild(10, 0.0F);
    wild[0] = 40.0F;
    wild[9] = -99.0F;
    wild[4] = 6.0F;
    QList<float> tamed(10, 0.0F);
    tamed[0] = top;
    tamed[9] = bottom;
    tamed[4] = 6.0F;
    // What a single band's route must give from a flat start: 30 at band 3 is held at the top of
    // the range and the rest stay at zero.
    QList<float> oneBand(10, 0.0F);
    oneBand[3] = top;
    // The first two rows send the whole list by the setter and by the property; the last moves one
    // band and so expects another result.
    const struct GainCase {
        const char *path;
        std::function<void(AppModel &)> assign;
        QList<float> held;
    } gains[] = {
        {"setter", [&](AppModel &m) { m.sound()->setEqualizerGains(wild); }, tamed},
        {"property", [&](AppModel &m) { m.sound()->setProperty("equalizerGains", QVariant::fromValue(wild)); }, tamed},
        {"one band", [](AppModel &m) { m.sound()->setGain(30.0F, 3); }, oneBand},
    };
    for (const GainCase &c : gains) {
        SCOPED_TRACE(c.path);
        settings.write({});
        auto model = make();
        // Switched on first, because while the equalizer is off the engine is given nullopt in
        // place of gains.
        model->sound()->setEqualizerEnabled(true);
        c.assign(*model);
        EXPECT_EQ(model->sound()->equalizerGains(), c.held);
        ASSERT_FALSE(engine->equalizers.isEmpty());
        EXPECT_EQ(engine->equalizers.last(), std::optional<QList<float>>(c.held));
        model->defaults().flush();
        QList<float> stored;
        // JSON holds doubles. A float widened to a double and narrowed again keeps its value, so
        // the lists can be compared exactly.
        for (const QJsonValue &gain : settings.read().value(QStringLiteral("equalizerGains")).toArray())
            stored.append(float(gain.toDouble()));
        EXPECT_EQ(stored, c.held);
    }

    // A list that is not ten numbers reaches neither the engine nor the file.
    auto model = make();
    model->sound()->setEqualizerEnabled(true);
    // Counted after switching on, so the gains sent by that step are not taken for an effect of
    // the broken lists.
    const qsizetype applied = engine->equalizers.size();
    // The settings may still hold the gains of the last row above, so the comparison is with what
    // this model started from and not with zeros.
    const QList<float> before = model->sound()->equalizerGains();
    // The first list has the wrong length. The second has the right one but holds no numbers,
    // which a length check alone would let through.
    for (const QList<float> &broken : {QList<float>(3, 1.0F), QList<float>(10, std::numeric_limits<float>::quiet_NaN())})
        model->sound()->setEqualizerGains(broken);
    EXPECT_EQ(model->sound()->equalizerGains(), before);
    EXPECT_EQ(engine->equalizers.size(), applied);
}

TEST_F(SystemModel, ChoosingAPresetSwitchesTheEqualizerOnWithItsGains)
{
    auto model = make();
    for (const EqualizerPreset &preset : EqualizerPreset::all()) {
        model->sound()->choosePreset(preset);
        EXPECT_EQ(model->sound()->equalizerPreset(), preset.id());
        EXPECT_EQ(model->sound()->equalizerGains(), preset.gainList());
        EXPECT_TRUE(model->sound()->equalizerEnabled());
        // Checked before the dereference below: an empty value here would mean the equalizer was
        // off.
        ASSERT_TRUE(engine->equalizers.last());
        EXPECT_EQ(*engine->equalizers.last(), preset.gainList());
    }
    model->sound()->setEqualizerEnabled(false);
    // Switching off is told to the engine as no gains at all, not as a flat curve.
    EXPECT_EQ(engine->equalizers.last(), std::nullopt);
}

TEST(EqualizerPresetTitle, BuiltInPresetsHaveTitlesInTheInterfaceLanguage)
{
    const struct {
        const char *id;
        const char *ukrainian;
        const char *english;
    } rows[] = {
        {"flat", "Без змін", "Flat"},
        {"bass", "Підсилення басів", "Bass Boost"},
        {"treble", "Підсилення високих частот", "Treble Boost"},
        {"voice", "Голос", "Voice"},
        {"rock", "Рок", "Rock"},
        {"pop", "Поп", "Pop"},
        {"jazz", "Джаз", "Jazz"},
        {"electronic", "Електроніка", "Electronic"},
        {"classical", "Класика", "Classical"},
        {"night", "Тихе слухання", "Late Night"},
    };
    // A preset added without a row here fails at once instead of going untested.
    ASSERT_EQ(EqualizerPreset::all().size(), qsizetype(std::size(rows)));
    for (const auto &row : rows) {
        const auto preset = EqualizerPreset::preset(QLatin1String(row.id));
        ASSERT_TRUE(preset) << row.id;
        // One preset object is asked for its title under both languages, so the title has to be
        // looked up at each call and not kept from the first.
        Localization::install(QStringLiteral("uk"));
        EXPECT_EQ(preset->title(), QString::fromUtf8(row.ukrainian));
        Localization::install(QStringLiteral("en"));
        EXPECT_EQ(preset->title(), QString::fromUtf8(row.english));
    }
    // The installed language holds for the whole process, and a test further down expects
    // Ukrainian text without installing it.
    Localization::install(QStringLiteral("uk"));
    // Any other identifier is shown as it is.
    EXPECT_EQ(EqualizerPreset(QStringLiteral("Мій"), {}).title(), QStringLiteral("Мій"));
}

TEST_F(SystemModel, ACombinationStartsOneAction)
{
    auto model = make();
    const HotKey key{40, 256};
    model->systemActions()->setHotKey(key, HotKeyAction::playPause);
    model->systemActions()->setHotKey(HotKey{41, 256}, HotKeyAction::nextStation);
    // The combination already belongs to playPause. Giving it to record takes it away there, so
    // two entries remain and not three, and the other combination is left alone.
    model->systemActions()->setHotKey(key, HotKeyAction::record);
    EXPECT_EQ(model->systemActions()->hotKeys(), (SystemActions::HotKeys{{HotKeyAction::record, key}, {HotKeyAction::nextStation, HotKey{41, 256}}}));
    // The center must hold the same set as the model, or the old action would still answer to the
    // key.
    EXPECT_EQ(hotKeys->keys(), model->systemActions()->hotKeys()) << "registered again";
    // A null key removes the action's combination.
    model->systemActions()->setHotKey(std::nullopt, HotKeyAction::record);
    EXPECT_EQ(model->systemActions()->hotKeys(), (SystemActions::HotKeys{{HotKeyAction::nextStation, HotKey{41, 256}}}));
}

TEST_F(SystemModel, HotKeysNotificationsAndTheWindowReachTheDispatcher)
{
    auto model = make({station(QStringLiteral("f1"), true), station(QStringLiteral("f2"), true)});
    // Counted right after the build: the model prepares notifications once, at its start.
    EXPECT_EQ(notifier->setUps, 1);
    int opened = 0;
    model->setOpenMainWindow([&] { ++opened; });

    ASSERT_TRUE(hotKeys->onAction);
    // Nothing is playing yet, so the first featured station starts.
    hotKeys->onAction(HotKeyAction::nextStation);
    EXPECT_EQ(playedIDs(), QStringList{QStringLiteral("f1")});
    hotKeys->onAction(HotKeyAction::playPause);
    EXPECT_EQ(model->player()->state(), PlaybackState::paused);
    hotKeys->onAction(HotKeyAction::playPause);
    // The fake engine has reported nothing, so the player goes as far as connecting and no
    // further.
    EXPECT_EQ(model->player()->state(), PlaybackState::connecting);
    hotKeys->onAction(HotKeyAction::previousStation);
    // Going back from f1, the first of two, wraps to f2.
    EXPECT_EQ(playedIDs().last(), QStringLiteral("f2"));

    // A notification click opens the window.
    ASSERT_TRUE(notifier->onOpen);
    notifier->onOpen();
    hotKeys->onAction(HotKeyAction::showWindow);
    // One opening from the notification click and one from the hot key.
    EXPECT_EQ(opened, 2);

    // A save from a notification whose title is over only says so.
    ASSERT_TRUE(notifier->onSaveSong);
    const qsizetype logged = model->eventLog()->logLines().size();
    const qsizetype posted = notifier->posts.size();
    // No title was ever reported for the station now playing, so the song named here cannot be the
    // current one.
    notifier->onSaveSong(QStringLiteral("Artist - Title"));
    EXPECT_EQ(unstampedSince(model->eventLog()->logLines(), logged), QStringList{QStringLiteral("Save song: Artist - Title is over")});
    // The log line is the whole answer; no new notification is posted.
    EXPECT_EQ(notifier->posts.size(), posted);

    // Gone with the model: the callbacks do nothing.
    const auto onOpen = notifier->onOpen;
    model.reset();
    onOpen();
    EXPECT_EQ(opened, 2);
}

TEST_F(SystemModel, TheRecognitionAndRecordingHotKeysReachTheirParts)
{
    // Kept under its own type so the test can read the count, and put into the fixture before
    // make() so the model takes it.
    auto counting = std::make_shared<CountingRecognizer>();
    recognizer = counting;
    auto recorder = std::make_shared<FakeRecorder>();
    // The factory returns this same recorder whatever the flag, so the test sees the calls
    // wherever the model sends them.
    makeRecorder = [recorder](bool) { return recorder; };
    auto model = make({station(QStringLiteral("f1"), true)});
    // Sound is there from the start, so the missing request in the first round comes from nothing
    // being on air and not from a lack of audio.
    engine->audio = SpectrumMeter::RecentAudio {QList<float>(8000, 0.25F), 1000};

    // Nothing on air: none of them does anything.
    for (const HotKeyAction action : {HotKeyAction::recognize, HotKeyAction::saveSong, HotKeyAction::record})
        hotKeys->onAction(action);
    EXPECT_EQ(counting->requests, 0);
    EXPECT_TRUE(recorder->songs.isEmpty());
    EXPECT_TRUE(recorder->starts.isEmpty());

    // With no station chosen, play starts the featured one.
    hotKeys->onAction(HotKeyAction::playPause);
    ASSERT_TRUE(model->player()->currentStation());
    // Gives the station a current title for the song to be saved under.
    engine->onTrack(TrackInfo {QStringLiteral("Artist"), QStringLiteral("Title")});
    hotKeys->onAction(HotKeyAction::recognize);
    EXPECT_EQ(counting->requests, 1);
    // Still true because the recognizer never answers.
    EXPECT_TRUE(model->recognition()->isRecognizing());
    hotKeys->onAction(HotKeyAction::saveSong);
    EXPECT_EQ(recorder->songs.size(), 1);
    hotKeys->onAction(HotKeyAction::record);
    ASSERT_EQ(recorder->starts.size(), 1);
    // A start is recorded as a pair whose second part is the station, which must be the one on
    // air.
    EXPECT_EQ(recorder->starts.first().second.id, QStringLiteral("f1"));
}

TEST_F(SystemModel, ScheduledStartsAreNotifiedOnlyWhenAskedFor)
{
    auto model = make();
    const QDateTime until = QDateTime::currentDateTime().addSecs(3600);
    // The setting is off by default, so the first call posts nothing; the same call after
    // switching it on posts once.
    model->systemActions()->notifyScheduled(station(QStringLiteral("a")), until);
    EXPECT_TRUE(notifier->posts.isEmpty());
    model->systemActions()->setNotifySchedule(true);
    model->systemActions()->notifyScheduled(station(QStringLiteral("a")), until);
    ASSERT_EQ(notifier->posts.size(), 1);
    EXPECT_EQ(notifier->posts[0].first, QStringLiteral("Почався запис за розкладом"));
    EXPECT_TRUE(notifier->posts[0].second.startsWith(QStringLiteral("Station a, до "))) << notifier->posts[0].second.toStdString();
    // The end time is formatted here with the same default locale the text is expected to use, so
    // the check does not depend on the machine's way of writing hours.
    EXPECT_TRUE(notifier->posts[0].second.endsWith(QLocale().toString(until.time(), QLocale::ShortFormat)));
}

TEST_F(SystemModel, WidgetCommandsAreLoggedAndLookStationsUpByIdentifierOnly)
{
    // The catalog holds f1 and f2 and the library a and b, so the rows can name a station from
    // either place.
    auto model = make({station(QStringLiteral("f1"), true), station(QStringLiteral("f2"), true)}, QStringLiteral("a b"));
    int opened = 0;
    model->setOpenMainWindow([&] { ++opened; });
    // The dereference requires each address in the table to be a valid command, including those
    // that name no known station.
    const auto command = [](const char *url) { return *WidgetCommand::fromUrl(QUrl(QString::fromLatin1(url))); };

    // The rows run in order on one model and depend on each other: next gives b because a was
    // played last, previous then returns to a, and toggle pauses it.
    struct Row {
        const char *url;
        const char *logged;
        const char *plays; // the station played by it, or nothing new
    } const rows[] = {
        {"velumora://play?station=f2", "Widget: play f2", "f2"},
        {"velumora://play?station=a", "Widget: play a", "a"},
        // A station the program does not hold is never made from the address.
        {"velumora://play?station=http://127.0.0.1:9/evil", "Widget: play http://127.0.0.1:9/evil", nullptr},
        // Control characters cannot forge a second log line.
        {"velumora://play?station=x%0AWidget:%20open", "Widget: play x\\u000aWidget: open", nullptr},
        {"velumora://next", "Widget: next", "b"},
        {"velumora://previous", "Widget: previous", "a"},
        {"velumora://toggle", "Widget: toggle", nullptr},
        {"velumora://open", "Widget: open", nullptr},
    };
    for (const Row &row : rows) {
        // Both counts are taken before the command, so a row is judged only by what it added.
        const qsizetype played = engine->played.size();
        const qsizetype logged = model->eventLog()->logLines().size();
        model->systemActions()->handle(command(row.url));
        // The command's own line comes first; playing may log more after it, never a second command.
        const QStringList added = unstampedSince(model->eventLog()->logLines(), logged);
        ASSERT_FALSE(added.isEmpty()) << row.url;
        EXPECT_EQ(added.first(), QString::fromUtf8(row.logged)) << row.url;
        // Counts the lines that begin as a command, so text carried in an address must not start a
        // line of its own.
        EXPECT_EQ(unstampedStartingWith(model->eventLog()->logLines().mid(logged), QStringLiteral("Widget:")).size(), 1) << row.url;
        if (row.plays) {
            // The size is checked before the last id, since a command that played nothing would
            // leave an older station there.
            ASSERT_EQ(engine->played.size(), played + 1) << row.url;
            EXPECT_EQ(engine->played.last().id, QLatin1String(row.plays)) << row.url;
        } else {
            EXPECT_EQ(engine->played.size(), played) << row.url;
        }
    }
    // Toggle is the last row that touches playback; open after it leaves the player paused.
    EXPECT_EQ(model->player()->state(), PlaybackState::paused) << "toggle paused";
    EXPECT_EQ(opened, 1);
}

} // namespace
