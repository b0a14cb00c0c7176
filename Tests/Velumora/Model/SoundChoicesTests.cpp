// The sleep-timer, equalizer and output menus: their entries against the model's state, and what
// choosing an entry does to the model, through the model's own bindings.

#include "PlaybackModelHarness.h"

#include "Velumora/Model/ViewModels/EqualizerChoices.h"
#include "Velumora/Model/ViewModels/OutputChoices.h"
#include "Velumora/Model/ViewModels/SleepTimerChoices.h"

#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/Model/ViewModels/NowPlayingText.h"
#include "Velumora/Model/ViewModels/StationMenuItems.h"
#include "VelumoraCore/Localization.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Choice = MenuChoices::Choice;

// The entries as the menu reads: "—" a divider, "✓" before the checked one, "(off)" after a
// disabled one.
QStringList read(const QList<Choice> &choices)
{
    // Turns a menu into plain lines, so that one comparison covers the titles, their order, the
    // dividers, the marks and what is disabled. A checked entry that is also disabled would read
    // "✓Title (off)".
    QStringList lines;
    for (const Choice &choice : choices) {
        if (choice.isSeparator) {
            // A divider has no title or marks worth reading, so the rest of the line is skipped.
            lines << QStringLiteral("—");
            continue;
        }
        lines << (choice.checked ? QStringLiteral("✓") : QString()) + choice.title + (choice.enabled ? QString() : QStringLiteral(" (off)"));
    }
    return lines;
}

// The six fixed lengths in menu order. A new list is returned on each call, so the cases below can
// append to it without touching one another.
QStringList lengths()
{
    return {QStringLiteral("15 хв"), QStringLiteral("30 хв"), QStringLiteral("45 хв"), QStringLiteral("1 год"), QStringLiteral("1 год 30 хв"), QStringLiteral("2 год")};
}

TEST(SleepTimerChoices, EntriesFollowTheTimerAndTheTrack)
{
    const QDateTime end = QDateTime(QDate(2026, 12, 26), QTime(23, 40), Qt::UTC);
    // The after-track entry is in every list and is merely disabled without a track. A running
    // timer of either kind puts the cancel entry and a divider on top, and no length gets a mark,
    // not even for the timer made with 30. In the expected lists + binds tighter than <<, so the
    // top part and the lengths are joined before the last two lines are added.
    const struct {
        const char *name;
        SleepTimer timer;
        bool hasTrack;
        QStringList expected;
    } cases[] = {
        {"off, no track", SleepTimer::off, false, lengths() << QStringLiteral("—") << QStringLiteral("Після цього треку (off)")},
        {"off, a track", SleepTimer::off, true, lengths() << QStringLiteral("—") << QStringLiteral("Після цього треку")},
        {"until a time", SleepTimer::untilTime(end, 30), true,
         QStringList{QStringLiteral("Вимкнути таймер"), QStringLiteral("—")} + lengths() << QStringLiteral("—") << QStringLiteral("Після цього треку")},
        {"after the track", SleepTimer::afterTrack, true,
         QStringList{QStringLiteral("Вимкнути таймер"), QStringLiteral("—")} + lengths() << QStringLiteral("—") << QStringLiteral("Після цього треку")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(SleepTimerChoices::entries(c.timer, c.hasTrack, QLocale(QLocale::Ukrainian))), c.expected) << c.name;
}

TEST(SleepTimerChoices, LengthsInHoursAndMinutesWithZeroUnitsLeftOut)
{
    // 90 gives one hour and 30 minutes, 125 gives two hours and 5 minutes. 60 and 120 leave no
    // minutes over, so that unit is dropped, as the hours are for 15 and 45.
    const struct {
        int minutes;
        const char *expected;
    } cases[] = {{15, "15 хв"}, {45, "45 хв"}, {60, "1 год"}, {90, "1 год 30 хв"}, {120, "2 год"}, {125, "2 год 5 хв"}};
    for (const auto &c : cases)
        EXPECT_EQ(SleepTimerChoices::title(c.minutes, QLocale(QLocale::Ukrainian)), QString::fromUtf8(c.expected)) << c.minutes;
}

TEST(EqualizerChoices, EntriesMarkTheChoiceAndListOnesOwnGainsWhileStored)
{
    QStringList presets;
    // The titles come from the presets themselves, so renaming one does not break this test; what
    // it checks is the order, the mark and the extra entries.
    for (const EqualizerPreset &preset : EqualizerPreset::all())
        presets << preset.title();
    const auto marked = [&presets](const QString &id) {
        // Works on a copy, so the plain list stays unmarked for the other cases. The same index
        // serves for both lists because the titles were filled in the order of all().
        QStringList titles = presets;
        for (qsizetype i = 0; i < titles.size(); ++i)
            if (EqualizerPreset::all().at(i).id() == id)
                titles[i].prepend(QStringLiteral("✓"));
        return titles;
    };
    const QString rock = QStringLiteral("rock");
    const QString custom = QLatin1String(Sound::customPreset);
    // The mark follows the switch first: while the equalizer is off it sits on the off entry, even
    // with rock stored. The entry for one's own gains depends on the stored preset alone, so it is
    // listed with the equalizer on or off, but marked only when on.
    const struct {
        const char *name;
        bool enabled;
        QString preset;
        QStringList expected;
    } cases[] = {
        {"off with rock stored", false, rock, QStringList{QStringLiteral("✓Вимкнено"), QStringLiteral("—")} + presets},
        {"rock", true, rock, QStringList{QStringLiteral("Вимкнено"), QStringLiteral("—")} + marked(rock)},
        {"own gains", true, custom, QStringList{QStringLiteral("Вимкнено"), QStringLiteral("—")} + presets << QStringLiteral("✓Власний")},
        {"off with own gains stored", false, custom, QStringList{QStringLiteral("✓Вимкнено"), QStringLiteral("—")} + presets << QStringLiteral("Власний")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(EqualizerChoices::entries(c.enabled, c.preset)), c.expected) << c.name;
    // Expected and actual lists above both grow from all(), so they would agree even if a preset
    // were lost. The count pins the number.
    EXPECT_EQ(presets.size(), 10);
}

TEST(OutputChoices, EntriesListTheSystemTheDevicesAndAChosenOneThatIsGone)
{
    OutputDevice speakers;
    speakers.id = QStringLiteral("alsa_output.speakers");
    speakers.name = QStringLiteral("Вбудовані динаміки");
    OutputDevice headphones;
    headphones.id = QStringLiteral("bluez_output.headphones");
    headphones.name = QStringLiteral("Навушники");
    const QList<OutputDevice> both{speakers, headphones};
    const QString gone = QStringLiteral("usb_output.gone");
    const QString missing = QStringLiteral("Вибраний пристрій (зараз недоступний)");
    // The divider comes with the devices: with none there is no divider, even when a chosen device
    // is gone and has its own entry. That entry goes last and carries the mark. In the last case
    // the upper-case identifier matches no device, so it counts as gone although the speakers are
    // there.
    const struct {
        const char *name;
        QList<OutputDevice> outputs;
        std::optional<QString> chosen;
        std::optional<QString> systemName;
        QStringList expected;
    } cases[] = {
        {"no devices", {}, std::nullopt, std::nullopt, {QStringLiteral("✓Як у системі")}},
        {"no devices, one chosen", {}, gone, std::nullopt, {QStringLiteral("Як у системі"), QStringLiteral("✓") + missing}},
        {"system with its name", both, std::nullopt, QStringLiteral("Вбудовані динаміки"),
         {QStringLiteral("✓Як у системі (Вбудовані динаміки)"), QStringLiteral("—"), speakers.name, headphones.name}},
        {"a device chosen", both, headphones.id, std::nullopt,
         {QStringLiteral("Як у системі"), QStringLiteral("—"), speakers.name, QStringLiteral("✓") + headphones.name}},
        {"the chosen device is gone", both, gone, std::nullopt,
         {QStringLiteral("Як у системі"), QStringLiteral("—"), speakers.name, headphones.name, QStringLiteral("✓") + missing}},
        {"exact identifiers only", both, speakers.id.toUpper(), std::nullopt,
         {QStringLiteral("Як у системі"), QStringLiteral("—"), speakers.name, headphones.name, QStringLiteral("✓") + missing}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(OutputChoices::entries(c.outputs, c.chosen, c.systemName)), c.expected) << c.name;
    // Each entry is tagged with what outputBinding takes.
    const QList<Choice> entries = OutputChoices::entries(both, gone, std::nullopt);
    // Row 0 is the system, tagged with an empty string; row 1 is the divider, which makes row 2
    // the speakers.
    EXPECT_EQ(entries.first().tag.toString(), QString());
    EXPECT_EQ(entries[2].tag.toString(), speakers.id);
    // The entry for a missing device keeps the chosen identifier, so choosing it writes back the
    // value already held.
    EXPECT_EQ(entries.last().tag.toString(), gone);
    EXPECT_FALSE(entries[2].symbol.isEmpty()) << "devices show their kind";
}

// The menus' texts come from the program's one translation context, so the English interface
// shows them in English.
TEST(MenuTexts, FollowTheInterfaceLanguage)
{
    // Every English file, as the program loads them: the menu bar's titles are title-cased, the
    // same words elsewhere are not, whichever file loads first.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(SleepTimerChoices::title(90, QLocale(QLocale::English)), QStringLiteral("1 h 30 min"));
    EXPECT_EQ(OutputChoices::systemTitle(std::nullopt), QStringLiteral("As in the system"));
    EXPECT_EQ(EqualizerChoices::entries(false, QStringLiteral("flat")).first().title, QStringLiteral("Off"));
    // Asked for with no model at all: the title must not depend on one.
    EXPECT_EQ(MenuCommands::stateOf(MenuCommands::sleepTimer, nullptr).title, QStringLiteral("Sleep Timer"));
    EXPECT_EQ(NowPlayingText::sleepSummary(SleepTimer()), QStringLiteral("Sleep timer"));
    EXPECT_EQ(MenuCommands::stateOf(MenuCommands::copyTrack, nullptr).title, QStringLiteral("Copy Track Title"));
    // The player bar's wording of the same action, asked for by its own context, must keep its
    // lower case beside the menu bar's "Copy Track Title" above.
    EXPECT_EQ(QCoreApplication::translate("PlayerBar", "Скопіювати назву треку"), QStringLiteral("Copy track title"));
    Library library;
    (void)library.addFolder(QStringLiteral("Вечір"));
    Station station;
    station.id = QStringLiteral("ua.promin");
    EXPECT_EQ(StationMenuItems::entries(station, library).at(2), QStringLiteral("Add to Folder"));
    // This test has no fixture to restore the language, so it does so itself. The title read
    // afterwards also shows that texts are looked up anew and not kept from the English round.
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
    EXPECT_EQ(MenuCommands::stateOf(MenuCommands::sleepTimer, nullptr).title, QStringLiteral("Таймер сну"));
}

class SoundChoicesModel : public PlaybackModelTest {
protected:
    // The row of the entry with that title.
    static int rowOf(const MenuChoices &choices, const QString &title)
    {
        // Compares the bare title, without the mark that read() adds, so an entry is found whether
        // or not it is checked. The first match wins.
        for (qsizetype i = 0; i < choices.choices().size(); ++i)
            if (choices.choices()[i].title == title)
                return int(i);
        // Fails the test but lets it go on, so the caller still gets a number: -1, which is no
        // row.
        ADD_FAILURE() << "no entry " << title.toStdString();
        return -1;
    }
};

TEST_F(SoundChoicesModel, ChoosingASleepEntrySetsTheTimer)
{
    auto model = makeModel();
    SleepTimerChoices choices;
    choices.setModel(model.get());
    // Six lengths, a divider and the after-track entry.
    EXPECT_EQ(choices.rowCount(), 8);
    choices.choose(rowOf(choices, QStringLiteral("1 год 30 хв")));
    // Pending events are run after each choice, so that one applied through the event loop has
    // reached the model before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->sleep()->sleepTimer().kind(), SleepTimer::until);
    // 90 × 60 = 5400 seconds, counted from the test's own clock.
    EXPECT_EQ(clock.now().secsTo(model->sleep()->sleepTimer().end()), 90 * 60);
    EXPECT_EQ(choices.rowCount(), 10) << "the cancel entry and its divider came";
    EXPECT_EQ(choices.choices().first().title, QStringLiteral("Вимкнути таймер"));

    // After this track waits for a track; once one is known it can be chosen.
    const int afterTrack = rowOf(choices, QStringLiteral("Після цього треку"));
    // The row was looked up after the cancel entry and its divider had moved everything down by
    // two, from 7 to 9. It is used again below, which holds while a timer keeps those two rows in
    // place.
    choices.choose(afterTrack);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->sleep()->sleepTimer().kind(), SleepTimer::until) << "disabled without a track";
    model->player()->setTrack(TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")});
    // Read straight after the track is set, with no events run in between: the entries must follow
    // the track at once.
    EXPECT_TRUE(choices.choices().at(afterTrack).enabled);
    choices.choose(afterTrack);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::afterTrack);

    choices.choose(rowOf(choices, QStringLiteral("Вимкнути таймер")));

    QCoreApplication::processEvents();
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off);
    EXPECT_EQ(choices.rowCount(), 8);
    // With the timer off the after-track entry is row 7 again, so one less is the divider at row
    // 6.
    choices.choose(rowOf(choices, QStringLiteral("Після цього треку")) - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off) << "a divider does nothing";
}

TEST_F(SoundChoicesModel, ChoosingAnEqualizerEntryWritesTheChoice)
{
    auto model = makeModel();
    EqualizerChoices choices;
    choices.setModel(model.get());
    QSignalSpy announced(model->sound(), &Sound::equalizerChoiceChanged);
    const EqualizerPreset rock = *EqualizerPreset::preset(QStringLiteral("rock"));

    choices.choose(rowOf(choices, rock.title()));

    QCoreApplication::processEvents();
    EXPECT_TRUE(model->sound()->equalizerEnabled());
    EXPECT_EQ(model->sound()->equalizerPreset(), rock.id());
    // Choosing a preset writes its gains along with its identifier, so the two cannot disagree.
    EXPECT_EQ(model->sound()->equalizerGains(), rock.gainList());
    EXPECT_EQ(model->sound()->equalizerChoice(), rock.id());
    EXPECT_TRUE(choices.choices().at(rowOf(choices, rock.title())).checked);
    // Only a lower bound, as the switch, the preset and the gains all change and may be announced
    // separately.
    EXPECT_GE(announced.count(), 1);

    // Off keeps the preset and its gains.
    choices.choose(rowOf(choices, QStringLiteral("Вимкнено")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->sound()->equalizerEnabled());
    EXPECT_EQ(model->sound()->equalizerPreset(), rock.id());
    // The choice is put together from two values: it reads "off" while the equalizer is disabled,
    // whatever preset is stored beneath.
    EXPECT_EQ(model->sound()->equalizerChoice(), QStringLiteral("off"));
    EXPECT_TRUE(choices.choices().first().checked);

    // Gains of one's own: "Власний" is listed; off and back on keeps them.
    model->sound()->setGain(5.3F, 0);
    // Changing a single gain turns rock into the custom preset. An ASSERT, because the entry
    // looked for next exists only while that preset is stored.
    ASSERT_EQ(model->sound()->equalizerPreset(), QLatin1String(Sound::customPreset));
    const QList<float> own = model->sound()->equalizerGains();
    EXPECT_EQ(choices.choices().last().title, QStringLiteral("Власний"));
    choices.choose(rowOf(choices, QStringLiteral("Власний")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->sound()->equalizerEnabled());
    EXPECT_EQ(model->sound()->equalizerGains(), own);
    EXPECT_TRUE(choices.choices().last().checked);
}

TEST_F(SoundChoicesModel, EqualizerChoiceBindingReadsAndWrites)
{
    auto model = makeModel();
    // The rows run in order on one model, and each starts from what the last one left. "off" keeps
    // the jazz of the row before; a text that names no preset then only switches the equalizer on
    // again, with jazz still stored; "flat" at the end replaces it.
    const struct {
        const char *write;
        bool enabled;
        const char *preset;
        const char *read;
    } cases[] = {
        {"jazz", true, "jazz", "jazz"},
        {"off", false, "jazz", "off"},
        {"anything else", true, "jazz", "jazz"},
        {"Jazz", true, "jazz", "jazz"},
        {"flat", true, "flat", "flat"},
    };
    for (const auto &c : cases) {
        model->sound()->setEqualizerChoice(QString::fromUtf8(c.write));
        EXPECT_EQ(model->sound()->equalizerEnabled(), c.enabled) << c.write;
        EXPECT_EQ(model->sound()->equalizerPreset(), QString::fromUtf8(c.preset)) << c.write;
        EXPECT_EQ(model->sound()->equalizerChoice(), QString::fromUtf8(c.read)) << c.write;
    }
}

TEST_F(SoundChoicesModel, ChoosingAnOutputWritesTheBindingOnlyOnAChange)
{
    OutputDevice speakers;
    speakers.id = QStringLiteral("alsa_output.speakers");
    speakers.name = QStringLiteral("Динаміки");
    auto model = makeModel();
    model->sound()->setOutputs({speakers});
    OutputChoices choices;
    choices.setModel(model.get());
    // Made after the device list is set, so only changes of the chosen output are counted.
    QSignalSpy changes(model->sound(), &Sound::outputIDChanged);

    choices.choose(rowOf(choices, speakers.name));

    QCoreApplication::processEvents();
    EXPECT_EQ(model->sound()->outputID(), speakers.id);
    EXPECT_EQ(model->sound()->outputBinding(), speakers.id);
    // The choice is also stored in the settings, under a key that differs from the property's
    // name.
    EXPECT_EQ(model->defaults().string(QStringLiteral("outputDevice")), speakers.id);
    choices.choose(rowOf(choices, speakers.name));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1) << "the chosen one again changes nothing";

    // The device goes: its entry stays, marked, and choosing it changes nothing.
    model->sound()->setOutputs({});
    const QString missing = QStringLiteral("Вибраний пристрій (зараз недоступний)");
    EXPECT_TRUE(choices.choices().last().checked);
    // Its tag is the identifier already chosen, so the count stays at 1 although the device is no
    // longer there.
    choices.choose(rowOf(choices, missing));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);

    choices.choose(rowOf(choices, QStringLiteral("Як у системі")));

    QCoreApplication::processEvents();
    // Following the system has two forms: no value in outputID, and an empty string in the binding
    // the menu's tags are written to.
    EXPECT_EQ(model->sound()->outputID(), std::nullopt);
    EXPECT_EQ(model->sound()->outputBinding(), QString());
    // With no devices and no missing choice even the divider is gone, and the system entry stands
    // alone.
    EXPECT_EQ(choices.rowCount(), 1) << "nothing chosen is gone now";
}

} // namespace
