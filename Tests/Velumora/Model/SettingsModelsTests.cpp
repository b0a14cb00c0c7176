// What the General, Tracks and Permissions settings show and do, through their view models over
// the real model: the permission row by the desktop's answer, the notification switches and when
// they ask for the permission, the poll while a tab shows, the Tracks switches and the recognition
// warning, and the Last.fm row's faces over an account the test drives.
#include "ModelFakes.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Ports/LastFMAccount.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/Scrobbler.h"
#include "Velumora/Model/ViewModels/LastFMRowModel.h"
#include "Velumora/Model/ViewModels/NotificationSettingsModel.h"
#include "Velumora/Model/ViewModels/TracksSettingsModel.h"
#include "VelumoraCore/Localization.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Permission = Notifier::Permission;

// Stands for the desktop's notification service: calls made on it are counted and do nothing else.
// In particular request() leaves the answer as it was, so the permission moves by answerWith()
// alone and a test decides when the desktop replies.
class AnsweringNotifier final : public Notifier {
public:
    Permission permission() const override { return answer; }
    void refresh() override { ++refreshes; }
    void request() override { ++requests; }
    bool canOpenSystemSettings() const override { return hasSettings; }
    void openSystemSettings() override { ++settingsOpened; }
    // The answer is stored before the signal goes out, because a listener reads permission() back
    // from inside its slot and would otherwise show the former answer.
    void answerWith(Permission permission)
    {
        answer = permission;
        Q_EMIT permissionChanged();
    }

    // Unavailable until a test says otherwise; the row test relies on this for what it sees before
    // the first answer.
    Permission answer = Permission::unavailable;
    bool hasSettings = true;
    int refreshes = 0;
    int requests = 0;
    int settingsOpened = 0;
};

// An account that never moves by itself. connect(), cancelConnect() and disconnect() only add a
// word to steps, and the state changes when the test calls become(), so a button press and its
// result can be checked apart from each other.
class DrivenAccount final : public LastFMAccount {
public:
    StateCase stateCase() const override { return state; }
    QString stateText() const override { return text; }
    bool isScrobbling() const override { return scrobbling; }
    void setIsScrobbling(bool on) override
    {
        // Stored and announced with no comparison, so setting the same value again is announced
        // too.
        scrobbling = on;
        Q_EMIT isScrobblingChanged();
    }
    int waitingCount() const override { return waiting; }
    void connect() override { steps << QStringLiteral("connect"); }
    void cancelConnect() override { steps << QStringLiteral("cancel"); }
    void disconnect() override { steps << QStringLiteral("disconnect"); }
    // Both fields are set before the one signal, so a listener never sees the new state with the
    // old text. Left out, the text becomes empty: a state reached without one does not keep the
    // text of the state before.
    void become(StateCase next, QString nextText = {})
    {
        state = next;
        text = std::move(nextText);
        Q_EMIT stateChanged();
    }

    StateCase state = StateCase::disconnected;
    QString text;
    bool scrobbling = true;
    int waiting = 0;
    QStringList steps;
};

// Hands out an account it does not own, through a plain pointer, so the account has to outlive
// every scrobbler made over it.
class AccountScrobbler final : public Scrobbler {
public:
    explicit AccountScrobbler(LastFMAccount *account) : m_account(account) {}
    LastFMAccount *account() const override { return m_account; }

private:
    LastFMAccount *m_account;
};

// Builds a real AppModel over a settings file, with the notifier and the account replaced by the
// two driven ones above. Tests act on a view model or on a fake and then look at the other side.
class SettingsModels : public testing::Test {
protected:
    void SetUp() override
    {
        AppModel::Services services;
        services.notifier = notifier;
        // The argument is ignored: whatever it holds, the scrobbler is made over the fixture's
        // single account, so a test that drives this account drives what the model shows.
        services.makeScrobbler = [this](const std::optional<QString> &) { return std::make_shared<AccountScrobbler>(&account); };
        model = std::make_unique<AppModel>(StationCatalog(), settings.suite(), nullptr, nullptr, std::move(services));
    }
    // The installed language is shared by the whole process, and some tests switch to English.
    // Putting Ukrainian back here, and not at the end of those tests, also covers one that stops
    // early at a failed ASSERT.
    void TearDown() override { Localization::install(QStringLiteral("uk")); }

    QJsonObject written()
    {
        // Flushed first, so that a setting changed a moment ago is already in the file when it is
        // read.
        model->defaults().flush();
        return settings.read();
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // model goes while the settings, the notifier and the account it uses still exist.
    SettingsFile settings;
    std::shared_ptr<AnsweringNotifier> notifier = std::make_shared<AnsweringNotifier>();
    DrivenAccount account;
    std::unique_ptr<AppModel> model;
};

TEST(NotificationPermissionRow, EachAnswerHasItsStateToneAndButton)
{
    using M = NotificationSettingsModel;
    // Each permission comes with and without system settings to open. That changes the button for
    // allowed and denied, where OpenSettings becomes NoAction; notAsked keeps Ask and unavailable
    // keeps NoAction either way.
    const struct {
        Permission permission;
        bool hasSettings;
        M::Face face;
    } cases[] = {
        {Permission::allowed, true, {true, "Дозволено", M::Good, M::OpenSettings}},
        {Permission::allowed, false, {true, "Дозволено", M::Good, M::NoAction}},
        {Permission::notAsked, true, {false, "Ще не запитано", M::Neutral, M::Ask}},
        {Permission::notAsked, false, {false, "Ще не запитано", M::Neutral, M::Ask}},
        {Permission::denied, true, {false, "Заборонено", M::Attention, M::OpenSettings}},
        {Permission::denied, false, {false, "Заборонено", M::Attention, M::NoAction}},
        {Permission::unavailable, true, {false, "Недоступно", M::Neutral, M::NoAction}},
        {Permission::unavailable, false, {false, "Недоступно", M::Neutral, M::NoAction}},
    };
    for (const auto &c : cases) {
        const M::Face face = M::faceOf(c.permission, c.hasSettings);
        EXPECT_TRUE(face == c.face) << int(c.permission) << " " << c.hasSettings << ": " << face.state << " " << face.tone << " "
                                    << face.action;
    }
}

TEST(NotificationPermissionRow, TheWarningShowsOnlyWhileBlockedNotificationsAreSwitchedOn)
{
    // A warning takes two things at once: the permission is denied and at least one switch is on.
    // Denied with both switches off gives none, and neither does any other permission with both
    // on.
    const struct {
        Permission permission;
        bool tracks;
        bool schedule;
        bool warns;
    } cases[] = {
        {Permission::denied, true, false, true},   {Permission::denied, false, true, true},
        {Permission::denied, true, true, true},    {Permission::denied, false, false, false},
        {Permission::allowed, true, true, false},  {Permission::notAsked, true, true, false},
        {Permission::unavailable, true, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotificationSettingsModel::warns(c.permission, c.tracks, c.schedule), c.warns)
            << int(c.permission) << c.tracks << c.schedule;
}

TEST_F(SettingsModels, TheRowFollowsTheNotifiersAnswerAndItsButtonsReachTheNotifier)
{
    NotificationSettingsModel row;
    row.setModel(model.get());
    // Made after setModel(), so whatever attaching the model announces is not in the count and the
    // first answer must bring it to exactly 1.
    QSignalSpy changed(&row, &NotificationSettingsModel::changed);
    EXPECT_EQ(row.permission(), NotificationSettingsModel::Unavailable);
    EXPECT_EQ(row.stateText(), QStringLiteral("Недоступно"));
    EXPECT_EQ(row.action(), NotificationSettingsModel::NoAction);

    notifier->answerWith(Permission::allowed);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(row.granted());
    EXPECT_EQ(row.tone(), NotificationSettingsModel::Good);
    EXPECT_EQ(row.action(), NotificationSettingsModel::OpenSettings);
    row.openSystemSettings();
    EXPECT_EQ(notifier->settingsOpened, 1);
    // The call goes through to the notifier although the permission is already allowed; the row
    // does not filter it, and which button to show is left to action().
    row.request();
    EXPECT_EQ(notifier->requests, 1);

    // The state text follows the interface language.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    // The event is delivered by hand and at once, so the row has handled it by the time its text
    // is read on the next lines.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &languageChange);
    EXPECT_EQ(row.stateText(), QStringLiteral("Allowed"));
    // One change came from the answer and at least one more from the language. The bound is open
    // upwards because a language switch may be announced more than once.
    EXPECT_GE(changed.count(), 2);
}

TEST_F(SettingsModels, SwitchingNotificationsOnAsksOnlyWhileThePermissionWasNeverAsked)
{
    NotificationSettingsModel switches;
    switches.setModel(model.get());
    const struct {
        Permission permission;
        bool on;
        int asks;
    } cases[] = {
        {Permission::notAsked, true, 1}, {Permission::notAsked, false, 0}, {Permission::allowed, true, 0},
        {Permission::denied, true, 0},   {Permission::unavailable, true, 0},
    };
    // Every case runs twice, once through each switch, so both have to follow the same rule.
    for (const auto &c : cases) {
        for (const bool tracks : {true, false}) {
            notifier->answerWith(c.permission);
            notifier->requests = 0;
            // Both settings start opposite to the wanted value, so the switch under test makes a
            // real change. They are set on the model directly and after the counter's reset: in
            // the case notAsked with on = false the model is turned on here, and the expected 0
            // requests show that asking belongs to the view model's switches.
            model->systemActions()->setNotifyTracks(!c.on);
            model->systemActions()->setNotifySchedule(!c.on);
            if (tracks)
                switches.setNotifyTracks(c.on);
            else
                switches.setNotifySchedule(c.on);
            EXPECT_EQ(notifier->requests, c.asks) << int(c.permission) << c.on << tracks;
            EXPECT_EQ(tracks ? model->systemActions()->notifyTracks() : model->systemActions()->notifySchedule(), c.on);
            EXPECT_EQ(tracks ? switches.notifyTracks() : switches.notifySchedule(), c.on);
        }
    }
    // The two settings are left different, schedule on and tracks off, so a mix-up of their keys
    // in the file would show.
    model->systemActions()->setNotifyTracks(false);
    switches.setNotifySchedule(true);
    EXPECT_EQ(written().value(QStringLiteral("notifySchedule")), QJsonValue(true));
    EXPECT_EQ(written().value(QStringLiteral("notifyTracks")), QJsonValue(false));

    // Tracks is off by now, so the schedule switch alone holds the warning up, and turning it off
    // is enough to take the warning away.
    notifier->answerWith(Permission::denied);
    EXPECT_TRUE(switches.showsWarning());
    switches.setNotifySchedule(false);
    EXPECT_FALSE(switches.showsWarning());
}

TEST_F(SettingsModels, WhilePollingThePermissionIsReadAtOnceAndOnEveryTick)
{
    NotificationSettingsModel poll;
    poll.setModel(model.get());
    EXPECT_EQ(notifier->refreshes, 0) << "nothing is read while no tab shows it";
    poll.setPolling(true);
    EXPECT_EQ(notifier->refreshes, 1);
    // The next read comes with the tick, 2 seconds on.
    QTest::qWait(1500);
    EXPECT_EQ(notifier->refreshes, 1);
    // The wait goes on from 1.5 to at most 3 seconds after polling began. The tick at 2 seconds
    // falls inside with a second to spare, while the one at 4 seconds stays out of reach, so the
    // count cannot run past 2.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifier->refreshes == 2; }, 1500));
    poll.setPolling(false);
    EXPECT_FALSE(poll.polling());
    // Longer than one 2-second period, so a timer left running would have ticked by now and raised
    // the count.
    QTest::qWait(2200);
    EXPECT_EQ(notifier->refreshes, 2) << "no tab shows it: no more reads";
    poll.setPolling(true);
    EXPECT_EQ(notifier->refreshes, 3) << "shown again: read at once";
}

TEST(TracksSettingsWarning, EachTroubleHasItsText)
{
    EXPECT_EQ(TracksSettingsModel::troubleTextFor(std::nullopt), QString());
    EXPECT_EQ(TracksSettingsModel::troubleTextFor(RecognitionTrouble::failing),
              QStringLiteral("Останнє розпізнавання не вдалося. Наступна спроба — за 10 хвилин."));
    EXPECT_EQ(TracksSettingsModel::troubleTextFor(RecognitionTrouble::notAllowed),
              QStringLiteral("Служба розпізнавання не приймає ключ, тому автоматичне розпізнавання вимкнено до наступного запуску."));
}

TEST_F(SettingsModels, TheTracksSwitchesWriteTheModelsSettings)
{
    TracksSettingsModel tracks;
    tracks.setModel(model.get());
    // Each row sets through the view model and reads from the part of the model that owns the
    // setting, so a setter wired to the wrong one fails. The key is the name the value has in the
    // settings file.
    const struct {
        const char *key;
        std::function<void(bool)> set;
        std::function<bool()> inModel;
    } switches[] = {
        {"lookUpCovers", [&](bool on) { tracks.setLookUpCovers(on); }, [&] { return model->trackFlow()->lookUpCovers(); }},
        {"showLogos", [&](bool on) { tracks.setShowLogos(on); }, [&] { return model->trackFlow()->showLogos(); }},
        {"recognizeAutomatically", [&](bool on) { tracks.setRecognizeAutomatically(on); }, [&] { return model->recognition()->recognizeAutomatically(); }},
    };
    for (const auto &s : switches) {
        EXPECT_TRUE(s.inModel()) << s.key << " is on at first";
        s.set(false);
        EXPECT_FALSE(s.inModel()) << s.key;
        EXPECT_EQ(written().value(QLatin1String(s.key)), QJsonValue(false)) << s.key;
        s.set(true);
        // Back at its first value the setting is still written out as true; a key missing from the
        // file would read as undefined and fail here.
        EXPECT_EQ(written().value(QLatin1String(s.key)), QJsonValue(true)) << s.key;
    }
    QSignalSpy changed(&tracks, &TracksSettingsModel::changed);
    // Set on the model and not through the view model, to show that the view model listens and
    // passes it on as a single change.
    model->recognition()->setRecognitionTrouble(RecognitionTrouble::failing);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tracks.troubleText(), TracksSettingsModel::troubleTextFor(RecognitionTrouble::failing));
    // The switch leaves the warning as it is.
    tracks.setRecognizeAutomatically(false);
    EXPECT_EQ(tracks.troubleText(), TracksSettingsModel::troubleTextFor(RecognitionTrouble::failing));
}

TEST(LastFMRowFaces, EachStateHasItsFace)
{
    using S = LastFMAccount::StateCase;
    EXPECT_EQ(LastFMRowModel::faceOf(S::unavailable), LastFMRowModel::Unavailable);
    EXPECT_EQ(LastFMRowModel::faceOf(S::disconnected), LastFMRowModel::Disconnected);
    EXPECT_EQ(LastFMRowModel::faceOf(S::failed), LastFMRowModel::Failed);
    EXPECT_EQ(LastFMRowModel::faceOf(S::connecting), LastFMRowModel::Connecting);
    EXPECT_EQ(LastFMRowModel::faceOf(S::connected), LastFMRowModel::Connected);
}

TEST_F(SettingsModels, TheLastFMRowShowsTheAccountAndItsButtonsAreTheAccountsSteps)
{
    LastFMRowModel row;
    row.setModel(model.get());
    QSignalSpy changed(&row, &LastFMRowModel::changed);
    EXPECT_EQ(row.face(), LastFMRowModel::Disconnected);
    row.connect();
    account.become(LastFMAccount::StateCase::connecting);
    EXPECT_EQ(row.face(), LastFMRowModel::Connecting);
    row.cancelConnect();
    account.become(LastFMAccount::StateCase::failed, QStringLiteral("Last.fm зараз не працює. Спробуйте пізніше."));
    EXPECT_EQ(row.face(), LastFMRowModel::Failed);
    EXPECT_EQ(row.failure(), QStringLiteral("Last.fm зараз не працює. Спробуйте пізніше."));
    // The account has one text for all its states. While it has failed the row gives that text as
    // the failure and leaves the name empty; once connected, below, it is the other way round.
    EXPECT_EQ(row.userName(), QString());
    // The fixed text in the language of the moment.
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    // The account still holds the Ukrainian sentence, so the row has to translate it when it is
    // read and not when it arrives.
    EXPECT_EQ(row.failure(), QStringLiteral("Last.fm is not working right now. Try again later."));
    // Each change of the account is announced once.
    changed.clear();
    account.become(LastFMAccount::StateCase::connected, QStringLiteral("listener"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(row.face(), LastFMRowModel::Connected);
    EXPECT_EQ(row.userName(), QStringLiteral("listener"));
    EXPECT_EQ(row.failure(), QString());
    row.setIsScrobbling(false);
    EXPECT_FALSE(account.scrobbling);
    EXPECT_FALSE(row.isScrobbling());
    row.disconnect();
    EXPECT_EQ(account.steps, (QStringList{QStringLiteral("connect"), QStringLiteral("cancel"), QStringLiteral("disconnect")}));
    // One change for become() and one for the scrobbling switch. disconnect() adds none, since
    // this account only notes the step and its state stays connected.
    EXPECT_EQ(changed.count(), 2);
}

TEST(LastFMRowFaces, WithoutAnAccountTheRowIsUnavailableAndDoesNothing)
{
    SettingsFile settings;
    // No services are passed, so nothing makes a scrobbler and there is no account behind the
    // model. The button and the switch below must then be harmless and leave the row's face as it
    // is.
    AppModel model(StationCatalog(), settings.suite(), nullptr, nullptr);
    LastFMRowModel row;
    EXPECT_EQ(row.face(), LastFMRowModel::Unavailable) << "no model";
    row.setModel(&model);
    EXPECT_EQ(row.face(), LastFMRowModel::Unavailable);
    row.connect();
    row.setIsScrobbling(true);
    EXPECT_EQ(row.face(), LastFMRowModel::Unavailable);
    EXPECT_EQ(row.waitingCount(), 0);
}

} // namespace
