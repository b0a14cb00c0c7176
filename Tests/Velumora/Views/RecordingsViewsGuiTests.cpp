// The recordings page, the schedule editor and the Recording tab of the settings driven as a
// listener drives them, over the real model with fake recorders and engines and a data folder of
// its own, in Kyiv's time zone: a row's menu opens, shows and trashes its file (the desktop's trash
// under a temporary XDG_DATA_HOME), a failed trash keeps the row and says why, only the recorder's
// own kinds of file open, the stop buttons stop what they show, the schedule's rows switch, edit
// and go; and the screenshots of the page, the editor and the tab.
#include "Support/Screenshot.h"
#include "Support/ShownPage.h"
#include "Velumora/Model/RecordingHarness.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/RecordingSettingsModel.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"
#include "Velumora/Model/ViewModels/ScheduleEditorModel.h"
#include "VelumoraCore/Recording/RecordingName.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

// Drives QML pages bound to a real model with mouse and key events, then checks the model, the
// JSON files it wrote and the texts on the screen. The fixture's SetUp points the environment at a
// temporary folder before it makes the model, and gives the model two recorders of calls, one for
// the file manager and one for the prompts. A test then fills the model, calls show() or a helper
// built on it, and acts through find, waitFor and click. The page holds a bare pointer to the
// model, so a view has to go before the model it shows. The schedule editor's fixture adds a sheet
// in the navigation, and the sheet's disappearance is how its tests see the editor close.
VELUMORA_USES_X_DISPLAY();

namespace {

// What the file manager was asked.
class ShownFiles final : public FileShower {
public:
    void reveal(const QString &file, const Log &) override { revealed.append(file); }
    void openFolder(const QString &folder, const Log &) override { folders.append(folder); }
    void open(const QString &file, const Log &) override { opened.append(file); }
    // The lists keep the order of the calls and grow until a test clears them, so a check against
    // a whole list also proves that nothing else was asked for.
    QStringList revealed;
    QStringList folders;
    QStringList opened;
};

// What the user was told, and the folder they choose.
class Answers final : public Prompter {
public:
    // Keeps the three arguments as one row of asked and answers at once, with no dialog. While
    // folder is unset the answer is nullopt, which stands for the user cancelling.
    std::optional<QString> chooseFolder(const QString &message, const QString &accept, const QString &start) override
    {
        asked.append({message, accept, start});
        return folder;
    }
    void alert(const QString &message, const QString &informative) override { alerts.append({message, informative}); }
    QList<QStringList> asked;
    std::optional<QString> folder;
    QList<std::pair<QString, QString>> alerts;
};

// Makes the parent folders first, since opening a file for writing does not create them. The
// result of mkpath is not checked on its own: if the folder is missing, the open fails and the
// function returns false, as it does after a short write.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fixture of the page and settings tests, and the base of the editor's. It owns the model, the
// view and the folder they work in, while the clock, the locale and the fake recorders come from
// RecordingTest.
class RecordingsView : public RecordingTest {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        RecordingTest::SetUp();
        ASSERT_TRUE(files.isValid());
        previousData = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so this
        // flag is what tells TearDown whether to put a value back or to unset the variable.
        hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        ASSERT_TRUE(QDir().mkpath(files.filePath("home")));
        // Set before the model is made and before anything is trashed: the desktop's trash lives
        // under this folder, so a trashed file lands in home/Trash/files and not in the real
        // user's trash.
        qputenv("XDG_DATA_HOME", files.filePath("home").toLocal8Bit());
        // The instance is a pointer to a member of this fixture, so TearDown clears it again
        // before the member is destroyed.
        Appearance::setInstance(&appearance);
        appearance.setOwnReduceMotion(true);
        // Comes before makeModel, because the model takes its language when it is made. A test
        // that wants another language sets locale and makes the model anew.
        locale = QLocale(QLocale::Ukrainian, QLocale::Ukraine);
        model = makeModel();
        // The fixture keeps its own share of both objects and reads them in the checks. Only the
        // model made here is given them; tests that replace the model do not repeat these two
        // calls.
        model->recording()->setFileShower(shower);
        // Though it is set on the library, this prompter also gets the alert of a failed trash and
        // the folder question of the Recording tab.
        model->library()->setPrompter(answers);
    }
    void TearDown() override
    {
        // The view goes first, as its page holds a plain pointer to the model.
        view.reset();
        model.reset();
        Appearance::setInstance(nullptr);
        // The mount has to be gone before the temporary folder is removed, which happens when the
        // fixture is destroyed, after TearDown. A mounted folder cannot be deleted.
        if (mounted)
            umount(files.filePath("home").toLocal8Bit().constData());
        if (hadData)
            qputenv("XDG_DATA_HOME", previousData);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // The view over the model, shown and active (a screenshot's is shown as it is grabbed).
    void show(const QByteArray &item, QSize size = QSize(930, 720), bool forScreenshot = false)
    {
        // The new view is built before the assignment destroys the old one. A test that needs the
        // old one gone first, for instance to replace the model, resets view itself.
        view = std::make_unique<ScreenshotView>(size);
        ViewSetup::prepare(view->engine());
        // The QML in item is placed in a page whose root has the model as a property, which is why
        // the snippets say root.model. Only the raw pointer is passed, so the page does not keep
        // the model alive.
        const auto shown = showPage(*view, modelPage(item), {{QStringLiteral("model"), QVariant::fromValue(model.get())}}, forScreenshot);
        // A fatal assertion leaves this helper and not the test that called it, and window is set
        // only once the page is shown.
        ASSERT_TRUE(shown) << shown.error();
        window = &view->window();
    }
    void showScreen(QSize size = QSize(930, 720), bool forScreenshot = false)
    {
        show("RecordingsScreen { objectName: \"screen\"; anchors.fill: parent; model: root.model }", size, forScreenshot);
    }
    // Looks once, without waiting and whatever the item's visibility, so it suits hidden items and
    // things already on the page. Menus and popups lie outside the page's root, and for those the
    // window is passed as in.
    QQuickItem *find(const QString &name, QObject *in = nullptr) { return Screenshot::findItem(in ? in : view->root(), name); }
    // Looks again until the item is visible and has a size, for at most 3 seconds. On a timeout it
    // returns what the last look found: null if there was no such item, but also an item that
    // exists and is still hidden or empty. A check for non-null therefore proves that the item
    // exists, not that it is seen.
    QQuickItem *waitFor(const QString &name, QObject *in = nullptr)
    {
        QQuickItem *item = nullptr;
        (void)QTest::qWaitFor([&] {
            item = Screenshot::findItem(in ? in : view->root(), name);
            return item && item->isVisible() && item->height() > 0 && item->width() > 0;
        }, 3000);
        return item;
    }
    // isVisible is false when a parent is hidden too, so this covers a row inside a hidden
    // section. A missing item counts as not shown, which lets tests wait for a row to be either
    // hidden or destroyed.
    bool shown(const QString &name)
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(item);
        // Aims at the item's centre and does no scrolling, so the item has to lie within the
        // window for the click to reach it.
        QTest::mouseClick(window, button, Qt::NoModifier, Screenshot::centreInWindow(item));
    }
    // Sends each character as the text of a press and a release, with no real key code, so any
    // character can be typed whatever the keyboard layout. sendEvent delivers at once, so the
    // field has handled all the text on return. It walks UTF-16 units, so a character beyond the
    // basic plane would be split in two.
    void typeText(const QString &text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(window, &release);
        }
    }
    void hover(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        QTest::mouseMove(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void clickMenuItem(const QString &name)
    {
        // Searched for from the window, because an open menu is drawn in the window's overlay and
        // not under the page's root.
        QQuickItem *item = waitFor(name, window);
        ASSERT_TRUE(item) << name.toStdString();
        // The item can be visible while its menu is still opening, so the click waits a little.
        // The pause after the click gives the action and the closing menu time before the caller
        // checks or opens the next one.
        QTest::qWait(300);
        click(item);
        QTest::qWait(250);
    }
    // The lower-case form without braces that ends the rows' object names, as in recordingRow-
    // plus key. The schedule file writes its ids in upper case, so this is not the form to look
    // for there.
    static QString key(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }
    // Builds a record only: no file is made, and the model does not know of it until
    // setRecordings. A null title or artist leaves that field as a new record has it.
    RecordedTrack recorded(const QString &path, const QDateTime &started, const char *title, const char *artist = nullptr, bool scheduled = false)
    {
        RecordedTrack track;
        track.id = QUuid::createUuid();
        track.path = path;
        track.stationID = QStringLiteral("ua.promin");
        track.stationName = QStringLiteral("Радіо Промінь");
        if (title)
            track.title = QString::fromUtf8(title);
        if (artist)
            track.artist = QString::fromUtf8(artist);
        track.started = started;
        track.seconds = 214.6;
        // Fits the length above: 5,150,000 bytes over 214.6 seconds is about 192 kbit/s.
        track.bytes = 5'150'000;
        track.scheduled = scheduled;
        return track;
    }
    // Only the path. The Recordings folder itself exists only in tests that write a file into it,
    // and that decides whether the page drops records whose file is missing.
    QString recording(const QString &name) const { return files.filePath(QStringLiteral("Recordings/") + name); }
    // Reads the file and not the model, to show what was really saved. A missing or unreadable
    // file also gives an empty list, so only a comparison with a non-empty list proves that
    // something was written.
    QList<RecordedTrack> storedRecordings() const
    {
        const auto read = RecordedTrack::listFromJson(QJsonDocument::fromJson(fileBytes(QStringLiteral("Recordings.json"))).array());
        return read ? read->entries : QList<RecordedTrack>{};
    }

    QTemporaryDir files;
    QByteArray previousData;
    bool hadData = false;
    // Set only after the mount has worked, so that TearDown unmounts nothing that was not mounted
    // here.
    bool mounted = false;
    Appearance appearance {nullptr};
    std::shared_ptr<ShownFiles> shower = std::make_shared<ShownFiles>();
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    // Declared before view, so that even without TearDown the view would be destroyed first.
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ScreenshotView> view;
    // Borrowed from view: it is valid until the next show() or view.reset().
    QQuickWindow *window = nullptr;
};

TEST_F(RecordingsView, ARowsMenuOpensShowsAndMovesItsFileToTheTrash)
{
    ASSERT_TRUE(writeFile(recording("Промінь/a.mp3"), "audio"));
    ASSERT_TRUE(writeFile(recording("Промінь/b.ogg"), "audio"));
    const RecordedTrack first = recorded(recording("Промінь/a.mp3"), now.addSecs(-3600), "Обійми", "Океан Ельзи");
    // No title and another extension, so the menu is tried on a plain record too. It is also the
    // record that must survive when the first is trashed.
    const RecordedTrack second = recorded(recording("Промінь/b.ogg"), now.addSecs(-7200), nullptr);
    model->recording()->setRecordings({first, second});
    showScreen();
    QQuickItem *row = waitFor(QStringLiteral("recordingRow-") + key(first.id));
    ASSERT_TRUE(row);

    click(row, Qt::RightButton);
    clickMenuItem(QStringLiteral("openRecordingItem"));
    EXPECT_EQ(shower->opened, QStringList{first.path});

    click(waitFor(QStringLiteral("recordingRow-") + key(second.id)), Qt::RightButton);
    clickMenuItem(QStringLiteral("revealRecordingItem"));
    EXPECT_EQ(shower->revealed, QStringList{second.path});

    // The row's own button, seen once the pointer is over the row.
    QQuickItem *reveal = find(QStringLiteral("revealButton"), row);
    ASSERT_TRUE(reveal);
    hover(row);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reveal->opacity() == 1; }, 2000));
    click(reveal);
    EXPECT_EQ(shower->revealed, (QStringList{second.path, first.path}));

    // A double click opens, a single click does not.
    shower->opened.clear();
    QQuickItem *title = find(QStringLiteral("recordingTitle"), row);
    click(title);
    // Longer than Qt's default double-click interval of 400 ms, so the click above stays a single
    // one and an opening put off until that interval had passed would still be caught.
    QTest::qWait(500);
    EXPECT_TRUE(shower->opened.isEmpty());
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, title->mapToScene(QPointF(10, title->height() / 2)).toPoint());
    EXPECT_EQ(shower->opened, QStringList{first.path});

    click(row, Qt::RightButton);
    clickMenuItem(QStringLiteral("trashRecordingItem"));
    // first and second are the test's own copies, so their ids and paths stay usable after the
    // model has dropped the record.
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{second});
    EXPECT_FALSE(QFile::exists(first.path));
    // Proves that the file was moved to the trash. Its absence from the old place alone would also
    // fit a deletion.
    EXPECT_TRUE(QFile::exists(files.filePath("home/Trash/files/a.mp3")));
    // Read back from the disk: the shorter list has to be saved, or the record would return at the
    // next start.
    EXPECT_EQ(storedRecordings(), QList<RecordedTrack>{second});
    // The model changes at once, but the view may need a few turns of the event loop to take the
    // row away, so the check polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("recordingRow-") + key(first.id)); }, 2000));
    EXPECT_TRUE(answers->alerts.isEmpty());
}

TEST_F(RecordingsView, AFailedTrashKeepsTheRowAndSaysWhy)
{
    // Permission bits do not stop root, so taking away the write permission would prove nothing
    // here. A read-only mount stops root as well.
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder root cannot write needs a read-only mount, which only root may make";
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    const RecordedTrack kept = recorded(recording("a.mp3"), now.addSecs(-60), "Обійми");
    model->recording()->setRecordings({kept});
    showScreen();
    // The desktop's data folder, where the trash would be made, cannot be written.
    if (mount("velumora-test", files.filePath("home").toLocal8Bit().constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "a read-only folder cannot be made here (mount: " << strerror(errno) << ")";
    // Noted straight after the mount, before any assertion that could end the test, so that
    // TearDown always undoes it.
    mounted = true;
    ASSERT_TRUE(QDir().mkpath(files.filePath("current")));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.filePath("current")));
    click(waitFor(QStringLiteral("recordingRow-") + key(kept.id)), Qt::RightButton);
    clickMenuItem(QStringLiteral("trashRecordingItem"));
    // The current folder belongs to the whole process, so it is put back before the checks and not
    // in TearDown.
    QDir::setCurrent(previousFolder);
    EXPECT_EQ(model->recording()->recordings(), QList<RecordedTrack>{kept});
    EXPECT_TRUE(QFile::exists(kept.path));
    EXPECT_TRUE(shown(QStringLiteral("recordingRow-") + key(kept.id)));
    // Exactly one alert. ASSERT is needed because the lines below read the first element.
    ASSERT_EQ(answers->alerts.size(), 1);
    EXPECT_EQ(answers->alerts.first().first, QStringLiteral("Запис не перенесено в Кошик"));
    // The informative text is the file's path, a colon and a space, then the reason.
    EXPECT_TRUE(answers->alerts.first().second.startsWith(QDir::toNativeSeparators(kept.path) + QStringLiteral(": ")))
        << answers->alerts.first().second.toStdString();
    // The 2 is the length of the colon and space, so a longer text means that at least one
    // character of a reason follows.
    EXPECT_GT(answers->alerts.first().second.size(), kept.path.size() + 2) << "with the reason";
}

TEST_F(RecordingsView, OnlyTheRecordersOwnKindsOfFileOpen)
{
    struct Case {
        const char *name;
        bool opens;
    };
    // The upper-case M4A shows that the case of the extension does not matter. A name with no
    // extension is refused like a wrong one.
    const QList<Case> cases = {{"a.mp3", true}, {"b.M4A", true}, {"c.opus", true}, {"d.flac", true},  {"e.aac", true},
                               {"f.ogg", true}, {"run.sh", false}, {"x.desktop", false}, {"noextension", false}};
    QList<RecordedTrack> tracks;
    // Each record is a minute older than the one before: 60 seconds for the first, 540 for the
    // ninth. The size is read before the append, hence the + 1.
    for (const Case &c : cases)
        tracks.append(recorded(recording(QString::fromLatin1(c.name)), now.addSecs(-60 * (tracks.size() + 1)), c.name));
    // None of these files is written, so their folder does not exist either. The rows stay,
    // because a record is forgotten only when its folder is present and its file is not.
    model->recording()->setRecordings(tracks);
    // Taller than usual to make room for nine rows, as click does not scroll.
    showScreen(QSize(930, 1000));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // Cleared for each case, so an empty list means that this very file was refused and not
        // that an earlier one is missing.
        shower->opened.clear();
        click(waitFor(QStringLiteral("recordingRow-") + key(tracks.at(i).id)), Qt::RightButton);
        clickMenuItem(QStringLiteral("openRecordingItem"));
        EXPECT_EQ(shower->opened, cases.at(i).opens ? QStringList{tracks.at(i).path} : QStringList{}) << cases.at(i).name;
    }
    // One line in the log for each refusal: run.sh, x.desktop and noextension. The log is not
    // cleared between the cases, so the count covers the whole loop.
    EXPECT_EQ(logged(*model, QStringLiteral("not a kind of file the recorder writes")).size(), 3);
}

TEST_F(RecordingsView, StopIsOfferedOnlyForWhatItStops)
{
    model->player()->play(radio(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь")));
    // Not recording, no start and no file, but the last flag is on: the row then speaks of the
    // playing song being saved and offers neither a timer nor a stop.
    model->recording()->setRecordingStatus(Recorder::Status{false, std::nullopt, std::nullopt, true});
    showScreen();
    QQuickItem *main = waitFor(QStringLiteral("activeRecording-main"));
    ASSERT_TRUE(main);
    EXPECT_FALSE(find(QStringLiteral("stopRecordingButton"), main)->isVisible()) << "a song being saved has no stop";
    EXPECT_FALSE(find(QStringLiteral("activeTimer"), main)->isVisible());
    EXPECT_TRUE(Screenshot::shownTexts(main).contains(QStringLiteral("Зберігається пісня, що грає")));

    // The first flag is now on and there is a start time. The last flag stays as it was, which
    // shows that it is the recording itself that brings the button and the timer.
    model->recording()->setRecordingStatus(Recorder::Status{true, now.addSecs(-30), QStringLiteral("a.mp3"), true});
    QQuickItem *stop = waitFor(QStringLiteral("stopRecordingButton"), main);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(find(QStringLiteral("activeTimer"), main)->isVisible());
    click(stop);
    ASSERT_EQ(mainRecorders.size(), 1);
    // Counted on the fake recorder, so the click is followed all the way to the recorder. The
    // status is set by hand in this test and would prove nothing.
    EXPECT_EQ(mainRecorders.first()->stops, 1);

    // A scheduled run stops by disabling its entry.
    model->recording()->setRecordingStatus({});
    ScheduledRecording entry;
    entry.id = QUuid::createUuid();
    entry.station = radio(QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ"));
    // Two minutes ago for an hour, so the entry is under way with 58 minutes left, and saving it
    // starts a run at once.
    entry.start = now.addSecs(-120);
    entry.minutes = 60;
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    QQuickItem *run = waitFor(QStringLiteral("activeRecording-") + key(entry.id));
    ASSERT_TRUE(run);
    click(find(QStringLiteral("stopRecordingButton"), run));
    // The entry stays in the schedule and is only switched off, so the user can switch it on
    // again.
    ASSERT_EQ(model->recording()->schedule().size(), 1);
    EXPECT_FALSE(model->recording()->schedule().first().isEnabled);
    EXPECT_TRUE(model->recording()->scheduledRuns().isEmpty());
    // The whole section goes because nothing is left in it: the main recorder's status was cleared
    // above and the only run has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("activeSection")); }, 2000));
}

TEST_F(RecordingsView, TheScheduleRowsSwitchEditAndGo)
{
    ScheduledRecording weekly;
    weekly.id = QUuid::createUuid();
    weekly.station = radio(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь"));
    // Weekdays count from Sunday as 1 to Saturday as 7, so 2 and 4 are Monday and Wednesday, the
    // "Пн, Ср" of the summary. With 09:00 and 60 minutes the summary ends at 10:00.
    weekly.weekdays = {2, 4};
    weekly.start = inKyiv(2026, 3, 2, 9, 0);
    weekly.minutes = 60;
    ASSERT_TRUE(model->recording()->saveSchedule(weekly));
    showScreen();
    QQuickItem *row = waitFor(QStringLiteral("scheduleRow-") + key(weekly.id));
    ASSERT_TRUE(row);
    EXPECT_EQ(find(QStringLiteral("scheduleSummary"), row)->property("text").toString(), QStringLiteral("Пн, Ср · 09:00–10:00"));

    click(find(QStringLiteral("scheduleSwitch"), row));
    EXPECT_FALSE(model->recording()->schedule().first().isEnabled);
    // The switch has to follow the model back, not just send the click to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("scheduleSwitch"), row)->property("checked") == false; }, 2000));
    // Looks for the text as the indented JSON has it, with a space after the colon.
    EXPECT_TRUE(fileBytes(QStringLiteral("Schedule.json")).contains("\"isEnabled\": false"));
    EXPECT_FALSE(model->navigation()->sheet()) << "the switch is not a click on the row";

    click(find(QStringLiteral("scheduleSummary"), row));
    // This page does not draw the sheet. Asking for the editor shows only as a value in the
    // navigation.
    ASSERT_TRUE(model->navigation()->sheet() && model->navigation()->sheet()->scheduleEntry());
    EXPECT_EQ(model->navigation()->sheet()->scheduleEntry()->id, weekly.id);
    // Cleared by hand, so that the check after the menu cannot pass on the sheet the click had
    // opened.
    model->navigation()->setSheet(std::nullopt);

    click(row, Qt::RightButton);
    clickMenuItem(QStringLiteral("editScheduleItem"));
    ASSERT_TRUE(model->navigation()->sheet());
    EXPECT_EQ(model->navigation()->sheet()->recordingID(), weekly.id);
    model->navigation()->setSheet(std::nullopt);

    click(row, Qt::RightButton);
    clickMenuItem(QStringLiteral("removeScheduleItem"));
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
    // Removing the last entry leaves a file with an empty array, written by Qt as a bracket, a
    // line break and a bracket; trimmed drops the line break at the end.
    EXPECT_EQ(fileBytes(QStringLiteral("Schedule.json")).trimmed(), QByteArray("[\n]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(QStringLiteral("scheduleSection")); }, 2000));
}

TEST_F(RecordingsView, TheHeaderOpensTheFolderAndStartsANewSchedule)
{
    const QString folder = files.filePath("Music/Velumora");
    model->recording()->setRecordingFolder(QUrl::fromLocalFile(folder));
    showScreen();
    EXPECT_TRUE(waitFor(QStringLiteral("recordingsEmpty")));
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(folder)) << "the subtitle is the folder";
    click(waitFor(QStringLiteral("openFolderButton")));
    EXPECT_EQ(shower->folders, QStringList{folder});
    // The test never makes this folder, so it is the program that has to have created it by the
    // time the file manager is asked to open it.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // The new draft takes its station from the favourites, so one is put there before the button
    // is clicked.
    model->library()->setTree([] {
        Library library;
        library.add(QStringLiteral("own:x"), std::nullopt, std::nullopt, radio(QStringLiteral("own:x"), QStringLiteral("Моя хвиля")));
        return library;
    }());
    click(waitFor(QStringLiteral("newScheduleButton")));
    ASSERT_TRUE(model->navigation()->sheet() && model->navigation()->sheet()->scheduleEntry());
    const ScheduledRecording &draft = *model->navigation()->sheet()->scheduleEntry();
    EXPECT_EQ(draft.station.id, QStringLiteral("own:x")) << "the first favourite";
    EXPECT_EQ(draft.start, inKyiv(2026, 3, 2, 13, 0));
    EXPECT_EQ(draft.minutes, 60);
    EXPECT_TRUE(model->recording()->schedule().isEmpty()) << "only the editor saves it";
}

TEST_F(RecordingsView, ComingIntoViewForgetsOnlyFilesGoneFromAPresentFolder)
{
    ASSERT_TRUE(writeFile(recording("a.mp3"), "audio"));
    const RecordedTrack present = recorded(recording("a.mp3"), now.addSecs(-60), "a");
    // Its folder exists, because a.mp3 was written there, so the missing file really is gone and
    // the record goes with it.
    const RecordedTrack gone = recorded(recording("gone.mp3"), now.addSecs(-120), "b");
    // Here the folder is missing as well, as it would be with a disk that is not mounted, so
    // nothing can be said about the file and its record is kept.
    const RecordedTrack unmounted = recorded(files.filePath("Unmounted/Velumora/c.mp3"), now.addSecs(-180), "c");
    model->recording()->setRecordings({present, gone, unmounted});
    showScreen();
    EXPECT_EQ(model->recording()->recordings(), (QList<RecordedTrack>{present, unmounted}));
    EXPECT_TRUE(waitFor(QStringLiteral("recordingRow-") + key(unmounted.id))) << "a disk not mounted keeps its records";
}

TEST_F(RecordingsView, RecordingsScreenshot)
{
    model->player()->play(radio(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь")));
    // 754 seconds is 12 minutes 34 seconds, the 12:34 looked for below. Counted back from noon it
    // gives 11:47:26, the 11-47 in the file's name.
    model->recording()->setRecordingStatus(Recorder::Status{true, now.addSecs(-754),
                                                            QStringLiteral("2026-03-02/11-47 Океан Ельзи — Обійми.mp3"), false});
    ScheduledRecording running;
    running.id = QUuid::createUuid();
    running.station = radio(QStringLiteral("ua.kultura"), QStringLiteral("Радіо Культура"));
    // 900 seconds ago for an hour: a run under way whose timer reads 15:00.
    running.start = now.addSecs(-900);
    running.minutes = 60;
    ASSERT_TRUE(model->recording()->saveSchedule(running));
    ScheduledRecording weekly;
    weekly.id = QUuid::createUuid();
    weekly.station = radio(QStringLiteral("ua.jazz"), QStringLiteral("Джаз Київ"));
    weekly.weekdays = {2, 4, 6};
    weekly.start = inKyiv(2026, 3, 2, 20, 0);
    weekly.minutes = 120;
    ASSERT_TRUE(model->recording()->saveSchedule(weekly));
    // Copies the station and the 120 minutes, so 09:30 becomes 09:30–11:30. An id of its own makes
    // it a second entry beside the weekly one, and with no weekdays it records once, on its date.
    ScheduledRecording once = weekly;
    once.id = QUuid::createUuid();
    once.weekdays = {};
    once.start = inKyiv(2026, 3, 14, 9, 30);
    once.isEnabled = false;
    ASSERT_TRUE(model->recording()->saveSchedule(once));
    // Records from three days, to show the headings for today and yesterday and one for an older
    // day. The second has no title and comes from the schedule. Their folder does not exist, so
    // the page keeps them without files.
    model->recording()->setRecordings({recorded(recording("1.mp3"), inKyiv(2026, 3, 2, 10, 15), "Обійми", "Океан Ельзи"),
                                       recorded(recording("2.m4a"), inKyiv(2026, 3, 2, 8, 0), nullptr, nullptr, true),
                                       recorded(recording("3.flac"), inKyiv(2026, 3, 1, 22, 40), "1944", "Jamala"),
                                       recorded(recording("4.ogg"), inKyiv(2026, 2, 24, 18, 5), "Стефанія", nullptr)});
    showScreen(QSize(930, 860), true);
    const auto shot = view->take(QStringLiteral("RecordingsScreen"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    // Read after the shot, as a page meant for a screenshot is shown only when it is grabbed.
    const QStringList texts = Screenshot::shownTexts(view->root());
    // The list is searched for whole texts, so each of these has to match a complete label, such
    // as the summary with both its days and its hours.
    for (const char *text : {"Записи", "Записується зараз", "Розклад", "Сьогодні", "Учора", "Пн, Ср, Пт · 20:00–22:00", "14 березня · 09:30–11:30", "12:34", "15:00",
                             "Зупинити", "Записується"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
}

TEST_F(RecordingsView, EmptyRecordingsScreenshot)
{
    showScreen(QSize(930, 600), true);
    const auto shot = view->take(QStringLiteral("RecordingsScreenEmpty"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("Записів ще немає")));
}


// ---- the schedule editor

class ScheduleEditorView : public RecordingsView {
protected:
    // The editor for the entry, as the main window's sheet shows it.
    void showEditor(const ScheduledRecording &entry, bool forScreenshot = false)
    {
        // The editor below is put on the page directly and not by this sheet. The sheet is set so
        // that saving, cancelling or deleting has something to close, which the tests then check.
        model->navigation()->setSheet(AppSheet::scheduleEditor(entry));
        // The width of 480 with a margin of 20 on both sides makes the window's 520.
        show("ScheduleEditorSheet { objectName: \"editor\"; x: 20; y: 20; width: 480; appModel: root.model }", QSize(520, 640), forScreenshot);
    }
    // An entry that is not in the schedule yet, with a new id each time. The editor treats it as a
    // new one, without a delete button, until a test saves it.
    ScheduledRecording draft(const QString &stationID = QStringLiteral("ua.promin"))
    {
        ScheduledRecording entry;
        entry.id = QUuid::createUuid();
        entry.station = radio(stationID, QStringLiteral("Радіо Промінь"));
        entry.start = inKyiv(2026, 3, 6, 15, 0); // a Friday
        entry.minutes = 60;
        return entry;
    }
    // The object names of the row's direct children in their order, with unnamed helpers left out.
    // The row has to exist, as the result of find is used unchecked.
    QStringList children(const QString &row)
    {
        QStringList names;
        for (QQuickItem *child : find(row)->childItems())
            if (!child->objectName().isEmpty())
                names.append(child->objectName());
        return names;
    }
};

TEST_F(ScheduleEditorView, MakingAWeeklyScheduleWritesItToTheScheduleFile)
{
    const ScheduledRecording entry = draft();
    showEditor(entry);
    EXPECT_EQ(find(QStringLiteral("scheduleEditorTitle"))->property("text").toString(), QStringLiteral("Запис за розкладом"));
    EXPECT_FALSE(find(QStringLiteral("deleteScheduleButton"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("monthGrid"))->isVisible()) << "once: the date is asked for";

    click(waitFor(QStringLiteral("scheduleWeeklyControl")));
    ASSERT_TRUE(waitFor(QStringLiteral("scheduleWeekdays")));
    EXPECT_FALSE(find(QStringLiteral("monthGrid"))->isVisible()) << "weekly: the time of day alone";
    // Monday first in Ukrainian; the start's Friday chosen.
    EXPECT_EQ(children(QStringLiteral("scheduleWeekdays")),
              (QStringList{QStringLiteral("weekday-2"), QStringLiteral("weekday-3"), QStringLiteral("weekday-4"), QStringLiteral("weekday-5"),
                           QStringLiteral("weekday-6"), QStringLiteral("weekday-7"), QStringLiteral("weekday-1")}));
    // The draft starts on Friday 6 March, so turning to weekly must choose 6, Friday, by itself.
    EXPECT_TRUE(find(QStringLiteral("weekday-6"))->property("isOn").toBool());
    click(find(QStringLiteral("weekday-2")));
    click(find(QStringLiteral("weekday-4")));
    click(find(QStringLiteral("longerButton")));
    click(find(QStringLiteral("longerButton")));
    // Two steps of 15 minutes on top of the draft's 60 make 90.
    EXPECT_EQ(find(QStringLiteral("scheduleDuration"))->property("text").toString(), QStringLiteral("1 год і 30 хв"));
    // An hour later, from the hour's field.
    QQuickItem *hour = find(QStringLiteral("startHour"));
    click(hour);
    // One step up in the hour's field takes 15:00 to 16:00, the start expected in the file.
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_TRUE(model->recording()->schedule().isEmpty()) << "nothing before saving";

    click(find(QStringLiteral("saveScheduleButton")));
    EXPECT_FALSE(model->navigation()->sheet()) << "the sheet closes";
    ASSERT_EQ(model->recording()->schedule().size(), 1);
    const QJsonArray stored = QJsonDocument::fromJson(fileBytes(QStringLiteral("Schedule.json"))).array();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject written = stored.first().toObject();
    // The file has the id in upper case, while Qt's toString gives lower case.
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), entry.id.toString(QUuid::WithoutBraces).toUpper());
    // Stored in ascending order, though Friday was chosen first and Monday and Wednesday were
    // clicked after it.
    EXPECT_EQ(QJsonDocument(written.value(QStringLiteral("weekdays")).toArray()).toJson(QJsonDocument::Compact).toStdString(), "[2,4,6]");
    EXPECT_EQ(written.value(QStringLiteral("minutes")).toInt(), 90);
    EXPECT_EQ(written.value(QStringLiteral("start")).toString(), inKyiv(2026, 3, 6, 16, 0).toString(Qt::ISODate));
    EXPECT_TRUE(written.value(QStringLiteral("isEnabled")).toBool());
}

TEST_F(ScheduleEditorView, TheLengthStepsByAQuarterHourWithin15And720)
{
    showEditor(draft());
    QQuickItem *shorter = waitFor(QStringLiteral("shorterButton"));
    QQuickItem *longer = find(QStringLiteral("longerButton"));
    // The sheet keeps its view model in a property named editor. The test reads minutes from
    // there, and the label is checked apart from it.
    auto *editor = find(QStringLiteral("editor"))->property("editor").value<ScheduleEditorModel *>();
    ASSERT_TRUE(editor);
    // From the draft's 60 down to the least length, a quarter of an hour at a time.
    for (const int expected : {45, 30, 15}) {
        click(shorter);
        EXPECT_EQ(editor->minutes(), expected);
    }
    EXPECT_FALSE(shorter->isEnabled());
    // A click on the disabled button must not take the length below 15.
    click(shorter);
    EXPECT_EQ(editor->minutes(), 15);
    ScheduledRecording longOne = editor->entry();
    // Jumps close to the upper end: from 15 it would take 47 clicks to reach 720. From 690 two are
    // enough, through 705.
    longOne.minutes = 690;
    editor->setEntry(longOne);
    for (const int expected : {705, 720}) {
        click(longer);
        EXPECT_EQ(editor->minutes(), expected);
    }
    EXPECT_FALSE(longer->isEnabled());
    // 720 minutes are twelve whole hours, and the label then leaves the minutes out.
    EXPECT_EQ(find(QStringLiteral("scheduleDuration"))->property("text").toString(), QStringLiteral("12 год"));
}

TEST_F(ScheduleEditorView, AnEntryOfTheScheduleIsEditedCancelledOrDeleted)
{
    ScheduledRecording entry = draft();
    entry.weekdays = {2};
    // Saved before the editor opens: that the schedule knows the entry is what brings the title
    // for editing and the delete button.
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    // Kept byte for byte, so that the check after cancelling notices any change to the file and
    // not just to the model's list.
    const QByteArray before = fileBytes(QStringLiteral("Schedule.json"));
    showEditor(entry);
    EXPECT_EQ(find(QStringLiteral("scheduleEditorTitle"))->property("text").toString(), QStringLiteral("Редагувати розклад"));
    // The last weekday off: once again, at the same start, with the date asked for.
    click(waitFor(QStringLiteral("weekday-2")));
    EXPECT_FALSE(find(QStringLiteral("scheduleWeeklyControl"))->property("checked").toBool());
    EXPECT_TRUE(waitFor(QStringLiteral("monthGrid")));
    click(find(QStringLiteral("cancelScheduleButton")));
    EXPECT_FALSE(model->navigation()->sheet());
    EXPECT_EQ(model->recording()->schedule(), QList<ScheduledRecording>{entry}) << "the edits are dropped";
    EXPECT_EQ(fileBytes(QStringLiteral("Schedule.json")), before);

    // The cancel has cleared the sheet, so the editor is opened afresh, sheet and view both, to
    // try the delete button.
    showEditor(entry);
    click(waitFor(QStringLiteral("deleteScheduleButton")));
    EXPECT_FALSE(model->navigation()->sheet());
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
    EXPECT_EQ(fileBytes(QStringLiteral("Schedule.json")).trimmed(), QByteArray("[\n]"));
}

TEST_F(ScheduleEditorView, AStationToRecordAndATimeToComeAreNeededToSave)
{
    model->library()->setTree([] {
        Library library;
        library.add(QStringLiteral("own:x"), std::nullopt, std::nullopt, radio(QStringLiteral("own:x"), QStringLiteral("Моя хвиля")));
        return library;
    }());
    ScheduledRecording entry = draft();
    entry.station = Station{};
    entry.station.id = QStringLiteral("none");
    showEditor(entry);
    QQuickItem *save = waitFor(QStringLiteral("saveScheduleButton"));
    EXPECT_FALSE(save->isEnabled()) << "a placeholder station has nothing to record";
    // Return is a second way to save, as the end of this test shows, and it has to be held back
    // together with the button.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(model->recording()->schedule().isEmpty());

    // The picker: the placeholder first, then the favourite.
    QQuickItem *station = find(QStringLiteral("scheduleStation"));
    auto *stations = station->property("choices").value<MenuChoices *>();
    ASSERT_TRUE(stations);
    // The entry's own station is listed though it is no favourite, so the picker can show what is
    // chosen now.
    EXPECT_EQ(stations->count(), 2);
    click(station);
    QTest::qWait(300);
    // The list opens on the current choice, the placeholder, so one step down reaches the
    // favourite and Return takes it. The pauses around the keys leave time for the list to open
    // and close.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::qWait(300);
    auto *editor = find(QStringLiteral("editor"))->property("editor").value<ScheduleEditorModel *>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->entry().station.id, QStringLiteral("own:x"));
    EXPECT_TRUE(save->isEnabled());

    // A day in the past: nothing would record.
    click(waitFor(QStringLiteral("previousMonth")));
    click(waitFor(QStringLiteral("day-2026-2-10")));
    // Choosing a day changes the date alone; the draft's 15:00 stays.
    EXPECT_EQ(editor->entry().start, inKyiv(2026, 2, 10, 15, 0));
    // A one-time entry whose time has passed would never record, so it cannot be saved, and the
    // note tells the user so.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(waitFor(QStringLiteral("scheduleSaveNote")));
    click(waitFor(QStringLiteral("nextMonth")));
    click(waitFor(QStringLiteral("day-2026-3-20")));
    EXPECT_TRUE(save->isEnabled());
    // The same key that did nothing at the start now saves, with a real station and a day still to
    // come.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(model->recording()->schedule().size(), 1);
    EXPECT_EQ(model->recording()->schedule().first().start, inKyiv(2026, 3, 20, 15, 0));
    EXPECT_EQ(model->recording()->schedule().first().station.id, QStringLiteral("own:x"));
}

TEST_F(ScheduleEditorView, TheWeekRunsFromSundayInUSEnglish)
{
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Replaces the Ukrainian model made in SetUp. No view has been shown yet, so none is left
    // pointing at the old one.
    model = makeModel();
    ScheduledRecording entry = draft();
    // Weekly from the start, so that the row of weekdays is on the page without a click.
    entry.weekdays = {6};
    showEditor(entry);
    ASSERT_TRUE(waitFor(QStringLiteral("scheduleWeekdays")));
    EXPECT_EQ(children(QStringLiteral("scheduleWeekdays")).first(), QStringLiteral("weekday-1"));
    EXPECT_EQ(children(QStringLiteral("scheduleWeekdays")).last(), QStringLiteral("weekday-7"));
    EXPECT_EQ(find(QStringLiteral("weekday-1"))->property("title").toString(), QStringLiteral("Sun"));
}

// The calendar's weekday names and the day its weeks start on are the interface language's, not
// the system's (the tests run on a system whose locale is neither).
TEST_F(ScheduleEditorView, TheCalendarNamesItsWeekdaysAndStartsItsWeeksInTheInterfacesLanguage)
{
    struct Case {
        QLocale locale;
        QString firstCell; // March 2026 begins on a Sunday; the grid always shows a day of the month before
        // The short name of Monday in the other language, which would give away a calendar that
        // took its names from the wrong locale.
        QString notShown;
    };
    // 1 March 2026 is a Sunday. With weeks from Monday it ends the week that begins on 23
    // February. With weeks from Sunday it would be the very first cell, so a whole week from 22
    // February goes before it.
    const QList<Case> cases{
        {QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("day-2026-2-23"), QStringLiteral("Mon")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("day-2026-2-22"), QStringLiteral("пн")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // From the second round on there is a view over the model that is about to be replaced, so
        // it has to go first.
        view.reset();
        locale = c.locale;
        model = makeModel();
        showEditor(draft());
        QQuickItem *grid = waitFor(QStringLiteral("monthGrid"));
        ASSERT_TRUE(grid);
        const QStringList texts = Screenshot::shownTexts(view->root());
        // Taken from Qt's own locale data for the day the week starts on, Monday for Ukraine and
        // Sunday for the United States.
        const QString first = c.locale.dayName(c.locale.firstDayOfWeek(), QLocale::ShortFormat);
        EXPECT_TRUE(texts.contains(first)) << first.toStdString() << " is not among " << texts.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(texts.contains(c.notShown)) << c.notShown.toStdString();
        // The days in the order the grid lays them out.
        QStringList cells;
        QList<QQuickItem *> items = grid->childItems();
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            if (item->objectName().startsWith(QStringLiteral("day-")))
                cells.append(item->objectName());
            // Putting the children in front of the rest makes the walk depth first: with A and B
            // waiting and A holding a1 and a2, the list becomes a1, a2, B. The cells are thus met
            // in reading order however deep they are nested.
            items = item->childItems() + items;
        }
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells.first().toStdString(), c.firstCell.toStdString()) << cells.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(ScheduleEditorView, TheMainWindowsSheetShowsTheEditorForAScheduleSheet)
{
    // Here the host opens the sheet by itself when the navigation changes, so the sheet is set
    // after the page is shown, and its items are looked for from the window.
    show("MainViewModel { id: mainView; model: root.model }\nSheetHost { view: mainView }");
    model->navigation()->setSheet(AppSheet::scheduleEditor(draft()));
    QQuickItem *title = waitFor(QStringLiteral("scheduleEditorTitle"), window);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Запис за розкладом"));
    QQuickItem *placeholderDone = find(QStringLiteral("sheetDone"), window);
    // The button may be missing altogether or merely hidden; both mean that the placeholder is not
    // on the screen.
    EXPECT_TRUE(!placeholderDone || !placeholderDone->isVisible()) << "the editor, not its placeholder";
    click(waitFor(QStringLiteral("cancelScheduleButton"), window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->navigation()->sheet(); }, 2000));
    EXPECT_TRUE(model->recording()->schedule().isEmpty());
}

TEST_F(ScheduleEditorView, ScheduleEditorScreenshots)
{
    ScheduledRecording entry = draft();
    showEditor(entry, true);
    auto shot = view->take(QStringLiteral("ScheduleEditorOnce"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    entry.weekdays = {2, 4, 6};
    // Saved between the two shots, so the second shows the editor of an existing entry, with the
    // title for editing.
    ASSERT_TRUE(model->recording()->saveSchedule(entry));
    view.reset();
    showEditor(entry, true);
    shot = view->take(QStringLiteral("ScheduleEditorWeekly"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("Редагувати розклад")));
}

// ---- the Recording tab of the settings

TEST_F(RecordingsView, TheRecordingTabSetsWhereHowAndInWhatRecordingsAreSaved)
{
    const QString folder = files.filePath("Music/Velumora");
    model->recording()->setRecordingFolder(QUrl::fromLocalFile(folder));
    show("Flickable { anchors.fill: parent; contentHeight: tab.implicitHeight + 40\n"
         "RecordingSettingsTab { id: tab; objectName: \"tab\"; x: 20; y: 20; width: 580; model: root.model } }",
         QSize(620, 760));
    QQuickItem *example = waitFor(QStringLiteral("recordingExample"));
    ASSERT_TRUE(example);
    // The expected text comes from the same function the tab uses, since its middle depends on the
    // time. The next two checks pin down the start and the end, which do not.
    const QString sample = RecordingSettingsModel::exampleFor(QString::fromLatin1(RecordingName::defaultTemplate), RecordingFormat::original, now,
                                                              QTimeZone::systemTimeZone());
    EXPECT_EQ(example->property("text").toString(), QStringLiteral("Приклад: ") + sample);
    EXPECT_TRUE(sample.startsWith(QStringLiteral("Orbalune/"))) << sample.toStdString();
    EXPECT_TRUE(sample.endsWith(QStringLiteral(" Teodor Lunk - Amber Lanterns.mp3"))) << sample.toStdString();

    // The template as typed: the example follows each key.
    QQuickItem *field = find(QStringLiteral("recordingTemplate"));
    click(field);
    // Selects the template already there, so that the typing replaces it and is not added to it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("%station%/%n% %title%"));
    EXPECT_EQ(model->recording()->recordingTemplate(), QStringLiteral("%station%/%n% %title%"));
    EXPECT_EQ(model->defaults().string(QStringLiteral("recordingTemplate")), QStringLiteral("%station%/%n% %title%"));
    // The sample's values fill the template: Orbalune for the station, 01 for the number and Amber
    // Lanterns for the title. The extension comes from the format and not from the template.
    EXPECT_EQ(example->property("text").toString(), QStringLiteral("Приклад: Orbalune/01 Amber Lanterns.mp3"));

    // The format: the note and the example's extension follow.
    QQuickItem *picker = find(QStringLiteral("recordingFormatPicker"));
    click(picker);
    QObject *menu = view->root()->findChild<QObject *>(QStringLiteral("recordingFormatPickerMenu"));
    ASSERT_TRUE(menu);
    // A menu is no item, so waitFor cannot be used for it. Its opened property turns true only
    // once the opening has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    QTest::qWait(300);
    const QList<QQuickItem *> items = Screenshot::menuItems(menu);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->property("text").toString(), QStringLiteral("Як у потоці (MP3 або AAC)"));
    click(items.at(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->recording()->recordingFormat() == RecordingFormat::flac; }, 2000));
    EXPECT_EQ(model->defaults().string(QStringLiteral("recordingFormat")), QStringLiteral("flac"));
    EXPECT_EQ(example->property("text").toString(), QStringLiteral("Приклад: Orbalune/01 Amber Lanterns.flac"));
    EXPECT_TRUE(find(QStringLiteral("recordingFormatNote"))->property("text").toString().startsWith(QStringLiteral("Звук перекодовується")));

    click(find(QStringLiteral("splitRecordingsControl")));
    // Splitting is on to begin with, so one click turns it off, in the model and in the stored
    // settings.
    EXPECT_FALSE(model->recording()->splitRecordings());
    EXPECT_EQ(model->defaults().boolean(QStringLiteral("splitRecordings")), false);

    click(find(QStringLiteral("showRecordingFolder")));
    EXPECT_EQ(shower->folders, QStringList{folder});

    // "Змінити…": cancelled changes nothing, a chosen folder becomes the folder.
    click(find(QStringLiteral("changeRecordingFolder")));
    // No folder has been given to the prompter yet, so this first question counts as cancelled.
    // The row kept in asked holds the message, the accept button's label and the folder to start
    // from, which is the present one.
    ASSERT_EQ(answers->asked.size(), 1);
    EXPECT_EQ(answers->asked.first(), (QStringList{QStringLiteral("Куди зберігати записи."), QStringLiteral("Вибрати"), folder}));
    EXPECT_EQ(model->recording()->recordingFolder(), QUrl::fromLocalFile(folder));
    // From now on the prompter answers with this folder, so the second click is a choice made.
    answers->folder = files.filePath("Elsewhere");
    click(find(QStringLiteral("changeRecordingFolder")));
    EXPECT_EQ(model->recording()->recordingFolder(), QUrl::fromLocalFile(files.filePath("Elsewhere")));
    EXPECT_EQ(model->defaults().string(QStringLiteral("recordingFolder")), files.filePath("Elsewhere"));
    EXPECT_EQ(find(QStringLiteral("recordingFolderPath"))->property("text").toString(), files.filePath("Elsewhere"));
}

TEST_F(RecordingsView, RecordingTabScreenshot)
{
    // Under the real home folder, unlike the other tests, because the tab shortens that part of
    // the path to a tilde. The test itself writes nothing there.
    model->recording()->setRecordingFolder(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Music/Velumora")));
    show("RecordingSettingsTab { x: 20; y: 20; width: 580; model: root.model }", QSize(620, 720), true);
    const auto shot = view->take(QStringLiteral("RecordingSettingsTab"));
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_FALSE(Screenshot::isBlank(*shot));
    EXPECT_TRUE(Screenshot::shownTexts(view->root()).contains(QStringLiteral("~/Music/Velumora")));
}

} // namespace
