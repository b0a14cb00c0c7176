// The Sound settings' and the output panel's lists over a model with a fake engine: the band
// sliders' reports and captions, the preset picker, the output panel's rows and the network
// speakers, each against the model's state and what choosing does to it.

#include "ModelFakes.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ViewModels/EqualizerBandsModel.h"
#include "Velumora/Model/ViewModels/NetworkSpeakerChoices.h"
#include "Velumora/Model/ViewModels/OutputChoices.h"
#include "Velumora/Model/ViewModels/OutputPopoverChoices.h"
#include "Velumora/Model/ViewModels/PresetChoices.h"
#include "VelumoraCore/EqualizerPreset.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Choice = MenuChoices::Choice;

// "✓" before the checked entry, "[symbol]" after one with a symbol, "—" a divider.
QStringList read(const QList<Choice> &choices)
{
    // Titles alone would hide whether the tick sits on the right row, so each entry is folded into
    // one line that a test can compare as text: a ticked "Кухня" with the symbol "airplayaudio"
    // reads "✓Кухня [airplayaudio]". The separator flag is looked at first, so a divider's title,
    // tick and symbol never show.
    QStringList lines;
    for (const Choice &choice : choices)
        lines << (choice.isSeparator ? QStringLiteral("—")
                                     : (choice.checked ? QStringLiteral("✓") : QString()) + choice.title +
                                           (choice.symbol.isEmpty() ? QString() : QStringLiteral(" [") + choice.symbol + QLatin1Char(']')));
    return lines;
}

// The fields not set here keep their defaults, so a whole device can be compared with the one the
// engine received. The network flag is what makes a device a row of NetworkSpeakerChoices.
OutputDevice device(const QString &id, const QString &name, bool network = false)
{
    OutputDevice made;
    made.id = id;
    made.name = name;
    made.isAirPlay = network;
    return made;
}

// Google Test builds a new fixture for each test, so settings and recorded engine calls do not
// carry over. The model is a local of the test and therefore goes before the settings and the
// engine it was built on.
class SoundControls : public testing::Test {
protected:
    // The view models take the model as a plain pointer, so a test declares the model first and
    // them after it; locals are destroyed in reverse, and the model outlives its lists.
    std::unique_ptr<AppModel> make()
    {
        return std::make_unique<AppModel>(StationCatalog(), settings.suite(), engine, nullptr);
    }
    // The row of the entry with that title.
    static int rowOf(const MenuChoices &choices, const QString &title)
    {
        // Compares the bare title, without the tick or the symbol that read() adds. With equal
        // titles the first row wins.
        for (qsizetype i = 0; i < choices.choices().size(); ++i)
            if (choices.choices()[i].title == title)
                return int(i);
        // FAIL() would not compile here, because it returns from a void function. ADD_FAILURE()
        // records the failure and lets the test go on, so -1 reaches the caller.
        ADD_FAILURE() << "no entry " << title.toStdString();
        return -1;
    }
    static void choose(MenuChoices &choices, const QString &title)
    {
        // Pending events are run before returning, so that a choice applied from the event loop is
        // done by the time the test looks at the model.
        choices.choose(rowOf(choices, title));
        QCoreApplication::processEvents();
    }

    SettingsFile settings;
    // Shared with the model, so a test can still read what was handed over. The engine's lists
    // grow with each call; tests compare sizes before and after, or look at the last entry.
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
};

TEST_F(SoundControls, EachSliderReportIsOneWriteOfTheBandInHalfDecibels)
{
    auto model = make();
    model->sound()->setEqualizerEnabled(true);
    EqualizerBandsModel bands;
    bands.setModel(model.get());
    // Fatal, because the table below indexes bands 0 to 9.
    ASSERT_EQ(bands.rowCount(), 10);
    QSignalSpy changed(&bands, &QAbstractItemModel::dataChanged);

    // On ties the rounding goes away from zero: -0.25 is -0.5 of a half step, which becomes -1 and
    // so -0.5 dB. The row for 12.0 relies on the one before it, where 40.0 was clamped to 12.
    const struct Report {
        const char *name;
        int band;
        double value;
        int writes;    // of the gains, handed to the engine
        float stored;  // the band's gain afterwards
    } reports[] = {
        {"a drag to 3.3 dB lands on 3.5", 2, 3.3, 1, 3.5F},
        {"the same raw value again", 2, 3.3, 1, 3.5F},
        {"a report equal to the gain writes nothing", 2, 3.5, 0, 3.5F},
        {"0.2 rounds to 0", 0, 0.2, 1, 0.0F},
        {"-0.25 rounds away from zero", 1, -0.25, 1, -0.5F},
        {"beyond the range is clamped", 9, 40.0, 1, 12.0F},
        {"the end itself, again, writes nothing", 9, 12.0, 0, 12.0F},
        {"not a number", 3, std::numeric_limits<double>::quiet_NaN(), 0, 0.0F},
        {"a band beyond the ten", 10, 5.0, 0, 0.0F},
        {"a band before the first", -1, 5.0, 0, 0.0F},
    };
    for (const Report &report : reports) {
        SCOPED_TRACE(report.name);
        // Taken anew for each row, so neither switching the equalizer on nor earlier rows count
        // towards this row's writes.
        const qsizetype before = engine->equalizers.size();
        bands.report(report.band, report.value);
        EXPECT_EQ(engine->equalizers.size() - before, report.writes);
        // For bands -1 and 10 there is no gain to read, so those rows check just that nothing was
        // written, and their stored value is not used.
        if (report.band >= 0 && report.band < 10) {
            EXPECT_EQ(model->sound()->equalizerGains().at(report.band), report.stored);
            // The knob reads the model's gain, not the raw report.
            EXPECT_DOUBLE_EQ(bands.gain(report.band), double(report.stored));
            // The role must agree with gain(). Multiples of a half are exact in binary, so float
            // and double can be compared without a tolerance.
            EXPECT_DOUBLE_EQ(bands.data(bands.index(report.band), EqualizerBandsModel::GainRole).toDouble(), double(report.stored));
        }
    }
    EXPECT_GE(changed.count(), 1);
    // The table leaves -0.5, 3.5 and 12 among the gains, a curve that belongs to no preset, so the
    // model reports the custom one.
    EXPECT_EQ(model->sound()->equalizerPreset(), QLatin1String(Sound::customPreset));
    // The expected caption is made with the default locale too, so the check does not depend on
    // the machine's decimal sign.
    EXPECT_EQ(bands.data(bands.index(2), EqualizerBandsModel::GainTextRole).toString(), EqualizerBandsModel::gainText(3.5F, QLocale()));
}

// The equalizer stays off here, so naming a matching curve does not depend on its being on. The
// match can be judged only after the loop, when the tenth band is in place.
TEST_F(SoundControls, BandsMatchingAPresetNameIt)
{
    auto model = make();
    EqualizerBandsModel bands;
    bands.setModel(model.get());
    // The result is dereferenced at once, so the id has to be one that EqualizerPreset knows.
    const EqualizerPreset bass = *EqualizerPreset::preset(QStringLiteral("bass"));
    // The extra 0.1 makes each report a raw value that has to be rounded back to the preset's: 4.0
    // would come in as 4.1, or 8.2 half steps, and be stored as 4.0.
    for (int band = 0; band < 10; ++band)
        bands.report(band, double(bass.gains().at(std::size_t(band))) + 0.1);
    EXPECT_EQ(model->sound()->equalizerGains(), bass.gainList());
    EXPECT_EQ(model->sound()->equalizerPreset(), bass.id());
}

TEST(EqualizerCaptions, GainsCarryTheirSignAndAtMostOneFractionDigit)
{
    const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Negative zero is a row of its own because it equals zero yet carries a sign bit, which must
    // not show up as "-0". Whole gains drop the fraction, and the decimal sign follows the locale
    // passed in.
    const struct {
        float gain;
        const char *uk;
        const char *en;
    } rows[] = {
        {0.0F, "0", "0"},       {-0.0F, "0", "0"},        {0.5F, "+0,5", "+0.5"}, {3.0F, "+3", "+3"},   {6.0F, "+6", "+6"},
        {-4.5F, "-4,5", "-4.5"}, {-12.0F, "-12", "-12"},  {12.0F, "+12", "+12"},  {-0.5F, "-0,5", "-0.5"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(EqualizerBandsModel::gainText(row.gain, ukrainian), QString::fromUtf8(row.uk)) << row.gain;
        EXPECT_EQ(EqualizerBandsModel::gainText(row.gain, english), QString::fromUtf8(row.en)) << row.gain;
    }
}

TEST(EqualizerCaptions, FrequenciesInHertzBelowAThousandThenInKilohertz)
{
    const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
    QStringList captions;
    for (float hertz : EqualizerPreset::frequencies)
        captions << EqualizerBandsModel::frequencyText(hertz, ukrainian);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("32 Гц"), QStringLiteral("64 Гц"), QStringLiteral("125 Гц"), QStringLiteral("250 Гц"),
                                     QStringLiteral("500 Гц"), QStringLiteral("1 кГц"), QStringLiteral("2 кГц"), QStringLiteral("4 кГц"),
                                     QStringLiteral("8 кГц"), QStringLiteral("16 кГц")}));
    // The last whole hertz before the unit changes; 1000 already reads "1 кГц" in the list above.
    EXPECT_EQ(EqualizerBandsModel::frequencyText(999.0F, ukrainian), QStringLiteral("999 Гц"));
}

TEST_F(SoundControls, ThePresetPickerListsThePresetsAndOnesOwnGainsWhileStored)
{
    auto model = make();
    PresetChoices choices;
    choices.setModel(model.get());
    QStringList titles;
    for (const EqualizerPreset &preset : EqualizerPreset::all())
        titles << preset.title();
    // A copy gets the tick, because the plain titles are needed again below for the list without
    // it.
    QStringList expected = titles;
    expected[0] = QStringLiteral("✓") + expected[0];
    EXPECT_EQ(read(choices.choices()), expected) << "flat, checked, while the equalizer is off too";
    EXPECT_EQ(choices.checkedTitle(), titles.first());

    const EqualizerPreset rock = *EqualizerPreset::preset(QStringLiteral("rock"));
    // Created after the first fill, so it counts just the change made by choosing. One signal is
    // expected although the choice alters the switch, the preset and the gains together.
    QSignalSpy title(&choices, &MenuChoices::checkedTitleChanged);
    choose(choices, rock.title());
    EXPECT_TRUE(model->sound()->equalizerEnabled()) << "choosing a preset switches the equalizer on";
    EXPECT_EQ(model->sound()->equalizerPreset(), rock.id());
    EXPECT_EQ(model->sound()->equalizerGains(), rock.gainList());
    EXPECT_EQ(choices.checkedTitle(), rock.title());
    EXPECT_EQ(title.count(), 1);

    // One's own gains: "Власний" comes last, checked; choosing it changes nothing.
    model->sound()->setGain(-7.0F, 4);
    // Moving one band off the rock curve makes the preset custom. The steps below need the
    // "Власний" row, so a failure here ends the test.
    ASSERT_EQ(model->sound()->equalizerPreset(), QLatin1String(Sound::customPreset));
    EXPECT_EQ(read(choices.choices()), titles + QStringList{QStringLiteral("✓Власний")});
    const QList<float> own = model->sound()->equalizerGains();
    // The gains alone could not show a needless write of the same values, so the engine's count is
    // compared as well.
    const qsizetype written = engine->equalizers.size();
    choose(choices, QStringLiteral("Власний"));
    EXPECT_EQ(model->sound()->equalizerGains(), own);
    EXPECT_EQ(engine->equalizers.size(), written);
    EXPECT_EQ(model->sound()->equalizerPreset(), QLatin1String(Sound::customPreset));

    // Off keeps the choice listed; a preset then switches it back on, and "Власний" goes.
    model->sound()->setEqualizerEnabled(false);
    EXPECT_EQ(choices.checkedTitle(), QStringLiteral("Власний"));
    choose(choices, titles.at(1));
    EXPECT_TRUE(model->sound()->equalizerEnabled());
    // Back to one row per preset: once the gains match a preset again, the row for one's own gains
    // is gone.
    EXPECT_EQ(choices.count(), int(titles.size()));
}

TEST_F(SoundControls, TheOutputPanelChecksTheChoiceAndHasNoRowForAMissingDevice)
{
    const OutputDevice usb = device(QStringLiteral("alsa_output.usb"), QStringLiteral("USB Audio"));
    const OutputDevice phones = device(QStringLiteral("alsa_output.phones"), QStringLiteral("Навушники"));
    // The rows are built from plain values, without a model. An empty choice means following the
    // system and ticks the first row. When the chosen device is gone, no row is ticked, not even
    // the system's, since the choice itself still stands.
    const struct {
        const char *name;
        QList<OutputDevice> outputs;
        std::optional<QString> chosen;
        std::optional<QString> systemName;
        QStringList rows;
    } cases[] = {
        {"no devices", {}, std::nullopt, std::nullopt, {QStringLiteral("✓Як у системі [gearshape]")}},
        {"the system's output named", {usb}, std::nullopt, QStringLiteral("Вбудоване"),
         {QStringLiteral("✓Як у системі (Вбудоване) [gearshape]"), QStringLiteral("USB Audio [hifispeaker]")}},
        {"a device chosen", {usb, phones}, phones.id, std::nullopt,
         {QStringLiteral("Як у системі [gearshape]"), QStringLiteral("USB Audio [hifispeaker]"), QStringLiteral("✓Навушники [headphones]")}},
        {"the chosen device gone", {usb}, phones.id, std::nullopt,
         {QStringLiteral("Як у системі [gearshape]"), QStringLiteral("USB Audio [hifispeaker]")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(OutputPopoverChoices::entries(c.outputs, c.chosen, c.systemName)), c.rows) << c.name;

    auto model = make();
    model->sound()->setOutputs({usb, phones});
    OutputPopoverChoices rows;
    rows.setModel(model.get());
    // Watches the model rather than the list: choosing the same row twice must announce one change
    // of output.
    QSignalSpy changes(model->sound(), &Sound::outputIDChanged);
    choose(rows, phones.name);
    EXPECT_EQ(model->sound()->outputID(), phones.id);
    ASSERT_FALSE(engine->outputs.isEmpty());
    EXPECT_EQ(engine->outputs.last(), phones) << "the sound moves there";
    choose(rows, phones.name);
    EXPECT_EQ(changes.count(), 1) << "the chosen row again changes nothing";
    // Matches because the model has no name for the system's output here; with one, the title
    // would carry it in brackets and rowOf() would not find this text.
    choose(rows, QStringLiteral("Як у системі"));
    EXPECT_EQ(model->sound()->outputID(), std::nullopt);
    // An empty output tells the engine to follow the system again, so it must be passed on and not
    // just stored.
    EXPECT_EQ(engine->outputs.last(), std::nullopt);
}

TEST_F(SoundControls, NetworkSpeakersAreTheNetworkDevicesAmongTheOutputs)
{
    const OutputDevice usb = device(QStringLiteral("alsa_output.usb"), QStringLiteral("USB Audio"));
    const OutputDevice kitchen = device(QStringLiteral("raop_output.kitchen"), QStringLiteral("Кухня"), true);
    const OutputDevice tv = device(QStringLiteral("raop_output.tv"), QStringLiteral("Телевізор"), true);
    // The chosen id matters just for the tick; an ordinary device is left out whatever is chosen.
    EXPECT_TRUE(NetworkSpeakerChoices::entries({usb}, std::nullopt).isEmpty()) << "none: the button is hidden";
    EXPECT_EQ(read(NetworkSpeakerChoices::entries({usb, kitchen, tv}, tv.id)),
              (QStringList{QStringLiteral("Кухня [airplayaudio]"), QStringLiteral("✓Телевізор [airplayaudio]")}));

    auto model = make();
    NetworkSpeakerChoices speakers;
    speakers.setModel(model.get());
    QSignalSpy count(&speakers, &MenuChoices::countChanged);
    // The list is empty before and after this call, so the count does not change. Going from 0 to
    // 2 rows below is then the single signal expected.
    model->sound()->setOutputs({usb});
    EXPECT_EQ(speakers.count(), 0);
    model->sound()->setOutputs({usb, kitchen, tv});
    EXPECT_EQ(speakers.count(), 2);
    EXPECT_EQ(count.count(), 1);
    choose(speakers, kitchen.name);
    EXPECT_EQ(model->sound()->outputID(), kitchen.id);
    EXPECT_EQ(engine->outputs.last(), kitchen);
    // They are listed with the other outputs too.
    EXPECT_TRUE(read(OutputChoices::entries(model->sound()->outputs(), model->sound()->outputID(), std::nullopt))
                    .contains(QStringLiteral("✓Кухня [airplayaudio]")));
}

} // namespace
