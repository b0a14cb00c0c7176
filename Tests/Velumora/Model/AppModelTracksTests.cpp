// A title on air becomes a play: its history entry, Last.fm, the details and cover lookup, at most
// one notification, and the station logos.

#include "TrackModelHarness.h"

#include "Velumora/Model/Services/LogoBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Both the details a lookup answers with and the cover request are compared with this address, so
// the tests can tell that a cover was asked for at the address the lookup gave.
const QUrl artwork(QStringLiteral("https://covers.example/a.jpg"));

// Each call builds an equal value, so a test can hand one to the lookup and compare the result
// with a fresh one. The fields are artwork, link, album and duration, and all four are filled so
// that a lost field shows up in the comparison.
TrackDetails detailsWithArtwork()
{
    return TrackDetails{artwork, QUrl(QStringLiteral("https://music.example/a")), QStringLiteral("Альбом"), 215.0};
}

class AppModelTracksTest : public TrackModelTest {
protected:
    // A model that notifies titles, playing a station.
    void startNotifying()
    {
        // The model comes first because the switch is set on it, and the switch comes before any
        // title because the decision to notify is taken once per play.
        makeModel();
        model->systemActions()->setNotifyTracks(true);
        play();
    }
};

TEST_F(AppModelTracksTest, TitlesOpenAndCloseEntriesAndTellLastFM)
{
    makeModel();
    play();
    title(QStringLiteral("Один"), QStringLiteral("Перша пісня"));
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    // This has to be a copy. The history holds the newest entry first, so after the second title
    // first() refers to another play, while the checks further down still need this one's id.
    const PlayedTrack first = model->listening()->history().tracks.first();
    EXPECT_EQ(model->listening()->currentPlayID(), first.id);
    EXPECT_EQ(first.stationID, QStringLiteral("st.one"));
    EXPECT_EQ(first.stationName, QStringLiteral("Перша"));
    EXPECT_EQ(first.started, now);
    EXPECT_EQ(first.source, PlayedTrack::Source::stream);
    ASSERT_EQ(scrobbler->playing.size(), 1);
    EXPECT_EQ(scrobbler->playing.first().id, first.id);
    EXPECT_TRUE(scrobbler->ended.isEmpty());
    ASSERT_EQ(lookup->requests.size(), 1);
    EXPECT_EQ(lookup->requests.first().track.title, QStringLiteral("Перша пісня"));

    // The clock moves so that the end of the first entry differs from its start. Its end is then
    // the moment the second title begins, 200 seconds after the first.
    advance(200s);
    title(QStringLiteral("Два"), QStringLiteral("Друга пісня"));
    ASSERT_EQ(model->listening()->history().tracks.size(), 2);
    const PlayedTrack second = model->listening()->history().tracks.first();
    EXPECT_EQ(model->listening()->currentPlayID(), second.id);
    // The entry that ended goes to Last.fm with its end, as one that ran out by itself.
    ASSERT_EQ(scrobbler->ended.size(), 1);
    // Each report is a pair of the ended entry and a flag. The flag is true when the title ran out
    // by itself, as it does when another title follows.
    EXPECT_EQ(scrobbler->ended.first().first.id, first.id);
    EXPECT_EQ(scrobbler->ended.first().first.ended, now);
    EXPECT_TRUE(scrobbler->ended.first().second);
    EXPECT_EQ(scrobbler->playing.last().id, second.id);
    // A lower bound is enough here: the two titles have to reach the display, and further updates
    // in between do no harm.
    EXPECT_GE(nowPlaying->updates, 2);
}

// What a view that follows the title finds when the player announces it: the title's history
// entry already open, last title's details gone, the lookup asked, and nothing written yet, since
// the history's save waits for its quiet period rather than holding the announcement back.
TEST_F(AppModelTracksTest, AViewFollowingTheTitleFindsItsEntryOpenAndNoWriteInTheWay)
{
    makeModel(true, true);
    play();
    title(QStringLiteral("Один"), QStringLiteral("Перша пісня"));
    // The details are set by hand and the first lookup stays unanswered. Without something to
    // clear, the later check that the old details are gone would pass for the wrong reason.
    model->trackFlow()->setTrackDetails(detailsWithArtwork());
    // The first title's write has to be finished before the second title comes. Were it still
    // pending, the count taken inside the signal could not show which title had caused it.
    ASSERT_TRUE(eventually([&] { return writesOf(QStringLiteral("History.json")) == 1; }));
    const int writesBefore = 1;

    // The values are copied while the signal is being delivered. Read after title() returns, they
    // would show only the final state and say nothing about the order of steps.
    struct Seen {
        QString entryTitle;
        bool detailsReset = false;
        qsizetype lookups = 0;
        int writes = 0;
    };
    QList<Seen> seen;
    // Qt calls directly connected slots in the order of their connection, so this one runs after
    // any that the model connected while it was built. The model is the context object, so the
    // connection goes when the model does.
    QObject::connect(model->player(), &Player::trackChanged, model.get(), [&] {
        const auto current = model->listening()->history().current();
        seen.append({current ? current->title : QString(), !model->trackFlow()->trackDetails().has_value(), lookup->requests.size(),
                     writesOf(QStringLiteral("History.json"))});
    });
    title(QStringLiteral("Два"), QStringLiteral("Друга пісня"));
    // One announcement per title: a second one would make views that follow the title do their
    // work twice. The two lookups expected below are one for each title.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().entryTitle, QStringLiteral("Друга пісня"));
    EXPECT_TRUE(seen.first().detailsReset);
    EXPECT_EQ(seen.first().lookups, 2);
    EXPECT_EQ(seen.first().writes, writesBefore) << "the history is written after the announcement, not before";
    EXPECT_TRUE(eventually([&] { return writesOf(QStringLiteral("History.json")) == writesBefore + 1; }));
}

// The program ended while a title ran (a crash, a power cut) and starts again hours later: the
// entry ends at the last moment the program wrote its files, is handed to Last.fm once with that
// time, and is not handed over again when the same title reopens it.
TEST_F(AppModelTracksTest, AnEntryLeftRunningEndsAtTheLastSavedMomentAndIsScrobbledOnce)
{
    // With the start three hours before now and the last save 600 seconds after the start, the
    // entry must come out 600 seconds long, not three hours.
    const QDateTime started = now.addSecs(-3 * 3600);
    const QDateTime lastSaved = started.addSecs(600);
    TrackHistory before;
    before.begin(TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Пісня")}, QStringLiteral("st.one"), QStringLiteral("Перша"), started,
                 PlayedTrack::Source::stream, std::nullopt);
    // The entry has to be open in the stored history. An entry that had ended already would leave
    // nothing for the model to close when it starts.
    ASSERT_TRUE(before.current());
    const QUuid id = before.current()->id;
    for (const char *name : {LibraryStore::historyFile, LibraryStore::listeningFile}) {
        QFile file(QDir(m_data.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QJsonObject json = QString::fromLatin1(name) == QLatin1String(LibraryStore::historyFile) ? before.toJson() : ListeningStats().toJson();
        file.write(QJsonDocument(json).toJson());
        // The contents are written out and the file is closed before its time is set, because a
        // later write would move the modification time again. QFile needs an open file to set the
        // time, and ReadWrite opens it without emptying it, which WriteOnly alone would do.
        file.close();
        // The history was written when the title began, the listening time a minute before the end.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The two times differ on purpose. The history file alone would put the end 1 second after
        // the start, so the expected 600 seconds come out only if the later of the two files
        // counts.
        const QDateTime at = QString::fromLatin1(name) == QLatin1String(LibraryStore::historyFile) ? started.addSecs(1) : lastSaved;
        ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
    }

    // The files must be in place before this call, since the leftover entry is expected to be
    // closed and handed over by the time the model exists.
    makeModel(true, true);
    EXPECT_FALSE(model->listening()->history().current());
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_EQ(model->listening()->history().tracks.first().ended, lastSaved);
    ASSERT_EQ(scrobbler->ended.size(), 1);
    EXPECT_EQ(scrobbler->ended.first().first.id, id);
    // The entry has an end, so the time passed to heard() no longer matters: three hours after the
    // start it still gives 600 seconds.
    EXPECT_EQ(scrobbler->ended.first().first.heard(now), 600.0);

    // The same title within the reopening time: the entry runs again and ends, but Last.fm has it.
    now = lastSaved.addSecs(300);
    // The clock has been set back to 15 minutes after the start, which is 300 seconds after the
    // entry's end. At the original three hours the title would open a new entry instead.
    play();
    title(QStringLiteral("Гурт"), QStringLiteral("Пісня"));
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_EQ(model->listening()->history().current()->id, id);
    // The reopened entry runs on and ends as usual. The count below stays at the one report made
    // at the start, although a title that ends normally is reported.
    advance(400s);
    noTitle();
    EXPECT_FALSE(model->listening()->history().current());
    EXPECT_EQ(scrobbler->ended.size(), 1);
}

TEST_F(AppModelTracksTest, ALookupWithinTheWaitGivesOneNotificationWithTheCover)
{
    startNotifying();
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    // The local name hides the harness's play() for the rest of the test, so the station has to be
    // playing by now.
    const QUuid play = *model->listening()->currentPlayID();
    ASSERT_EQ(lookup->requests.size(), 1);
    // The number is the position in the list of requests. The answer takes effect within this
    // call: details, history entry and cover request are all checked without running any events.
    lookup->answer(0, detailsWithArtwork());
    EXPECT_EQ(model->trackFlow()->trackDetails(), detailsWithArtwork());
    EXPECT_EQ(model->listening()->history().tracks.first().details, detailsWithArtwork());
    ASSERT_EQ(covers->requests.size(), 1);
    EXPECT_EQ(covers->requests.first().address, artwork);
    EXPECT_EQ(covers->requests.first().minimumPixels, 0);
    // The details alone do not decide the play. A cover is on its way, and a notification sent now
    // would go out without it.
    EXPECT_TRUE(notifier->posts.isEmpty());

    covers->answer(0, filledImage(Qt::red));
    EXPECT_FALSE(model->trackFlow()->trackCover().isNull());
    ASSERT_EQ(notifier->posts.size(), 1);
    const auto &post = notifier->posts.first();
    EXPECT_EQ(post.track.title, QStringLiteral("Пісня"));
    EXPECT_EQ(post.station.id, QStringLiteral("st.one"));
    EXPECT_TRUE(post.canSave);
    ASSERT_TRUE(post.picture);
    EXPECT_EQ(post.pictureImage.pixelColor(0, 0), QColor(Qt::red));
    // The id of the notified play is what keeps the wait, when it runs out, from posting a second
    // time.
    EXPECT_EQ(model->trackFlow()->notifiedPlayID(), play);

    // The wait ends later and finds the play decided.
    runEventsFor(int(shortFlowTimings().notificationWait.count()) + 100);
    EXPECT_EQ(notifier->posts.size(), 1);
}

TEST_F(AppModelTracksTest, ALookupSlowerThanTheWaitGivesExactlyOneNotificationAtTheWait)
{
    startNotifying();
    // The clock starts before the title does, so the time measured covers the whole wait and
    // cannot come out shorter than it.
    QElapsedTimer clock;
    clock.start();
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    ASSERT_EQ(lookup->requests.size(), 1);
    // These 40 milliseconds must stay below the notification wait in shortFlowTimings(), or the
    // check that nothing is posted yet would fail.
    runEventsFor(40);
    EXPECT_TRUE(notifier->posts.isEmpty()) << "not before the wait";

    ASSERT_TRUE(eventually([&] { return !notifier->posts.isEmpty(); }));
    EXPECT_GE(clock.elapsed(), shortFlowTimings().notificationWait.count());
    // Without a cover yet: the station's picture, at 160 points.
    ASSERT_TRUE(notifier->posts.first().picture);
    // Colours tell the pictures apart: blue is the station's picture, red the cover that arrives
    // later.
    EXPECT_EQ(notifier->posts.first().pictureImage.pixelColor(0, 0), QColor(Qt::blue));
    // The list has a single element, so this also checks that the station's picture was asked for
    // just once.
    EXPECT_EQ(stationPictureSizes, QList<int>{160});

    // The cover still reaches the player, and no second notification follows.
    lookup->answer(0, detailsWithArtwork());
    covers->answer(0, filledImage(Qt::red));
    EXPECT_FALSE(model->trackFlow()->trackCover().isNull());
    EXPECT_EQ(model->trackFlow()->trackDetails(), detailsWithArtwork());
    runEventsFor(50);
    EXPECT_EQ(notifier->posts.size(), 1);
}

TEST_F(AppModelTracksTest, AResultAfterItsPlayEndedChangesNothingButItsHistoryEntry)
{
    startNotifying();
    title(QStringLiteral("Один"), QStringLiteral("Перша"));
    const QUuid first = *model->listening()->currentPlayID();
    title(QStringLiteral("Два"), QStringLiteral("Друга"));
    const QUuid second = *model->listening()->currentPlayID();
    ASSERT_EQ(lookup->requests.size(), 2);
    // The spies are made after the second title, so that signals caused by the title changes
    // themselves are not counted. Whatever they record comes from the late answer or from the
    // waits.
    QSignalSpy detailsChanged(model->trackFlow(), &TrackFlow::trackDetailsChanged);
    QSignalSpy coverChanged(model->trackFlow(), &TrackFlow::trackCoverChanged);

    lookup->answer(0, detailsWithArtwork());
    EXPECT_EQ(detailsChanged.count(), 0);
    EXPECT_FALSE(model->trackFlow()->trackDetails());
    EXPECT_TRUE(covers->requests.isEmpty()) << "no cover is fetched for a play that is over";
    // The earlier entry keeps what was found about it.
    ASSERT_EQ(model->listening()->history().tracks.size(), 2);
    EXPECT_EQ(model->listening()->history().tracks.at(1).id, first);
    EXPECT_EQ(model->listening()->history().tracks.at(1).details, detailsWithArtwork());
    // The newest entry is at index 0 and its own lookup is still unanswered. Details here would
    // mean the first play's answer had been stored by position rather than by play.
    EXPECT_FALSE(model->listening()->history().tracks.at(0).details);

    // Both waits end: the second play is notified once, the first never.
    ASSERT_TRUE(eventually([&] { return !notifier->posts.isEmpty(); }));
    runEventsFor(50);
    ASSERT_EQ(notifier->posts.size(), 1);
    EXPECT_EQ(notifier->posts.first().track.title, QStringLiteral("Друга"));
    EXPECT_EQ(model->trackFlow()->notifiedPlayID(), second);
    EXPECT_EQ(coverChanged.count(), 0);
}

TEST_F(AppModelTracksTest, ACoverThatArrivesAfterItsPlayEndedIsNotShown)
{
    startNotifying();
    title(QStringLiteral("Один"), QStringLiteral("Перша"));
    lookup->answer(0, detailsWithArtwork());
    ASSERT_EQ(covers->requests.size(), 1);
    title(QStringLiteral("Два"), QStringLiteral("Друга"));
    // This answers the first play's request. The second play has no answer yet, so a cover shown
    // now could only be the wrong one, and a post could only come from this late arrival.
    covers->answer(0, filledImage(Qt::red));
    EXPECT_TRUE(model->trackFlow()->trackCover().isNull());
    EXPECT_TRUE(notifier->posts.isEmpty());
}

TEST_F(AppModelTracksTest, ATitleWithoutArtistAndNothingKnownIsDecidedAtOnce)
{
    startNotifying();
    // Without an artist no lookup is made, so there is nothing to wait for and the notification is
    // posted within the title change. Other tests use such titles to get a decision without
    // running events.
    titleWithoutArtist(QStringLiteral("Ранкове шоу"));
    EXPECT_TRUE(lookup->requests.isEmpty());
    ASSERT_EQ(notifier->posts.size(), 1);
    EXPECT_EQ(model->trackFlow()->notifiedPlayID(), model->listening()->currentPlayID());
}

TEST_F(AppModelTracksTest, AnEmptyLookupNotifiesWithTheStationPicture)
{
    startNotifying();
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    // An empty answer settles the play as well: no cover can follow, so the station's picture is
    // used at once instead of at the end of the wait.
    lookup->answer(0, std::nullopt);
    ASSERT_EQ(notifier->posts.size(), 1);
    EXPECT_EQ(notifier->posts.first().pictureImage.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(covers->requests.isEmpty());
}

TEST_F(AppModelTracksTest, AReopenedEntryKeepsItsDetailsWithoutAnOnlineLookup)
{
    makeModel();
    play();
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    const QUuid play = *model->listening()->currentPlayID();
    lookup->answer(0, detailsWithArtwork());
    covers->answer(0, filledImage(Qt::red));
    noTitle();
    // The title goes: its entry ends as finished and its notification is withdrawn.
    EXPECT_FALSE(model->listening()->currentPlayID());
    ASSERT_EQ(scrobbler->ended.size(), 1);
    EXPECT_TRUE(scrobbler->ended.first().second);
    EXPECT_EQ(notifier->removals, 1);
    EXPECT_TRUE(model->trackFlow()->trackCover().isNull());
    EXPECT_FALSE(model->trackFlow()->trackDetails());

    // The lookup is switched off before the title returns. The second cover request below can then
    // only take its address from the details kept in the history entry.
    model->trackFlow()->setLookUpCovers(false);
    advance(600s);
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    // The same entry, reopened: no end report now, reported as playing again.
    ASSERT_EQ(model->listening()->history().tracks.size(), 1);
    EXPECT_EQ(model->listening()->currentPlayID(), play);
    EXPECT_FALSE(model->listening()->history().tracks.first().ended);
    EXPECT_EQ(scrobbler->ended.size(), 1);
    EXPECT_EQ(scrobbler->playing.size(), 2);
    EXPECT_EQ(lookup->requests.size(), 1) << "no online lookup";
    EXPECT_EQ(model->trackFlow()->trackDetails(), detailsWithArtwork());
    ASSERT_EQ(covers->requests.size(), 2);
    covers->answer(1, filledImage(Qt::green));
    EXPECT_FALSE(model->trackFlow()->trackCover().isNull());
}

TEST_F(AppModelTracksTest, TheSameTitleAfterLongerThanTheReopeningTimeIsANewPlay)
{
    makeModel();
    play();
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    noTitle();
    // A gap of 600 seconds still reopens an entry in the test above, and 901 seconds no longer
    // does, so the limit has to stay between the two.
    advance(901s);
    title(QStringLiteral("Один"), QStringLiteral("Пісня"));
    EXPECT_EQ(model->listening()->history().tracks.size(), 2);
}

TEST_F(AppModelTracksTest, WhoIsNotified)
{
    struct Case {
        const char *name;
        bool notifyTracks;
        bool active;
        bool windowIsActive;
        bool posted;
    };
    // With notifications on, just one combination holds the post back: the program is active and
    // its main window is too. Either of them alone is not enough.
    const Case cases[] = {
        {"notifications off", false, false, false, false},
        {"in the background", true, false, false, true},
        {"active, another window is key", true, true, false, true},
        {"the key window of an inactive program", true, false, true, true},
        {"the user looks at the window", true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The notifier outlives the model of each round, so posts from the previous case would
        // otherwise be counted in this one.
        notifier->posts.clear();
        makeModel();
        model->systemActions()->setNotifyTracks(c.notifyTracks);
        applicationActive = c.active;
        model->setMainWindowIsActive(c.windowIsActive);
        play();
        titleWithoutArtist(QStringLiteral("Новини"));
        EXPECT_EQ(notifier->posts.size(), c.posted ? 1 : 0);
        // The decision is taken either way, and not taken again for this play.
        EXPECT_EQ(model->trackFlow()->notifiedPlayID(), model->listening()->currentPlayID());
        // Everything is now set so that a post would be allowed. If the decision were taken again,
        // the cases that expected no post would show one here.
        model->systemActions()->setNotifyTracks(true);
        model->setMainWindowIsActive(false);
        applicationActive = false;
        model->trackFlow()->notifyTrackIfNeeded(*model->listening()->currentPlayID(), QImage());
        EXPECT_EQ(notifier->posts.size(), c.posted ? 1 : 0);
    }
}

TEST_F(AppModelTracksTest, ANotificationOfAnotherPlayIsNotTaken)
{
    startNotifying();
    titleWithoutArtist(QStringLiteral("Перша"));
    // The id belongs to no play, so the call must be ignored. The one post counted below is that
    // of the title itself.
    model->trackFlow()->notifyTrackIfNeeded(QUuid::createUuid(), QImage());
    EXPECT_EQ(notifier->posts.size(), 1);
}

TEST_F(AppModelTracksTest, EachNotifiedPlayHasOnePictureFileAndTheLastOneGoesAtQuit)
{
    startNotifying();
    titleWithoutArtist(QStringLiteral("Перша"));
    ASSERT_EQ(notifier->posts.size(), 1);
    const QString firstPicture = *notifier->posts.at(0).picture;
    EXPECT_EQ(QFileInfo(firstPicture).absolutePath(), picturesFolder());
    struct stat status {};
    // lstat looks at the entry itself and does not follow a symbolic link, so the mode checked is
    // that of the folder. The mask drops the file type bits and leaves the permissions, which must
    // be the owner's alone.
    ASSERT_EQ(::lstat(QFile::encodeName(picturesFolder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    titleWithoutArtist(QStringLiteral("Друга"));
    ASSERT_EQ(notifier->posts.size(), 2);
    const QString secondPicture = *notifier->posts.at(1).picture;
    EXPECT_NE(secondPicture, firstPicture);
    EXPECT_FALSE(QFile::exists(firstPicture)) << "the previous play's file is deleted";
    EXPECT_EQ(pictureFiles(), QStringList{QFileInfo(secondPicture).fileName()});

    // Many plays leave one file, and the program's end leaves none.
    for (int i = 0; i < 20; ++i)
        titleWithoutArtist(QStringLiteral("Пісня %1").arg(i));
    EXPECT_EQ(pictureFiles().size(), 1);
    // The last picture has no later play to replace it, so flush() has to delete it.
    model->flush();
    EXPECT_TRUE(pictureFiles().isEmpty());
}

TEST_F(AppModelTracksTest, WithoutAnyPictureTheNotificationHasNone)
{
    startNotifying();
    // A null image stands for a station that has no picture. The notification is still posted,
    // only without a file.
    model->trackFlow()->setStationPicture([](const Station &, int) { return QImage(); });
    titleWithoutArtist(QStringLiteral("Перша"));
    ASSERT_EQ(notifier->posts.size(), 1);
    EXPECT_FALSE(notifier->posts.first().picture);
}

TEST_F(AppModelTracksTest, AModelWithoutAnEngineLooksNothingUpAndPostsNothing)
{
    makeModel(false);
    model->systemActions()->setNotifyTracks(true);
    play();
    model->player()->setTrack(TrackInfo{QStringLiteral("Один"), QStringLiteral("Пісня")});
    EXPECT_EQ(model->listening()->history().tracks.size(), 1) << "the history still follows the title";
    EXPECT_TRUE(lookup->requests.isEmpty());
    EXPECT_TRUE(notifier->posts.isEmpty());
    model->player()->setTrack(std::nullopt);
    // With an engine the end of a title withdraws its notification. Without one nothing was
    // posted, so nothing may be withdrawn either.
    EXPECT_EQ(notifier->removals, 0);
}

TEST_F(AppModelTracksTest, WithoutAStationATitleOnlyClearsDetailsAndCover)
{
    makeModel();
    // No station is played in this test. Details and cover are filled in by hand so that there is
    // something for the title to clear.
    model->trackFlow()->setTrackDetails(detailsWithArtwork());
    model->trackFlow()->setTrackCover(filledImage(Qt::red));
    model->player()->setTrack(TrackInfo{QStringLiteral("Один"), QStringLiteral("Пісня")});
    EXPECT_FALSE(model->trackFlow()->trackDetails());
    EXPECT_TRUE(model->trackFlow()->trackCover().isNull());
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
    EXPECT_TRUE(lookup->requests.isEmpty());
    EXPECT_TRUE(scrobbler->playing.isEmpty());
}

TEST_F(AppModelTracksTest, KnownDetailsFillWhatTheLookupLacks)
{
    makeModel();
    play();
    const QUuid play = QUuid::createUuid();
    // The play is made the current one by hand, because an answer for any other play would not
    // reach the details shown.
    model->listening()->setCurrentPlayID(play);
    const TrackDetails known{QUrl(QStringLiteral("https://covers.example/known.jpg")), std::nullopt, std::nullopt, std::nullopt};
    model->trackFlow()->lookUpDetails(TrackInfo{QStringLiteral("Один"), QStringLiteral("Пісня")}, play, known);
    ASSERT_EQ(lookup->requests.size(), 1);
    lookup->answer(0, detailsWithArtwork());
    // What was known before wins and the answer only fills the gaps: the artwork stays the known
    // one, while link, album and duration come from the lookup. The cover is therefore requested
    // from the known address.
    const TrackDetails expected{known.artwork, detailsWithArtwork().appleMusic, detailsWithArtwork().album, detailsWithArtwork().duration};
    EXPECT_EQ(model->trackFlow()->trackDetails(), expected);
    ASSERT_EQ(covers->requests.size(), 1);
    EXPECT_EQ(covers->requests.first().address, *known.artwork);
}

TEST_F(AppModelTracksTest, TitleChangesReachTheHistoryFileAfterTheQuietPeriod)
{
    makeModel(true, true);
    play();
    for (int i = 0; i < 5; ++i)
        titleWithoutArtist(QStringLiteral("Пісня %1").arg(i));
    // No events have run since the titles changed, so the quiet period cannot have ended and
    // nothing may be written yet.
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 0);
    ASSERT_TRUE(eventually([&] { return writesOf(QStringLiteral("History.json")) == 1; }));
    // The extra time would bring out further writes. The count stays at one because the five
    // changes are gathered into a single save.
    runEventsFor(100);
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
    // The file holds the history as it was after the last change.
    QFile file(QDir(m_data.path()).filePath(QStringLiteral("History.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = DataFile::decoded(file.readAll());
    ASSERT_TRUE(json);
    const auto stored = TrackHistory::fromJson(*json);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tracks.size(), 5);
    EXPECT_EQ(stored->tracks.first().title, QStringLiteral("Пісня 4"));
}

TEST_F(AppModelTracksTest, AQuitInsideTheQuietPeriodWritesTheHistory)
{
    makeModel(true, true);
    play();
    titleWithoutArtist(QStringLiteral("Пісня"));
    // The history must be on disk when flush() returns. No events run afterwards, so a save left
    // to its timer would not be counted.
    model->flush();
    EXPECT_EQ(writesOf(QStringLiteral("History.json")), 1);
}

TEST_F(AppModelTracksTest, LogoBoxes)
{
    makeModel(false);
    Station first = station(QStringLiteral("a"), QStringLiteral("А"));
    Station second = station(QStringLiteral("b"), QStringLiteral("Б"));
    // The stations differ in id and name and share only the logo address, so getting the same box
    // for both shows that the address alone selects it.
    first.logo = second.logo = QUrl(QStringLiteral("http://127.0.0.1:9/logo.png"));
    LogoBox *box = model->trackFlow()->logoBox(first);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(model->trackFlow()->logoBox(second), box) << "one box per logo address";
    EXPECT_FALSE(box->started()) << "a model without an engine loads nothing";
    EXPECT_EQ(model->trackFlow()->logoBox(station(QStringLiteral("c"), QStringLiteral("В"))), nullptr);
    model->trackFlow()->setShowLogos(false);
    // The box for this address exists already, yet with logos switched off it is no longer handed
    // out.
    EXPECT_EQ(model->trackFlow()->logoBox(first), nullptr);
}

TEST_F(AppModelTracksTest, ALoadedLogoIsTheStationPictureByDefault)
{
    makeModel();
    model->systemActions()->setNotifyTracks(true);
    // This removes the picture function set for the tests, so the model falls back to the
    // station's loaded logo.
    model->trackFlow()->setStationPicture(nullptr);
    Station withLogo = station(QStringLiteral("a"), QStringLiteral("А"));
    withLogo.logo = QUrl(QStringLiteral("http://127.0.0.1:9/logo.png"));
    LogoBox *box = model->trackFlow()->logoBox(withLogo);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->started());
    play(withLogo);
    titleWithoutArtist(QStringLiteral("Пісня"));
    ASSERT_EQ(notifier->posts.size(), 1);
    // Loading has started, but no events have run to finish it. The notification does not wait for
    // the logo and goes out without a picture.
    EXPECT_FALSE(notifier->posts.first().picture) << "the logo has not arrived";
}

} // namespace
