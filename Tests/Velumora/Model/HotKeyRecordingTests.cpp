// Recording a hot-key combination through the Keys settings' rows over a model with a fake
// hot-key centre: one field records at a time, the global keys are let go while one does and
// taken again when none does, and each press does what the recorder promises.

#include "ModelFakes.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/Ports/HotKeyPress.h"
#include "Velumora/Model/ViewModels/HotKeyRows.h"
#include "Velumora/Model/WholeModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr quint32 ctrl = HotKeyPress::control;
constexpr quint32 alt = HotKeyPress::alt;
// The codes that pressing Qt::Key_F5 and Qt::Key_F6 must produce. The tests set combinations with
// them directly and also compare them with what a press stored.
constexpr quint32 f5 = 96;
constexpr quint32 f6 = 97;

// Joins real rows to a real model and puts a fake only where keys would be registered. Checks can
// therefore compare three views of one change: what the rows show, what the model stores and what
// the centre was given.
class HotKeyRecording : public testing::Test {
protected:
    void SetUp() override
    {
        AppModel::Services services;
        // The pointer is shared, so the test can still set refusals and read the counters after
        // the services have moved into the model.
        services.hotKeyCenter = center;
        model = std::make_unique<AppModel>(StationCatalog(), settings.suite(), std::make_shared<FakePlaybackEngine>(), nullptr,
                                           std::move(services));
        // Replaces the audible beep with a counter, so a refused press can be checked.
        model->systemActions()->setBeep([this] { ++beeps; });
        rows.setModel(model.get());
    }
    // Rows are found by the action's place in the list of all actions, so the tests don't depend
    // on fixed row numbers except where the order itself is checked.
    static int row(HotKeyAction action) { return int(HotKeyActions::all().indexOf(action)); }
    QString label(HotKeyAction action) { return rows.data(rows.index(row(action)), HotKeyRows::LabelRole).toString(); }
    bool recording(HotKeyAction action) { return rows.data(rows.index(row(action)), HotKeyRows::RecordingRole).toBool(); }
    // Returns a copy, so a comparison sees the combinations as they stood at the call.
    SystemActions::HotKeys keys() { return model->systemActions()->hotKeys(); }

    SettingsFile settings;
    std::shared_ptr<FakeHotKeyCenter> center = std::make_shared<FakeHotKeyCenter>();
    std::unique_ptr<AppModel> model;
    // Declared after the model, so it is destroyed first and never outlives the model it was
    // given.
    HotKeyRows rows;
    int beeps = 0;
};

TEST_F(HotKeyRecording, RowsFollowTheActionsTheirKeysAndTheRefusals)
{
    // An assertion, because the checks below read row 0 and would mean little with a wrong number
    // of rows.
    ASSERT_EQ(rows.rowCount(), 7);
    QStringList actions;
    for (int i = 0; i < rows.rowCount(); ++i)
        actions << rows.data(rows.index(i), HotKeyRows::ActionRole).toString();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("playPause"), QStringLiteral("nextStation"), QStringLiteral("previousStation"),
                                    QStringLiteral("saveSong"), QStringLiteral("recognize"), QStringLiteral("record"),
                                    QStringLiteral("showWindow")}));
    // The interface is in Ukrainian: this title reads "Listen / Pause", and the label below reads
    // "Not set".
    EXPECT_EQ(rows.data(rows.index(0), HotKeyRows::TitleRole).toString(), QStringLiteral("Слухати / Пауза"));
    EXPECT_EQ(label(HotKeyAction::playPause), QStringLiteral("Не задано"));
    EXPECT_FALSE(rows.data(rows.index(0), HotKeyRows::AssignedRole).toBool());

    // Set before the combinations are stored, so that the refusal is already in force when they
    // reach the centre.
    center->refused = {HotKey{f6, ctrl}};
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{f5, ctrl | alt}}, {HotKeyAction::record, HotKey{f6, ctrl}}});
    // Only asks that views are told at all; how many signals one change is split into is left
    // open.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(label(HotKeyAction::playPause), QStringLiteral("Ctrl+Alt+F5"));
    EXPECT_TRUE(rows.data(rows.index(0), HotKeyRows::AssignedRole).toBool());
    EXPECT_FALSE(rows.data(rows.index(row(HotKeyAction::playPause)), HotKeyRows::TakenRole).toBool());
    // A refused combination stays with its action and is merely flagged, while the accepted one
    // beside it is not.
    EXPECT_TRUE(rows.data(rows.index(row(HotKeyAction::record)), HotKeyRows::TakenRole).toBool());
}

TEST_F(HotKeyRecording, OneFieldRecordsAtATimeAndTheKeysResumeOnlyWhenNoneDoes)
{
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{f5, ctrl}}});
    // Storing the combination may itself have registered keys, so later counts are measured from
    // here.
    const int applied = center->applied;

    rows.toggle(row(HotKeyAction::playPause));
    EXPECT_TRUE(rows.recording());
    EXPECT_TRUE(center->paused) << "the global keys are let go";
    // Reads "Press the keys…": while recording, the prompt takes the place of the stored
    // combination.
    EXPECT_EQ(label(HotKeyAction::playPause), QStringLiteral("Натисніть клавіші…"));

    // A second field starts: the first stops, and the keys stay let go.
    rows.toggle(row(HotKeyAction::record));
    EXPECT_FALSE(recording(HotKeyAction::playPause));
    EXPECT_TRUE(recording(HotKeyAction::record));
    EXPECT_EQ(label(HotKeyAction::playPause), QStringLiteral("Ctrl+F5")) << "its combination is kept";
    EXPECT_TRUE(center->paused);
    // One change means that the handover never resumed. Stopping the first field fully and then
    // starting the second would make three: pause, resume, pause.
    EXPECT_EQ(center->pauseChanges, 1);
    EXPECT_EQ(center->applied, applied) << "nothing was registered between the two";

    // A second click on the recording field cancels.
    rows.toggle(row(HotKeyAction::record));
    EXPECT_FALSE(rows.recording());
    EXPECT_FALSE(center->paused);
    EXPECT_EQ(center->applied, applied + 1) << "the keys are registered again";
    EXPECT_EQ(keys(), (SystemActions::HotKeys{{HotKeyAction::playPause, HotKey{f5, ctrl}}}));

    rows.stop();
    // The two changes are the one pause and the one resume above.
    EXPECT_EQ(center->pauseChanges, 2) << "stopping with none recording does nothing";
}

// Runs each outcome of a press through the whole chain. A taken, cleared or cancelled press ends
// recording and resumes the keys; a refused one beeps and a lone modifier waits, both with
// recording still on.
TEST_F(HotKeyRecording, EachPressWhileRecordingDoesWhatItSays)
{
    const SystemActions::HotKeys start{{HotKeyAction::playPause, HotKey{f5, ctrl}}, {HotKeyAction::nextStation, HotKey{f6, ctrl}}};
    const struct Row {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool recordingAfter;
        int beeps;
        std::optional<HotKey> playPause; // the recorded action's combination afterwards
        // False just for Ctrl+F6, which belongs to the next-station action at the start: one
        // combination can't serve two actions, so taking it here removes it there.
        bool nextKept;
    } presses[] = {
        {"F5 alone is taken", Qt::Key_F5, Qt::NoModifier, false, 0, HotKey{f5, 0}, true},
        {"a lone letter beeps and recording goes on", Qt::Key_A, Qt::NoModifier, true, 1, HotKey{f5, ctrl}, true},
        {"Shift with a letter beeps", Qt::Key_A, Qt::ShiftModifier, true, 1, HotKey{f5, ctrl}, true},
        {"Shift+Backspace beeps", Qt::Key_Backspace, Qt::ShiftModifier, true, 1, HotKey{f5, ctrl}, true},
        {"Ctrl held alone waits quietly", Qt::Key_Control, Qt::ControlModifier, true, 0, HotKey{f5, ctrl}, true},
        {"Backspace alone clears", Qt::Key_Backspace, Qt::NoModifier, false, 0, std::nullopt, true},
        {"Ctrl+Backspace is a combination", Qt::Key_Backspace, Qt::ControlModifier, false, 0, HotKey{51, ctrl}, true},
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, false, 0, HotKey{f5, ctrl}, true},
        {"Ctrl+Escape cancels and keeps the old one", Qt::Key_Escape, Qt::ControlModifier, false, 0, HotKey{f5, ctrl}, true},
        {"another action's combination moves here", Qt::Key_F6, Qt::ControlModifier, false, 0, HotKey{f6, ctrl}, false},
        {"Alt+Space", Qt::Key_Space, Qt::AltModifier, false, 0, HotKey{49, alt}, true},
    };
    for (const Row &press : presses) {
        SCOPED_TRACE(press.name);
        // Puts both combinations back, since the row before may have cleared, replaced or moved
        // one.
        model->systemActions()->setHotKeys(start);
        beeps = 0;
        rows.toggle(row(HotKeyAction::playPause));
        ASSERT_TRUE(center->paused);
        EXPECT_TRUE(rows.press(press.key, int(press.modifiers), 0)) << "every press is the recorder's";
        EXPECT_EQ(rows.recording(), press.recordingAfter);
        EXPECT_EQ(center->paused, press.recordingAfter);
        EXPECT_EQ(beeps, press.beeps);
        // Looks the action up before reading it, because value() on a missing entry gives a
        // default HotKey, and a cleared combination would then look like a set one.
        EXPECT_EQ(keys().contains(HotKeyAction::playPause) ? std::optional<HotKey>(keys().value(HotKeyAction::playPause)) : std::nullopt,
                  press.playPause);
        EXPECT_EQ(keys().contains(HotKeyAction::nextStation), press.nextKept);
        EXPECT_EQ(center->keys(), keys()) << "what is registered is what is stored";
        // Needed after the rows that leave recording on: otherwise the next toggle() would cancel
        // instead of starting.
        rows.stop();
    }
    EXPECT_FALSE(rows.press(Qt::Key_F5, 0, 0)) << "no field records: the press is not the recorder's";
}

TEST_F(HotKeyRecording, AnAcceptedCombinationResumesTheOldKeysBeforeRegisteringTheNew)
{
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{f5, ctrl}}});
    // The refused combination is the very one pressed below, so this also shows that a refusal by
    // the centre does not undo the recording.
    center->refused = {HotKey{f6, alt}};
    rows.toggle(row(HotKeyAction::record));
    // Read after recording has begun, so just the registrations caused by the press are counted.
    const int applied = center->applied;
    rows.press(Qt::Key_F6, int(Qt::AltModifier), 0);
    EXPECT_EQ(center->applied, applied + 2) << "resumed with the old keys, then the new set";
    EXPECT_EQ(model->systemActions()->takenHotKeys(), QSet<HotKeyAction>{HotKeyAction::record}) << "refused, and stored all the same";
    EXPECT_EQ(keys().value(HotKeyAction::record), (HotKey{f6, alt}));
}

TEST_F(HotKeyRecording, TheClearButtonStopsRecordingAndTakesTheCombinationAway)
{
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{f5, ctrl}}, {HotKeyAction::record, HotKey{f6, ctrl}}});
    // One action records while another is cleared. The recording must end without touching its own
    // combination, so Ctrl+F6 is still there afterwards.
    rows.toggle(row(HotKeyAction::record));
    rows.clear(row(HotKeyAction::playPause));
    EXPECT_FALSE(rows.recording());
    EXPECT_FALSE(center->paused);
    EXPECT_EQ(keys(), (SystemActions::HotKeys{{HotKeyAction::record, HotKey{f6, ctrl}}}));
    EXPECT_EQ(label(HotKeyAction::playPause), QStringLiteral("Не задано"));
}

} // namespace
