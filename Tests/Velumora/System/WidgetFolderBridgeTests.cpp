/*
 * Runs a WidgetFolderBridge over a temporary container and checks both directions of its folder
 * exchange. Model state goes out as a snapshot file and pictures, and command files come in to be
 * handed to the source. A fake source supplies the state and records the pictures drawn, commands
 * handled and lines logged. Tests usually set that state first, call start() to get the first
 * snapshot on disk, then change the model or leave command files and read the folder back. Time
 * comes from a clock the fixture holds, so the age of a command is exact, while delayed writes
 * need the Qt event loop to run.
 */
#include "Support/QtPrinters.h"
#include "Velumora/System/WidgetFolderBridge.h"
#include "VelumoraCore/WidgetShared.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Station = WidgetSource::Station;
using State = WidgetSnapshot::State;

// The model as the link sees it: a state to show, pictures to draw, and what it was asked.
class FakeSource : public WidgetSource {
public:
    State widgetState() override { return state; }
    // Deliberately not square, so the 160 by 160 file checked later must come from the bridge's
    // own scaling. The identifier is recorded on each call, which lets a test count drawings.
    QImage stationPicture(const QString &stationID) override
    {
        drawn.append(stationID);
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    QImage coverPicture() override { return cover; }
    void handle(const WidgetCommand &command) override { handled.append(command); }
    void log(const QString &line) override { logged.append(line); }

    // Edits the state and then notifies through onChange. Tests that assign to the state directly
    // skip the notification, so they call makeSnapshot() and write() themselves.
    void change(const std::function<void(State &)> &edit)
    {
        edit(state);
        if (onChange)
            onChange();
    }

    State state;
    QImage cover;
    QStringList drawn;
    QList<WidgetCommand> handled;
    QStringList logged;
};

// The logo flag only changes the station's description; the fake source draws the same picture
// either way.
Station station(const QString &id, bool logo = false)
{
    return Station{id, QStringLiteral("Station ") + id, QString(), logo};
}

class WidgetFolderBridgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto source = std::make_unique<FakeSource>();
        // Taken before the move, because the unique_ptr is handed over to make() and the tests
        // still need to reach the fake.
        m_source = source.get();
        m_source->state.state = State::playing;
        m_source->state.station = station(QStringLiteral("a"));
        m_source->state.title = QStringLiteral("Song");
        m_source->state.artist = QStringLiteral("Band");
        m_source->state.favorites = {station(QStringLiteral("a")), station(QStringLiteral("b"))};
        // The clock is a lambda that reads m_now at each call, so a test moves time by assigning
        // to m_now. The last value is the wait in milliseconds before a delayed write.
        m_bridge = WidgetFolderBridge::make(std::move(source), WidgetFolderBridge::Options{
                                                                   m_container.path(), QDBusConnection(QString()),
                                                                   [this] { return m_now; }, 30});
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_bridge
        // without checking it.
        ASSERT_NE(m_bridge, nullptr);
    }

    QString folder() const { return WidgetShared::folder(m_container.path()); }
    QString snapshotPath() const { return QDir(folder()).filePath(QStringLiteral("Snapshot.json")); }
    QStringList artwork() const { return QDir(QDir(folder()).filePath(QStringLiteral("Artwork"))).entryList(QDir::Files); }
    QString commandPath(const QUuid &id) const
    {
        return QDir(QDir(folder()).filePath(QStringLiteral("Commands"))).filePath(WidgetShared::commandFileName(id));
    }

    // Gives nullopt when the file can't be opened. Callers that dereference the result at once
    // rely on an earlier successful write.
    std::optional<WidgetSnapshot> written() const
    {
        QFile file(snapshotPath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return WidgetSnapshot::decode(file.readAll());
    }

    // The widget's expectation written over the program's snapshot: paused.
    void expectPaused() const
    {
        // Needs a snapshot on disk already, so start() has to come first.
        WidgetSnapshot expected = *written();
        expected.state = State::paused;
        // QSaveFile replaces the target only on commit, so no half-written snapshot is ever in
        // place.
        QSaveFile file(snapshotPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*expected.encoded());
        ASSERT_TRUE(file.commit());
    }

    // The age is subtracted from the fixture's clock: 3000 gives 09:59:57, and -10000 gives
    // 10:00:10, a command from the future.
    WidgetCommand leave(WidgetCommand::Action action, qint64 ageMs, std::optional<QString> stationID = std::nullopt)
    {
        WidgetCommand command{QUuid::createUuid(), action, std::move(stationID), m_now.addMSecs(-ageMs)};
        QSaveFile file(commandPath(command.id));
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(command.encoded());
        EXPECT_TRUE(file.commit());
        return command;
    }

    // Declared before m_bridge and therefore destroyed after it, so the folder still exists while
    // the bridge is torn down.
    QTemporaryDir m_container;
    QDateTime m_now = QDateTime::fromString(QStringLiteral("2026-12-27T10:00:00Z"), Qt::ISODate);
    FakeSource *m_source = nullptr;
    std::unique_ptr<WidgetFolderBridge> m_bridge;
};

TEST(WidgetFolderBridge, PictureNamesHashWhatThePictureShows)
{
    // These are the first 16 hex digits of the SHA-256 of "abc". Fixed values matter because a
    // changed hash would rename the picture files.
    EXPECT_EQ(WidgetFolderBridge::hash(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea"));
    EXPECT_EQ(WidgetFolderBridge::hash(QStringLiteral("abc||")), QStringLiteral("cff6381f4547060b"));
    EXPECT_EQ(WidgetFolderBridge::hash(QStringLiteral("abc||logo")), QStringLiteral("714f172d0430aa01"));
}

TEST_F(WidgetFolderBridgeTest, TheFirstSnapshotIsWrittenAtStartWithItsPictures)
{
    m_bridge->start();
    const std::optional<WidgetSnapshot> snapshot = written();
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->appRunning);
    EXPECT_EQ(snapshot->state, State::playing);
    EXPECT_EQ(snapshot->title, QStringLiteral("Song"));
    EXPECT_EQ(snapshot->artist, QStringLiteral("Band"));
    EXPECT_TRUE(snapshot->stationsAreFavorites);
    ASSERT_EQ(snapshot->stations.size(), 2);
    // The current station and the same listed one share one picture, drawn once.
    EXPECT_EQ(snapshot->station->artwork, snapshot->stations.first().artwork);
    // Station "a" appears twice in the snapshot, as the current one and in the list, yet is asked
    // for once.
    EXPECT_EQ(m_source->drawn, (QStringList{"a", "b"}));
    EXPECT_EQ(artwork().size(), 2);
    const QImage picture(QDir(QDir(folder()).filePath(QStringLiteral("Artwork"))).filePath(*snapshot->station->artwork));
    EXPECT_EQ(picture.size(), QSize(160, 160));
    EXPECT_TRUE(m_source->logged.isEmpty());
}

TEST_F(WidgetFolderBridgeTest, TheListIsFavouritesElseFeaturedAtMostEight)
{
    struct Case {
        int favourites, featured, listed;
        bool favouritesFlag;
    };
    // With 9 favourites and 3 featured the list is cut to 8 favourites, starting at f0; featured
    // stations don't fill it up. With 0 and 10 it is 8 featured ones, starting at c0, and the flag
    // is false.
    for (const Case &c : {Case{9, 3, 8, true}, Case{8, 0, 8, true}, Case{0, 10, 8, false}, Case{0, 3, 3, false},
                          Case{0, 0, 0, false}}) {
        m_source->state.favorites.clear();
        m_source->state.featured.clear();
        for (int i = 0; i < c.favourites; ++i)
            m_source->state.favorites.append(station(QStringLiteral("f%1").arg(i)));
        for (int i = 0; i < c.featured; ++i)
            m_source->state.featured.append(station(QStringLiteral("c%1").arg(i)));
        // No start() is needed: the snapshot is built from the source's present state.
        const WidgetSnapshot snapshot = m_bridge->makeSnapshot();
        EXPECT_EQ(snapshot.stations.size(), c.listed) << c.favourites << " " << c.featured;
        EXPECT_EQ(snapshot.stationsAreFavorites, c.favouritesFlag);
        // first() must not be called on an empty list, which the last case produces.
        if (c.listed > 0) {
            EXPECT_EQ(snapshot.stations.first().id, c.favourites ? QStringLiteral("f0") : QStringLiteral("c0"));
        }
    }
}

TEST_F(WidgetFolderBridgeTest, ABurstOfChangesIsOneWriteAndTheSameBytesNone)
{
    m_bridge->start();
    // start() has just written these same bytes, so write() reports that nothing was written.
    EXPECT_FALSE(m_bridge->write(m_bridge->makeSnapshot()));
    for (int i = 0; i < 5; ++i)
        m_source->change([i](WidgetSource::State &s) { s.title = QStringLiteral("Song %1").arg(i); });
    // The event loop has not run since the changes, so the file still holds the title from
    // start().
    EXPECT_EQ(written()->title, QStringLiteral("Song"));
    // Waiting runs the event loop, which lets the delayed write happen with the last of the five
    // titles.
    EXPECT_TRUE(QTest::qWaitFor([&] { return written()->title == QStringLiteral("Song 4"); }, 3000));
}

TEST_F(WidgetFolderBridgeTest, ALogoThatArrivesGetsANewPictureAndTheOldIsRemoved)
{
    m_bridge->start();
    const QString before = *written()->station->artwork;
    // Both copies of station "a" get the logo; otherwise the list would still refer to the old
    // picture and keep it in use.
    m_source->state.station = station(QStringLiteral("a"), true);
    m_source->state.favorites.first() = station(QStringLiteral("a"), true);
    ASSERT_TRUE(m_bridge->write(m_bridge->makeSnapshot()));
    const QString after = *written()->station->artwork;
    EXPECT_NE(after, before);
    // The old file goes as part of the same write() that brings the new one.
    EXPECT_FALSE(artwork().contains(before));
    EXPECT_TRUE(artwork().contains(after));
}

TEST_F(WidgetFolderBridgeTest, TheCoverIsDrawnOnceAndGoneAfterStop)
{
    QImage cover(300, 200, QImage::Format_RGB32);
    cover.fill(Qt::red);
    m_source->state.coverAddress = QStringLiteral("https://covers.example/1.jpg");
    m_source->cover = cover;
    m_bridge->start();
    const std::optional<QString> file = written()->cover;
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, QStringLiteral("c-") + WidgetFolderBridge::hash(*m_source->state.coverAddress) + QStringLiteral(".png"));
    EXPECT_TRUE(artwork().contains(*file));
    // Eight listed stations, a current one outside the list and a cover would make ten; this test
    // needs only three.
    EXPECT_LE(artwork().size(), 10);

    // The last snapshot is on disk when stop() returns. It drops what was playing but keeps the
    // station and the list.
    m_bridge->stop();
    const std::optional<WidgetSnapshot> last = written();
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->appRunning);
    EXPECT_EQ(last->state, State::stopped);
    EXPECT_EQ(last->title, std::nullopt);
    EXPECT_EQ(last->cover, std::nullopt);
    EXPECT_FALSE(last->isRecording);
    EXPECT_EQ(last->station->id, QStringLiteral("a"));
    EXPECT_EQ(last->stations.size(), 2);
    EXPECT_FALSE(artwork().contains(*file));
}

TEST_F(WidgetFolderBridgeTest, FreshCommandsRunOnceOldestFirstAndEveryFileReadIsRemoved)
{
    m_bridge->start();
    // Left first but dated 09:59:59, after the play command's 09:59:57, so the expected order can
    // only come from the dates.
    const WidgetCommand later = leave(WidgetCommand::Action::next, 1000);
    const WidgetCommand earlier = leave(WidgetCommand::Action::play, 3000, QStringLiteral("b"));
    const WidgetCommand stale = leave(WidgetCommand::Action::toggle, 20000);
    const WidgetCommand ahead = leave(WidgetCommand::Action::toggle, -10000);
    m_bridge->readCommands();
    ASSERT_EQ(m_source->handled.size(), 2);
    EXPECT_EQ(m_source->handled.at(0), earlier);
    EXPECT_EQ(m_source->handled.at(1), later);
    EXPECT_FALSE(QFile::exists(commandPath(earlier.id)));
    EXPECT_FALSE(QFile::exists(commandPath(later.id)));
    // Refused, and gone all the same: neither is read again at the next nudge, nor runs late.
    EXPECT_FALSE(QFile::exists(commandPath(stale.id)));
    EXPECT_FALSE(QFile::exists(commandPath(ahead.id)));
    // Ten seconds on, the command from the future would be exactly due, and would run now if its
    // file had been kept.
    m_now = m_now.addSecs(10);
    m_bridge->readCommands();
    EXPECT_EQ(m_source->handled.size(), 2);
    // Puts the play command back at 3 seconds old, so its age can't be why the second copy is
    // refused.
    m_now = m_now.addSecs(-10);

    // The same file put back is not carried out twice.
    QSaveFile again(commandPath(earlier.id));
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(earlier.encoded());
    ASSERT_TRUE(again.commit());
    m_bridge->readCommands();
    EXPECT_EQ(m_source->handled.size(), 2);
}

TEST_F(WidgetFolderBridgeTest, EveryNudgeIsAnsweredWithTheRealStateEvenWhenNothingChanged)
{
    m_bridge->start();
    // The widget wrote its expectation over the program's snapshot.
    expectPaused();
    // No command file is waiting. The model hasn't changed either, so the bridge must write even
    // though its own last snapshot had the same content.
    m_bridge->readCommands();
    EXPECT_TRUE(QTest::qWaitFor([&] { return written()->state == State::playing; }, 3000));
}

TEST_F(WidgetFolderBridgeTest, CommandFilesThatAreNotTheWidgetsAreIgnored)
{
    m_bridge->start();
    const QDir commands(QDir(folder()).filePath(QStringLiteral("Commands")));
    // Another identifier inside than in the name.
    const WidgetCommand inside{QUuid::createUuid(), WidgetCommand::Action::toggle, std::nullopt, m_now};
    // The command inside is dated now, leaving the differing identifier as the reason for refusal.
    const QUuid other = QUuid::createUuid();
    QFile mismatch(commandPath(other));
    ASSERT_TRUE(mismatch.open(QIODevice::WriteOnly));
    mismatch.write(inside.encoded());
    mismatch.close();
    // A link to a command elsewhere.
    QTemporaryDir elsewhere;
    const WidgetCommand linked{QUuid::createUuid(), WidgetCommand::Action::toggle, std::nullopt, m_now};
    QFile target(elsewhere.filePath(QStringLiteral("c.json")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(linked.encoded());
    target.close();
    // The link's name matches the identifier inside the target, so only its being a link sets it
    // apart from a valid command.
    ASSERT_TRUE(QFile::link(target.fileName(), commandPath(linked.id)));
    // Too large to be a command.
    const QUuid big = QUuid::createUuid();
    QFile large(commandPath(big));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(5000, ' '));
    large.close();
    m_bridge->readCommands();
    EXPECT_TRUE(m_source->handled.isEmpty());
    // Read and refused, so removed: the link itself, never what it points at.
    EXPECT_TRUE(commands.entryList(QDir::Files | QDir::System).isEmpty()) << commands.entryList(QDir::Files | QDir::System).join(u' ').toStdString();
    EXPECT_TRUE(QFile::exists(target.fileName()));
}

TEST_F(WidgetFolderBridgeTest, AStreamOfNudgesDoesNotHoldTheSnapshotBack)
{
    m_bridge->start();
    expectPaused();
    // Nudges far closer together than the 30 ms wait, for far longer than it.
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    // If each nudge restarted the wait, one every 5 ms or so would put the write off for as long
    // as they came, and the loop would run out its 3 seconds.
    while (!answered && clock.elapsed() < 3000) {
        m_bridge->readCommands();
        QTest::qWait(5);
        answered = written()->state == State::playing;
    }
    EXPECT_TRUE(answered);
}

TEST_F(WidgetFolderBridgeTest, AFailedWriteIsLoggedAndTriedAgain)
{
    // A folder where the snapshot file should be.
    ASSERT_TRUE(QDir().mkpath(snapshotPath()));
    m_bridge->start();
    ASSERT_EQ(m_source->logged.size(), 1);
    EXPECT_TRUE(m_source->logged.first().startsWith(QStringLiteral("Widget: ")));
    ASSERT_TRUE(QDir(snapshotPath()).removeRecursively());
    // The state is the same as at the failed attempt, so this succeeds only if failed bytes are
    // not remembered as written.
    EXPECT_TRUE(m_bridge->write(m_bridge->makeSnapshot()));
    EXPECT_TRUE(written());
}

TEST(WidgetFolderBridgeMake, AWidgetFolderThatIsALinkIsRefused)
{
    QTemporaryDir container;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), WidgetShared::folder(container.path())));
    EXPECT_EQ(WidgetFolderBridge::make(std::make_unique<FakeSource>(),
                                       WidgetFolderBridge::Options{container.path(), QDBusConnection(QString())}),
              nullptr);
    // Refusal has to come before any subfolder is created, or it would appear in the link's
    // target.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

} // namespace
