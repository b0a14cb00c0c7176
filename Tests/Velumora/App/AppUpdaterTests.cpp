/*
 * Checks what the updater decides and reports: whether a check may run, when a relaunch has to
 * wait for a recording, and which language the feed and the site get. The fixture hooks the
 * updater to two members, so a test steers it by flipping the busy flag and reads the outcome as
 * log lines. A postponed relaunch is noticed by polling, so the tests that wait for one must run
 * the event loop before the install callback can come. The default locale belongs to the whole
 * process, and the tests that change it put it back.
 */
#include "Support/QtPrinters.h"
#include "Velumora/App/Shell/AppUpdater.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

// An updater whose log lines and hook calls are recorded, with a short wait for a recording's end.
class UpdaterFixture : public testing::Test {
protected:
    // The wait between polls is 20 ms, so the pauses of 60 and 100 ms in the tests below leave
    // room for about three and five polls.
    UpdaterFixture() : updater(20ms)
    {
        updater.log = [this](const QString &line) { lines.append(line); };
        updater.isBusyRecording = [this] { return busy; };
    }

    // Runs the event loop until the condition holds or a generous limit passes.
    template <typename Condition>
    bool waitFor(Condition condition)
    {
        // Events are handled without blocking, so the condition is looked at again after each
        // pass. It is judged once more at the end: one that became true in the last pass still
        // counts, and false means that five seconds went by.
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    AppUpdater updater;
    QStringList lines;
    bool busy = false;
};

TEST_F(UpdaterFixture, IsNotSupportedAndStartDoesNothing)
{
    EXPECT_FALSE(AppUpdater::isSupported());
    // The same answer must be readable as a property, by name through the meta-object.
    EXPECT_FALSE(updater.property("isSupported").toBool());
    QSignalSpy canCheck(&updater, &AppUpdater::canCheckForUpdatesChanged);
    QSignalSpy automatic(&updater, &AppUpdater::automaticallyChecksChanged);
    // A second start must be as quiet as the first: no controller, no log line and neither signal.
    updater.start();
    updater.start();
    EXPECT_FALSE(updater.hasController());
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(canCheck.count(), 0);
    EXPECT_EQ(automatic.count(), 0);
}

TEST_F(UpdaterFixture, CheckingOnlyBringsTheProgramToTheFront)
{
    // With no controller there is no check to run, yet the request is still answered by one signal
    // asking for the program to be brought forward.
    QSignalSpy activation(&updater, &AppUpdater::activationRequested);
    updater.checkForUpdates();
    EXPECT_EQ(activation.count(), 1);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST_F(UpdaterFixture, AutomaticChecksChangeOnlyHereAndAnnounceRealChanges)
{
    QSignalSpy automatic(&updater, &AppUpdater::automaticallyChecksChanged);
    // The repeated true announces nothing. The change back to false goes through the property by
    // name, where setProperty is true only for a declared, writable property. Two real changes
    // therefore give a count of 2, not 3.
    updater.setAutomaticallyChecks(true);
    updater.setAutomaticallyChecks(true);
    EXPECT_TRUE(updater.automaticallyChecks());
    EXPECT_TRUE(updater.setProperty("automaticallyChecks", false));
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_EQ(automatic.count(), 2);
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST(AppUpdater, SharedIsOneInstance)
{
    // Comparing addresses shows that both calls return the same object and not two equal ones.
    EXPECT_EQ(&AppUpdater::shared(), &AppUpdater::shared());
    EXPECT_FALSE(AppUpdater::shared().hasController());
}

TEST(AppUpdater, PreferredLocalizationIsTheFirstOfUkrainianAndEnglish)
{
    // The list is in order of preference and its first usable entry wins: from de-DE, en-GB, uk
    // the answer is en, although uk also stands in the list. Region, separator and letter case do
    // not matter. With neither language present there is no answer, not a default.
    const struct {
        QStringList languages;
        std::optional<QString> expected;
    } cases[] = {
        {{"uk-UA", "uk"}, QStringLiteral("uk")},
        {{"uk_UA"}, QStringLiteral("uk")},
        {{"de-DE", "en-GB", "uk"}, QStringLiteral("en")},
        {{"pl", "uk-UA", "en"}, QStringLiteral("uk")},
        {{"UK"}, QStringLiteral("uk")},
        {{"de", "fr"}, std::nullopt},
        {{"C"}, std::nullopt},
        {{}, std::nullopt},
        // Only the language part counts: "ukr" is no match.
        {{"ukr", "en-US"}, QStringLiteral("en")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppUpdater::preferredLocalization(c.languages), c.expected) << c.languages.join(u',').toStdString();
}

TEST(AppUpdater, SiteLanguageFollowsTheDefaultLocale)
{
    // A default-constructed QLocale is a copy of the current default, so it keeps the value to
    // restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    EXPECT_EQ(AppUpdater::siteLanguage(), QStringLiteral("uk"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(AppUpdater::siteLanguage(), QStringLiteral("en"));
    // An unsupported language falls back to English here, whereas preferredLocalization answers
    // with nothing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(AppUpdater::siteLanguage(), QStringLiteral("en"));
    QLocale::setDefault(before);
}

TEST_F(UpdaterFixture, FeedAddressCarriesTheSiteLanguage)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    // The lang=en already in the address is replaced, not doubled: channel=beta stays and lang=uk
    // goes to the end. A missing or empty address gives none, so no query is built on nothing.
    EXPECT_EQ(updater.feedAddress(QStringLiteral("https://updates.example.org/feed.xml?lang=en&channel=beta")),
              std::optional<QString>(QStringLiteral("https://updates.example.org/feed.xml?channel=beta&lang=uk")));
    EXPECT_EQ(updater.feedAddress(std::nullopt), std::nullopt);
    EXPECT_EQ(updater.feedAddress(QString()), std::nullopt);
    QLocale::setDefault(before);
}

TEST_F(UpdaterFixture, OnlyABackgroundCheckDuringARecordingIsRefused)
{
    // While nothing records, each of the three kinds is allowed.
    for (const auto kind : {AppUpdater::CheckKind::userInitiated, AppUpdater::CheckKind::background, AppUpdater::CheckKind::information})
        EXPECT_TRUE(updater.mayCheck(kind).has_value());
    busy = true;
    EXPECT_TRUE(updater.mayCheck(AppUpdater::CheckKind::userInitiated).has_value());
    EXPECT_TRUE(updater.mayCheck(AppUpdater::CheckKind::information).has_value());
    EXPECT_TRUE(lines.isEmpty());

    // The refusal comes as an error value with a domain, the code 1 and a readable text. It also
    // leaves one log line; the permitted checks above left none.
    const auto refused = updater.mayCheck(AppUpdater::CheckKind::background);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (AppUpdater::CheckRefused{QStringLiteral("org.velumora.Velumora.update"), 1,
                                                         QStringLiteral("A recording is in progress.")}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("updates: background check skipped, a recording runs")});
    // The next background check is judged again.
    busy = false;
    EXPECT_TRUE(updater.mayCheck(AppUpdater::CheckKind::background).has_value());
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(UpdaterFixture, RelaunchGoesOnAtOnceWhenNothingIsRecorded)
{
    int installs = 0;
    // False tells the caller to go on with the relaunch itself, so the callback must not be run
    // here as well.
    EXPECT_FALSE(updater.shouldPostponeRelaunch(QStringLiteral("0.2.0"), [&] { ++installs; }));
    EXPECT_FALSE(updater.isPostponed());
    EXPECT_EQ(installs, 0);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(UpdaterFixture, RelaunchWaitsForTheRecordingToEnd)
{
    busy = true;
    int installs = 0;
    // True means that the updater has taken over the callback and will run it later, when the busy
    // hook turns false.
    ASSERT_TRUE(updater.shouldPostponeRelaunch(QStringLiteral("0.2.0"), [&] { ++installs; }));
    EXPECT_TRUE(updater.isPostponed());
    EXPECT_EQ(lines, QStringList{QStringLiteral("updates: 0.2.0 waits for the recording to end")});

    // Several polls pass while the recording runs: nothing is installed.
    QElapsedTimer polls;
    polls.start();
    while (polls.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(installs, 0);
    EXPECT_TRUE(updater.isPostponed());

    busy = false;
    // The busy flag sends no signal; the change is seen at the next poll, hence the wait. The
    // postponement must be over once the callback has run.
    ASSERT_TRUE(waitFor([&] { return installs > 0; }));
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(updater.isPostponed());
    EXPECT_EQ(lines.last(), QStringLiteral("updates: the recording ended, installing"));
    // The wait is over: no second installation.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(lines.size(), 2);
}

// A scheduled recording counts as much as one the user started: the owner's hook answers with
// everything that records, and the relaunch waits for it too.
TEST_F(UpdaterFixture, AScheduledRecordingAloneHoldsBackTheRelaunch)
{
    bool recorderRecording = false;
    bool savingSong = false;
    int scheduledRuns = 1;
    // The replaced hook joins three sources, of which only the scheduled run is set. Dropping that
    // count to 0 is therefore enough to release the relaunch.
    updater.isBusyRecording = [&] { return recorderRecording || savingSong || scheduledRuns > 0; };
    int installs = 0;
    ASSERT_TRUE(updater.shouldPostponeRelaunch(QStringLiteral("0.2.0"), [&] { ++installs; }));
    EXPECT_FALSE(updater.mayCheck(AppUpdater::CheckKind::background).has_value());
    scheduledRuns = 0;
    ASSERT_TRUE(waitFor([&] { return installs > 0; }));
    EXPECT_EQ(installs, 1);
}

TEST_F(UpdaterFixture, ANewPostponementReplacesTheWaitingOne)
{
    busy = true;
    int first = 0;
    int second = 0;
    ASSERT_TRUE(updater.shouldPostponeRelaunch(QStringLiteral("0.2.0"), [&] { ++first; }));
    // There is room for one waiting relaunch: the second call drops the first callback, so 0.2.0
    // is never installed after 0.3.0 has taken its place.
    ASSERT_TRUE(updater.shouldPostponeRelaunch(QStringLiteral("0.3.0"), [&] { ++second; }));
    busy = false;
    ASSERT_TRUE(waitFor([&] { return second > 0; }));
    // The extra 60 ms give a leftover first callback time to show itself. Both waits are logged,
    // but the end of the recording just once.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("updates: 0.2.0 waits for the recording to end"),
                                  QStringLiteral("updates: 0.3.0 waits for the recording to end"),
                                  QStringLiteral("updates: the recording ended, installing")}));
}

TEST_F(UpdaterFixture, OutcomesAndTheRelaunchAreReported)
{
    int relaunches = 0;
    updater.willRelaunch = [&] { ++relaunches; };
    updater.foundUpdate(QStringLiteral("0.2.0"), QStringLiteral("212"));
    updater.foundNoUpdate();
    updater.checkEnded(QStringLiteral("The feed could not be read."));
    // The relaunch is passed on through its hook and adds no log line, which is why three lines
    // are expected after four calls.
    updater.updaterWillRelaunch();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("updates: found 0.2.0 (212)"), QStringLiteral("updates: this is the newest version"),
                                  QStringLiteral("updates: check ended: The feed could not be read.")}));
}

TEST(AppUpdater, EmptyHooksAreHarmless)
{
    AppUpdater updater(1ms);
    // Calling an empty std::function throws, so the updater has to test each hook before use.
    // Without a busy hook it takes it that nothing records: the check is allowed and the relaunch
    // is not put off.
    updater.isBusyRecording = nullptr;
    updater.willRelaunch = nullptr;
    updater.log = nullptr;
    EXPECT_TRUE(updater.mayCheck(AppUpdater::CheckKind::background).has_value());
    EXPECT_FALSE(updater.shouldPostponeRelaunch(QStringLiteral("1"), [] {}));
    updater.updaterWillRelaunch();
    updater.foundNoUpdate();
}

} // namespace
