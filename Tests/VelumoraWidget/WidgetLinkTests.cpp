/*
 * Tests the widget's side of the link to the player, using real files in a temporary folder.
 * Reading goes from the snapshot file to an entry, which falls back to a default state when the
 * file can't be used. Sending goes the other way: with the program running, a tap becomes a
 * command file, the snapshot is rewritten with the expected state and the program is nudged;
 * otherwise the program is started with the command's address. The desktop's part is played by
 * callbacks that only record what they were told. The last test covers the file reader, with its
 * size limit and its refusal of links.
 */
#include "Platform/PrivateFile.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraWidget/Link/CommandSender.h"
#include "VelumoraWidget/Link/PlayerProvider.h"
#include "VelumoraWidget/Link/WidgetIntent.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

using State = WidgetSnapshot::State;
using Item = WidgetSnapshot::Item;
using Action = WidgetCommand::Action;

// Every test gets a new fixture and so an empty container of its own. The widget folder inside
// doesn't exist at first: a test that needs it calls writeSnapshot or makes it, and others rely on
// its absence.
class WidgetLink : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_container.isValid()); }

    QString container() const { return m_container.path(); }
    QString folder() const { return WidgetShared::folder(container()); }
    QString snapshotPath() const { return QDir(folder()).filePath(QLatin1String(WidgetShared::snapshotFile)); }
    QString commandsPath() const { return QDir(folder()).filePath(QLatin1String(WidgetShared::commandsFolder)); }

    // The mode is set after the folder is made, because the one mkpath gives depends on the umask.
    // The file is closed, and its buffer written out, when the function returns, so a read that
    // follows sees all the bytes. Opening it replaces any earlier content.
    void writeSnapshot(const QByteArray &bytes) const
    {
        QDir().mkpath(folder());
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
        QFile file(snapshotPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Takes for granted that the snapshot can be encoded: the optional is used without a check.
    void writeSnapshot(const WidgetSnapshot &snapshot) const { writeSnapshot(*snapshot.encoded()); }

    // A missing file and an unreadable text both give no value, so a test that has to tell them
    // apart must look at the file itself.
    std::optional<WidgetSnapshot> readSnapshot() const
    {
        QFile file(snapshotPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WidgetSnapshot::decode(file.readAll());
    }

    // QDir sorts by name unless told otherwise, and a folder that doesn't exist gives an empty
    // list.
    QStringList commandFiles() const { return QDir(commandsPath()).entryList(QDir::Files); }

    // The program runs; what it was told is kept.
    CommandSender::Desktop running()
    {
        // The comma operator records the call and then returns true, which reports success. The
        // callbacks hold the fixture's address, so the desktop must not be used after its test has
        // ended.
        return CommandSender::Desktop{container(), [] { return true; }, [this] { return ++m_announced, true; },
                                      [this](const QUrl &url) { return m_launched.append(url), true; }};
    }

    QTemporaryDir m_container;
    int m_announced = 0;
    QList<QUrl> m_launched;
};

// Without a current station the title, artist and cover are still set, which lets a test see
// whether a command clears them.
WidgetSnapshot playing(const char *current, State state = State::playing)
{
    WidgetSnapshot snapshot;
    snapshot.appRunning = true;
    snapshot.state = state;
    // The current station is named "Current" even when its identifier is "a", while the list calls
    // "a" "Alpha". A comparison can therefore tell whether the station was kept or taken anew from
    // the list.
    if (current)
        snapshot.station = Item{QString::fromUtf8(current), QStringLiteral("Current"), std::nullopt};
    snapshot.title = QStringLiteral("Song");
    snapshot.artist = QStringLiteral("Band");
    snapshot.cover = QStringLiteral("c-0123456789abcdef.png");
    snapshot.isRecording = true;
    snapshot.stations = {Item{"a", "Alpha", QStringLiteral("s-aaaaaaaaaaaaaaaa.png")}, Item{"b", "Beta", std::nullopt}};
    snapshot.stationsAreFavorites = true;
    return snapshot;
}

// ---- entries

TEST_F(WidgetLink, AnEntryFallsBackToTheDefaultStateForEveryUnusableFile)
{
    // With no container there is no place for pictures either. A container without a snapshot
    // differs in this: the state is the default one, but the artwork folder is already known.
    const PlayerEntry none = PlayerProvider::current(QString());
    EXPECT_EQ(none.snapshot, PlayerEntry::defaultSnapshot());
    EXPECT_EQ(none.artwork, std::nullopt);

    const PlayerEntry missing = PlayerProvider::current(container());
    EXPECT_EQ(missing.snapshot, PlayerEntry::defaultSnapshot());
    EXPECT_EQ(missing.artwork, QDir(folder()).filePath(QStringLiteral("Artwork")));

    // In order: another version, a state that has no such name, text cut off in the middle, and a
    // file one byte over the size limit. The replacements count on the encoded text having no
    // blanks.
    const QByteArray unusable[] = {
        QByteArray(*playing("a").encoded()).replace("\"version\":1", "\"version\":2"),
        QByteArray(*playing("a").encoded()).replace("\"playing\"", "\"buffering\""),
        QByteArray("{\"version\":1,\"appRunning\":true"),
        QByteArray(PlayerProvider::snapshotSizeLimit + 1, ' '),
    };
    for (const QByteArray &bytes : unusable) {
        writeSnapshot(bytes);
        EXPECT_EQ(PlayerProvider::current(container()).snapshot, PlayerEntry::defaultSnapshot()) << bytes.left(60).data();
    }

    // The last state the program wrote on quitting is shown as it is.
    WidgetSnapshot quit = playing("a", State::stopped);
    // A snapshot that says the program isn't running is still valid and must not be swapped for
    // the default state.
    quit.appRunning = false;
    writeSnapshot(quit);
    EXPECT_EQ(PlayerProvider::current(container()).snapshot, quit);
}

TEST_F(WidgetLink, AnEntryKeepsOnlyTheStationsTheWidgetCanShow)
{
    // A snapshot listing thousands (a foreign or damaged writer): the entry holds eight, and the
    // widget's list makes no more.
    WidgetSnapshot many = playing("a");
    // The current station "a" isn't among the new items, so the check further down also shows that
    // it is kept although the list doesn't contain it.
    many.stations.clear();
    for (int i = 0; i < 5000; ++i)
        many.stations.append(Item{QStringLiteral("st%1").arg(i), QStringLiteral("Station %1").arg(i), std::nullopt});
    writeSnapshot(many);
    const PlayerEntry entry = PlayerProvider::current(container());
    ASSERT_EQ(entry.snapshot.stations.size(), WidgetShared::stationLimit);
    EXPECT_EQ(entry.snapshot.stations.first().id, QStringLiteral("st0"));
    // The items are numbered from 0, so the eighth and last one kept is "st7".
    EXPECT_EQ(entry.snapshot.stations.last().id, QStringLiteral("st7"));
    EXPECT_EQ(entry.snapshot.station, many.station);
    // A broken item past the limit still makes the whole file unreadable, as it would uncapped.
    QByteArray broken = *many.encoded();
    // Takes the name away from the very last item, far behind the eight that are kept. The refusal
    // shows that the list is checked in full before it is shortened.
    broken.replace("\"name\":\"Station 4999\"", "\"nom\":1");
    writeSnapshot(broken);
    EXPECT_EQ(PlayerProvider::current(container()).snapshot, PlayerEntry::defaultSnapshot());
}

TEST_F(WidgetLink, ASnapshotBehindALinkIsNotRead)
{
    QTemporaryDir elsewhere;
    QFile target(QDir(elsewhere.path()).filePath(QStringLiteral("Snapshot.json")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    // The target holds a good snapshot, so only the link can be the reason for the default state.
    target.write(*playing("a").encoded());
    target.close();
    // The folder has to exist before the link can be made in it.
    QDir().mkpath(folder());
    ASSERT_TRUE(QFile::link(target.fileName(), snapshotPath()));
    EXPECT_EQ(PlayerProvider::current(container()).snapshot, PlayerEntry::defaultSnapshot());
}

TEST_F(WidgetLink, PreviewsShowTheSampleOnlyWhileNoStationIsKnown)
{
    // Nothing has been written yet, so the preview has no real state to show.
    EXPECT_EQ(PlayerProvider::preview(container()).snapshot, PlayerEntry::sampleSnapshot());
    EXPECT_EQ(PlayerProvider::placeholder().artwork, std::nullopt);
    // There is a list but no current station, and that is enough for the real snapshot to take the
    // place of the sample.
    WidgetSnapshot listOnly = playing(nullptr, State::stopped);
    writeSnapshot(listOnly);
    EXPECT_EQ(PlayerProvider::preview(container()).snapshot, listOnly);
    // The placeholder takes no container, so the file just written makes no difference to it.
    EXPECT_EQ(PlayerProvider::placeholder().snapshot, PlayerEntry::sampleSnapshot());

    const WidgetSnapshot sample = PlayerEntry::sampleSnapshot();
    ASSERT_EQ(sample.stations.size(), 8);
    EXPECT_EQ(sample.stations.first(), *sample.station);
}

TEST_F(WidgetLink, PicturesResolveOnlyForTheProgramsOwnNames)
{
    const PlayerEntry entry = PlayerProvider::current(container());
    // No picture has been written here: the name is checked and joined to the folder, and whether
    // the file exists plays no part.
    EXPECT_EQ(entry.picture(QStringLiteral("s-aaaaaaaaaaaaaaaa.png")),
              QDir(*entry.artwork).filePath(QStringLiteral("s-aaaaaaaaaaaaaaaa.png")));
    for (const char *name : {"../Snapshot.json", "/etc/passwd", "s-aaaa/../../x.png", ""})
        EXPECT_EQ(entry.picture(QString::fromUtf8(name)), std::nullopt) << name;
    EXPECT_EQ(entry.picture(std::nullopt), std::nullopt);
    // The placeholder has no artwork folder, so even a well-formed name leads nowhere.
    EXPECT_EQ(PlayerProvider::placeholder().picture(QStringLiteral("s-aaaaaaaaaaaaaaaa.png")), std::nullopt);
}

// ---- the expected state

TEST_F(WidgetLink, EachCommandRewritesTheSnapshotWithTheStateItShouldBring)
{
    struct Case {
        const char *label;
        WidgetSnapshot before;
        WidgetCommand command;
        std::optional<WidgetSnapshot> after; // none: the file is left as it was
    };
    // Takes the snapshot by value and changes that copy, so a row can state its result as a base
    // plus the few members that differ.
    const auto with = [](WidgetSnapshot snapshot, auto change) { change(snapshot); return snapshot; };
    // Toggle turns playing and connecting into paused, and stopped or failed into connecting. Play
    // always expects connecting, but needs a station from the list. Where the outcome can't be
    // told from the snapshot, as with next and previous, the file stays as it was.
    const Case cases[] = {
        {"toggle without a station", playing(nullptr), WidgetIntent::togglePlayback(), std::nullopt},
        {"toggle while playing", playing("a"), WidgetIntent::togglePlayback(),
         with(playing("a"), [](WidgetSnapshot &s) { s.state = State::paused; })},
        {"toggle while connecting", playing("a", State::connecting), WidgetIntent::togglePlayback(),
         with(playing("a"), [](WidgetSnapshot &s) { s.state = State::paused; })},
        {"toggle while stopped", playing("a", State::stopped), WidgetIntent::togglePlayback(),
         with(playing("a"), [](WidgetSnapshot &s) { s.state = State::connecting; })},
        {"toggle after a failure", playing("a", State::failed), WidgetIntent::togglePlayback(),
         with(playing("a"), [](WidgetSnapshot &s) { s.state = State::connecting; })},
        {"play of a station not listed", playing("a"), WidgetIntent::playStation(QStringLiteral("z")), std::nullopt},
        {"play of the current station keeps its track", playing("a", State::paused),
         WidgetIntent::playStation(QStringLiteral("a")),
         with(playing("a"), [](WidgetSnapshot &s) { s.state = State::connecting; })},
        {"play of another station takes the listed item and drops the track", playing("a"),
         WidgetIntent::playStation(QStringLiteral("b")), with(playing("a"), [](WidgetSnapshot &s) {
             // The whole listed item is taken over, with its name and picture. The title, artist
             // and cover belonged to the station before and would be wrong beside the new one.
             s.station = s.stations.at(1);
             s.title.reset();
             s.artist.reset();
             s.cover.reset();
             s.state = State::connecting;
         })},
        {"play with nothing current", playing(nullptr, State::stopped), WidgetIntent::playStation(QStringLiteral("a")),
         with(playing(nullptr), [](WidgetSnapshot &s) {
             // The track details go here too: with no station before, they can't belong to the one
             // now chosen.
             s.station = s.stations.at(0);
             s.title.reset();
             s.artist.reset();
             s.cover.reset();
             s.state = State::connecting;
         })},
        {"next is not foreseen", playing("a"), WidgetIntent::stepStation(true), std::nullopt},
        {"previous is not foreseen", playing("a"), WidgetIntent::stepStation(false), std::nullopt},
    };
    for (const Case &c : cases) {
        // Each row starts from a file of its own, so a rewrite by one row doesn't carry over to
        // the next.
        writeSnapshot(c.before);
        EXPECT_EQ(CommandSender::expect(c.command, folder()), c.after.has_value()) << c.label;
        // Where no change is expected, the file is compared with what was written before the
        // command, so a rewrite reported as none would still be noticed.
        EXPECT_EQ(readSnapshot(), c.after.value_or(c.before)) << c.label;
    }
}

// ---- sending

TEST_F(WidgetLink, WhileTheProgramRunsEachTapIsAFileOfItsOwnAndANudge)
{
    writeSnapshot(playing("a"));
    const WidgetCommand first = WidgetIntent::togglePlayback();
    const WidgetCommand second = WidgetIntent::stepStation(true);
    EXPECT_EQ(CommandSender::send(first, running()), CommandSender::Delivery::announced);
    EXPECT_EQ(CommandSender::send(second, running()), CommandSender::Delivery::announced);
    EXPECT_EQ(m_announced, 2);
    EXPECT_TRUE(m_launched.isEmpty());
    QStringList expected{WidgetShared::commandFileName(first.id), WidgetShared::commandFileName(second.id)};
    // The names come from random identifiers, so their order is not the order of the taps; sorting
    // matches the sorted listing of the folder.
    expected.sort();
    EXPECT_EQ(commandFiles(), expected);
    QFile file(QDir(commandsPath()).filePath(WidgetShared::commandFileName(first.id)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(WidgetCommand::decode(file.readAll()), first);
    // The paused state comes from the first command. The second, next, foresees nothing and so
    // leaves it in place.
    EXPECT_EQ(readSnapshot()->state, State::paused);
    // Only this user may enter the folders.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_EQ(QFileInfo(commandsPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(WidgetLink, AMissingSnapshotIsNotMadeUp)
{
    // No folder has been made before this call, so sending has to create it along with the one for
    // commands.
    EXPECT_EQ(CommandSender::send(WidgetIntent::togglePlayback(), running()), CommandSender::Delivery::announced);
    // With no snapshot to start from, an expected state would have to be invented; the command is
    // delivered without one.
    EXPECT_FALSE(QFile::exists(snapshotPath()));
    EXPECT_EQ(commandFiles().size(), 1);
    EXPECT_EQ(m_announced, 1);
}

TEST_F(WidgetLink, ACommandThatCouldNotBeWrittenShowsNoExpectedState)
{
    // Also creates the widget folder, which the file put in the way below needs.
    writeSnapshot(playing("a"));
    // A file where the command folder should be: nothing can be written into it (as root too).
    QFile blocker(commandsPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(CommandSender::send(WidgetIntent::togglePlayback(), running()), CommandSender::Delivery::announced);
    // Had the state been rewritten all the same, the widget would show paused for a tap of which
    // no command file exists.
    EXPECT_EQ(readSnapshot(), playing("a"));
    // The program is nudged all the same and answers with its real state.
    EXPECT_EQ(m_announced, 1);
}

TEST_F(WidgetLink, AWidgetFolderThatIsALinkIsRefused)
{
    QTemporaryDir elsewhere;
    // The link stands exactly where the widget folder would be. This works because nothing has
    // created that folder yet.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    EXPECT_EQ(CommandSender::send(WidgetIntent::togglePlayback(), running()), CommandSender::Delivery::undelivered);
    // Nothing was written through the link, neither a command nor a folder for commands.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // Unlike a command file that can't be written, a refused folder ends the delivery before the
    // nudge.
    EXPECT_EQ(m_announced, 0);
}

TEST_F(WidgetLink, WhenTheProgramIsNotRunningItIsStartedWithTheCommandsAddress)
{
    CommandSender::Desktop desktop = running();
    // Only the answer to whether the program runs is replaced; launches are still recorded by the
    // fixture.
    desktop.programRunning = [] { return false; };
    // The snapshot is there so that the end of the test can show it unchanged: a launch leaves no
    // expected state behind, even for toggle, which would otherwise give paused.
    writeSnapshot(playing("a"));
    const struct {
        WidgetCommand command;
        const char *address;
    } cases[] = {
        {WidgetIntent::togglePlayback(), "velumora://toggle"},
        {WidgetIntent::stepStation(true), "velumora://next"},
        {WidgetIntent::stepStation(false), "velumora://previous"},
        {WidgetIntent::playStation(QStringLiteral("rb:a b&c")), "velumora://play?station=rb%3Aa%20b%26c"},
    };
    for (const auto &c : cases) {
        // The list belongs to the fixture and would keep the launch of the row before, which would
        // spoil the count of one.
        m_launched.clear();
        EXPECT_EQ(CommandSender::send(c.command, desktop), CommandSender::Delivery::launched);
        ASSERT_EQ(m_launched.size(), 1);
        // In the last row the colon, blank and ampersand of the identifier become %3A, %20 and
        // %26. A bare ampersand would end the station there and begin another query item.
        EXPECT_EQ(m_launched.first().toString(QUrl::FullyEncoded), QString::fromUtf8(c.address));
    }
    // Checked once after the loop, these cover all the rows: a launch neither nudges nor leaves a
    // command file, so the command can't arrive a second time that way.
    EXPECT_EQ(m_announced, 0);
    EXPECT_TRUE(commandFiles().isEmpty());
    EXPECT_EQ(readSnapshot(), playing("a"));
}

TEST(WidgetIntent, EachTapIsANewCommandOfItsAction)
{
    const WidgetCommand toggle = WidgetIntent::togglePlayback();
    const WidgetCommand again = WidgetIntent::togglePlayback();
    EXPECT_NE(toggle.id, again.id);
    EXPECT_EQ(toggle.action, Action::toggle);
    EXPECT_EQ(toggle.station, std::nullopt);
    // The date is set when the command is made, so a new one is fresh right away.
    EXPECT_TRUE(toggle.isFresh(QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(WidgetIntent::playStation(QStringLiteral("x")).station, QStringLiteral("x"));
    EXPECT_EQ(WidgetIntent::stepStation(true).action, Action::next);
    EXPECT_EQ(WidgetIntent::stepStation(false).action, Action::previous);
}

// ---- reading shared files

TEST(PrivateFile, ReadsOnlyASmallRegularFileOfItsOwnWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    // Closing writes out the buffer; before that the file could still be shorter than the ten
    // bytes read below.
    file.close();
    EXPECT_EQ(PrivateFile::read(small, 10), QByteArray("0123456789"));
    // The limit includes its own value: ten bytes pass a limit of ten. A larger file is refused as
    // a whole, not cut to the first nine bytes.
    EXPECT_EQ(PrivateFile::read(small, 9), std::nullopt);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(small, link));
    // The link leads to the file that was just read without trouble, so the refusal is due to the
    // link alone.
    EXPECT_EQ(PrivateFile::read(link, 100), std::nullopt);
    EXPECT_EQ(PrivateFile::read(dir.path(), 100), std::nullopt);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // A plain blocking open of a pipe for reading waits until someone opens it for writing. Nobody
    // does here, so a reader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(PrivateFile::read(fifo, 100), std::nullopt);
    EXPECT_EQ(PrivateFile::read(dir.filePath(QStringLiteral("missing")), 100), std::nullopt);
}

} // namespace
