// The General, Tracks and Permissions tabs of the Settings window over the real model, on a real X
// server and a private session bus: every control clicked as a listener would, with what it did to
// the model and the settings file; the Last.fm row in each of its states against the scripted
// Last.fm service, with a real keyring; the Permissions tab following a stand-in notification
// server as it comes and goes; and a screenshot of each tab in each language.
#include "Support/DBusSession.h"
#include "Support/FakeNotificationServer.h"
#include "Support/LastFMService.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/Screenshot.h"
#include "Support/SecretServicePeer.h"
#include "Support/TrayWatcher.h"
#include "Velumora/App/Shell/ShellSettings.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ModelFakes.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/System/DesktopNotifier.h"
#include "Velumora/System/LastFMScrobbler.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ViewSetup.h"
#include "Velumora/Views/WindowRequests.h"
#include "VelumoraCore/Localization.h"

#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

// Drives the real Settings window by mouse and keyboard, then compares up to three places: what
// the items show, what the model holds and what the settings file contains. A test calls
// makeModel() first and open() second, because the window is loaded with a plain pointer to the
// model. Items are found by object name through item(), which click(), shows(), textOf() and
// isOn() build on. The bus, keyring, scripted service and settings file belong to the fixture, so
// a second makeModel() in the same test behaves like the program started again over what the first
// one stored.
VELUMORA_USES_X_DISPLAY();

namespace {

// A limit in milliseconds, not a pause: waits given it end as soon as their condition holds, which
// is why the permissions test can still measure times under 2500 after them.
constexpr int patience = 10000;

// Addresses the desktop would have opened.
class OpenedAddresses : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // Has to stay a slot with this name: QDesktopServices finds it through the string "open", so a
    // rename would compile and then receive nothing.
    void open(const QUrl &url) { opened << url; }

public:
    // In order of arrival, so the test can match index 0 to its first click and index 1 to its
    // second.
    QList<QUrl> opened;
};

// GoogleTest builds a new fixture for each test, so nothing stored by one test reaches the next,
// except process-wide state, which TearDown() puts back.
class SettingsTabs : public testing::Test {
protected:
    void SetUp() override
    {
        // The skips come before anything is started. TearDown() still runs after a skip or a
        // failed assertion here, so it has to cope with a view and a model that were never made.
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(SecretServicePeer::programs());
        ASSERT_TRUE(service.isListening());
        ASSERT_TRUE(folder.isValid());
        const auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        // The keyring is an optional because it is built on the bus, which first has to be
        // running.
        keyring.emplace(bus);
        const auto keyringStarted = keyring->start();
        ASSERT_TRUE(keyringStarted) << keyringStarted.error();
        appearance.setOwnReduceMotion(true);
        // The instance points at a member of this fixture, so TearDown() has to clear it before
        // the member is destroyed.
        Appearance::setInstance(&appearance);
        writeSettingsProgram();
    }
    void TearDown() override
    {
        // The view goes before the model: its QML holds the model by pointer and its hooks read
        // the settings through it.
        view.reset();
        model.reset();
        Appearance::setInstance(nullptr);
        // The language is process-wide and the screenshot test leaves it at English, while other
        // tests compare Ukrainian texts. Without this line their result would depend on the order
        // of the run.
        Localization::install(QStringLiteral("uk"));
    }

    // A settings program that notes the arguments it was started with.
    void writeSettingsProgram()
    {
        settingsProgram = folder.filePath(QStringLiteral("notification-settings"));
        QFile script(settingsProgram);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes one argument per line to a file beside the script, named after it with ".started"
        // added. It appends, so two starts with the argument "notifications" leave two lines and
        // no longer equal the single line the permissions test expects.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.started\"\n");
        script.close();
        // A file made by QFile is not executable by itself. The script is closed beforehand
        // because Linux refuses to run a file that is still open for writing.
        QFile::setPermissions(settingsProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString settingsProgramRuns()
    {
        // No file yet means the program has not been started. That reads as an empty string, so a
        // test can poll this from the moment it clicks.
        QFile file(settingsProgram + QStringLiteral(".started"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The model with the desktop's notifier on the private bus and the Last.fm client on the
    // scripted service (none: a build without Last.fm's key).
    void makeModel(bool withLastFM = true)
    {
        // Same order as in TearDown(). Dropping the view also makes the next open() load a new
        // window, bound to the new model rather than the old one.
        view.reset();
        model.reset();
        AppModel::Services services;
        services.notifier = std::make_shared<DesktopNotifier>(bus.connect(QStringLiteral("program")),
                                                              SettingsProgram::Command{settingsProgram, {QStringLiteral("notifications")}});
        // The same settings file for each model of a test, so a later model reads what an earlier
        // one wrote.
        auto defaults = settings.suite();
        // The model calls this factory itself, so the lambda keeps its own copies of defaults and
        // withLastFM instead of referring to locals of makeModel().
        services.makeScrobbler = [this, defaults, withLastFM](const std::optional<QString> &queue) {
            LastFMClient::Options options = LastFMClient::withSettings(defaults, {});
            // Without credentials the Last.fm row is reduced to its "lastfmUnavailable" note, as
            // the first part of the row's test checks.
            options.credentials = withLastFM ? std::optional<LastFMCredentials>(LastFMCredentials{"api-key-1", "shh"}) : std::nullopt;
            options.endpoint = service.endpoint();
            // Addresses are collected instead of opened, so no real browser starts and the test
            // can look for the token in them.
            options.openURL = [this](const QUrl &url) { browser << url; };
            // Short, so that a connection needing a second session request still finishes quickly.
            // The cancel check waits for this same 150 ms, so change the two together.
            options.pollInterval = std::chrono::milliseconds(150);
            options.onLog = [](const QString &) {};
            auto scrobbler = LastFMScrobbler::make(queue, std::move(options));
            // Kept so that tests can report tracks and read the state directly. Each new model's
            // factory call replaces it, so after a second makeModel() the tests talk to the new
            // client.
            client = scrobbler->client();
            return scrobbler;
        };
        model = std::make_unique<AppModel>(StationCatalog(), defaults, nullptr, nullptr, std::move(services));
        model->notifier().setUp();
    }

    // The Settings window on a tab, shown. The shell's settings keep the choice of language in a
    // variable and the tray setting in the model's settings, as the program does.
    void open(const QString &tab)
    {
        // The window is loaded once per model. Later calls only ask the same window for another
        // tab, which keeps item pointers and settings changes from the earlier tab in play.
        if (!view) {
            view = std::make_unique<ScreenshotView>(QSize(620, 600));
            ViewSetup::prepare(view->engine());
            ShellSettings::Hooks hooks;
            hooks.language = [this] { return chosenLanguage; };
            // The choice is recorded and counted but no translation is installed, so the rest of
            // the window keeps its language after English is picked.
            hooks.switchLanguage = [this](const std::optional<QString> &code) {
                chosenLanguage = code;
                ++languageSwitches;
            };
            // A key that is not in the settings counts as on. That is how the tray switch starts
            // on in a fresh file.
            hooks.keepRunningInTray = [this] { return model->defaults().boolean(QStringLiteral("hidesDockIconWhenClosed")).value_or(true); };
            hooks.setKeepRunningInTray = [this](bool on) { model->defaults().set(QStringLiteral("hidesDockIconWhenClosed"), on); };
            hooks.trayAvailable = [this] { return !trayAvailable || trayAvailable(); };
            // The hooks are in place before the QML loads, so that bindings evaluated during
            // loading already get these answers.
            ShellSettings::forEngine(view->engine())->setHooks(std::move(hooks));
            const auto loaded = view->load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/SettingsWindow.qml")),
                                           {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
            // An assertion in a helper returns from the helper alone; the test body carries on
            // with its next line. The same holds for the assertions in click() and connectAs().
            ASSERT_TRUE(loaded) << loaded.error();
        }
        Q_EMIT WindowRequests::forEngine(view->engine())->settingsRequested(tab);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view->window()));
        QCoreApplication::processEvents();
    }

    QQuickItem *item(const QString &name) { return Screenshot::findItem(&view->window(), name); }
    // A missing item and a hidden one give the same answer, so tests do not depend on whether the
    // QML hides a part or does not create it.
    bool shows(const QString &name)
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A missing item reads as an empty text, so a wrong name shows up as a failed comparison
    // rather than a crash.
    QString textOf(const QString &name)
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Insists that the control is visible and enabled, so a click that could do nothing fails here
    // with the item's name. The point is the item's middle in window coordinates: an item 40 wide
    // and 20 high is hit at its own (20, 10). Events are then processed so that callers can check
    // the outcome on the next line.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        ASSERT_TRUE(target->isVisible()) << name.toStdString();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString();
        QTest::mouseClick(&view->window(), Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    }
    // Takes the name of the switch's row and reads the control inside it, named with "Control"
    // added: "showLogos" leads to "showLogosControl". The control has to exist, as there is no
    // null check here.
    bool isOn(const QString &switchName) { return item(switchName + QStringLiteral("Control"))->property("checked").toBool(); }
    QJsonObject written()
    {
        // Flushed first, because the answer comes from the file on disk and not from the values
        // held in memory.
        model->defaults().flush();
        return settings.read();
    }
    bool waitForFace(const char *row) { return PeerTools::waitFor([&] { return shows(QLatin1String(row)); }, patience); }
    // Which of the Last.fm row's parts show.
    QStringList lastFMShown()
    {
        QStringList shown;
        // The result follows the order of this list, not the layout on screen, so expected lists
        // have to name the parts in the same order: "lastfmConnectRow" before "lastfmFailure".
        for (const char *part : {"lastfmUnavailable", "lastfmConnectRow", "lastfmFailure", "lastfmWaitingRow", "lastfmAccountRow",
                                 "lastfmScrobbling", "lastfmWaiting"})
            if (shows(QLatin1String(part)))
                shown << QLatin1String(part);
        return shown;
    }
    void connectAs(const QString &name)
    {
        service.script(QStringLiteral("auth.getToken"), {LastFMService::token(QStringLiteral("tok-1"))});
        // The first session request is answered with error 14, on which the client keeps asking,
        // and the second with the session. Each connection made here therefore goes through at
        // least one repeated request.
        service.script(QStringLiteral("auth.getSession"), {LastFMService::error(14, nullptr), LastFMService::session(name, QStringLiteral("sk-1"))});
        click(QStringLiteral("lastfmConnect"));
        ASSERT_TRUE(waitForFace("lastfmAccountRow")) << lastFMShown().join(u' ').toStdString();
    }

    // Members are destroyed in reverse order of declaration, so the keyring goes before the bus it
    // was built on. Keep that order when adding members.
    Appearance appearance{nullptr};
    DBusSession bus;
    std::optional<SecretServicePeer> keyring;
    LastFMService service;
    QTemporaryDir folder;
    QString settingsProgram;
    SettingsFile settings;
    std::shared_ptr<LastFMClient> client;
    QList<QUrl> browser;
    std::optional<QString> chosenLanguage;
    // Tells a choice of the system's language from no choice at all, since chosenLanguage is empty
    // in both cases.
    int languageSwitches = 0;
    // Whether the desktop has a tray; always, unless a test says how to tell.
    std::function<bool()> trayAvailable;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ScreenshotView> view;
};

TEST_F(SettingsTabs, TheGeneralTabsControlsChangeTheSettings)
{
    makeModel();
    open(QStringLiteral("general"));
    EXPECT_EQ(view->window().title(), QStringLiteral("Загальні"));
    QQuickItem *picker = item(QStringLiteral("languagePicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("Як у системі"));

    // The picker: English, then back to the system's language.
    const auto choose = [&](int steps) {
        // The click opens the list, the arrow keys move from the current entry and Return accepts.
        // A step of 1 is one press of Down, from the system's entry to English; -1 is one press of
        // Up, back again.
        click(QStringLiteral("languagePicker"));
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(&view->window(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(&view->window(), Qt::Key_Return);
    };
    choose(1);
    ASSERT_TRUE(PeerTools::waitFor([&] { return languageSwitches == 1; }, patience));
    EXPECT_EQ(chosenLanguage, QStringLiteral("en"));
    EXPECT_EQ(picker->property("displayText").toString(), QStringLiteral("English"));
    choose(-1);
    ASSERT_TRUE(PeerTools::waitFor([&] { return languageSwitches == 2; }, patience));
    EXPECT_EQ(chosenLanguage, std::nullopt);

    // Closing the window: the tray by default, quitting once switched off.
    EXPECT_TRUE(isOn(QStringLiteral("keepRunningInTray")));
    // The first argument is the stored choice and the second whether there is a tray. Comparing
    // with the function keeps the note's wording out of this test.
    EXPECT_EQ(textOf(QStringLiteral("closeNote")), ShellSettings::closeNoteFor(true, true));
    click(QStringLiteral("keepRunningInTrayControl"));
    EXPECT_FALSE(isOn(QStringLiteral("keepRunningInTray")));
    EXPECT_EQ(written().value(QStringLiteral("hidesDockIconWhenClosed")), QJsonValue(false));
    EXPECT_EQ(textOf(QStringLiteral("closeNote")), ShellSettings::closeNoteFor(false, true));
    click(QStringLiteral("keepRunningInTrayControl"));
    // Switching back on writes true explicitly; the key is not removed, although a missing key
    // would read the same.
    EXPECT_EQ(written().value(QStringLiteral("hidesDockIconWhenClosed")), QJsonValue(true));

    // The notification switches.
    for (const char *name : {"notifyTracks", "notifySchedule"}) {
        EXPECT_FALSE(isOn(QLatin1String(name))) << name;
        // One name serves three purposes in this loop: the switch's row, the prefix of its control
        // and the key in the settings file.
        click(QLatin1String(name) + QStringLiteral("Control"));
        EXPECT_TRUE(isOn(QLatin1String(name))) << name;
        EXPECT_EQ(written().value(QLatin1String(name)), QJsonValue(true)) << name;
    }
    EXPECT_TRUE(model->systemActions()->notifyTracks());
    EXPECT_TRUE(model->systemActions()->notifySchedule());
    EXPECT_FALSE(shows(QStringLiteral("notificationWarning"))) << "nothing blocks them";
    click(QStringLiteral("notifyTracksControl"));
    EXPECT_FALSE(model->systemActions()->notifyTracks());
    EXPECT_EQ(written().value(QStringLiteral("notifyTracks")), QJsonValue(false));

    // The maker's links open in the browser.
    OpenedAddresses opened;
    // Only https addresses are redirected here, and both links are expected to use that scheme.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    click(QStringLiteral("siteLink"));
    click(QStringLiteral("appPageLink"));
    // Has to come before the end of the test, as the handler is a local object. A failed click()
    // does not return from the test, so this line is still reached.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // An assertion rather than an expectation, because the next lines index into the list.
    ASSERT_EQ(opened.opened.size(), 2);
    // The link shows its bare host as its text, and the app's page is on that same host.
    EXPECT_EQ(opened.opened.at(0).host(), textOf(QStringLiteral("siteLink")));
    EXPECT_EQ(opened.opened.at(1).host(), opened.opened.at(0).host());
}

// The tray switch follows the desktop's tray watcher on the session bus: without one it shows off,
// cannot be switched and the note says why; once a watcher serves, the tab shown again offers it
// with the stored choice.
TEST_F(SettingsTabs, TheTraySwitchIsOfferedOnlyWhereTheDesktopHasATray)
{
    QDBusConnection reader = bus.connect(QStringLiteral("tray-reader"));
    // Asks the private bus, at each call, who owns the watcher's name. The answer therefore
    // changes as soon as the watcher below is served, without replacing the hook.
    trayAvailable = [reader] { return reader.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value(); };
    makeModel();
    open(QStringLiteral("general"));
    QQuickItem *toggle = item(QStringLiteral("keepRunningInTrayControl"));
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(isOn(QStringLiteral("keepRunningInTray"))) << "no tray to stay in";
    // The stored choice is still on here; what the switch shows is that choice combined with the
    // tray being there.
    EXPECT_EQ(textOf(QStringLiteral("closeNote")), ShellSettings::closeNoteFor(true, false));
    // Sent directly, since click() would fail on a disabled control. The press has to reach the
    // window and change nothing.
    QTest::mouseClick(&view->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    EXPECT_FALSE(isOn(QStringLiteral("keepRunningInTray")));
    // The key has to be absent, not merely true: writing either value would turn a press on a
    // disabled switch into a stored choice.
    EXPECT_FALSE(written().contains(QStringLiteral("hidesDockIconWhenClosed"))) << "the stored choice stays";

    TrayWatcher watcher;
    QDBusConnection host = bus.connect(QStringLiteral("tray-host"));
    ASSERT_TRUE(watcher.serveOn(host));
    // As the program does each time the Settings window shows.
    ShellSettings::forEngine(view->engine())->refresh();
    // The pointer from before the watcher came is still good, because refresh() updates the loaded
    // window instead of building a new one.
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(isOn(QStringLiteral("keepRunningInTray")));
    EXPECT_EQ(textOf(QStringLiteral("closeNote")), ShellSettings::closeNoteFor(true, true));
    click(QStringLiteral("keepRunningInTrayControl"));
    EXPECT_FALSE(isOn(QStringLiteral("keepRunningInTray")));
    EXPECT_EQ(written().value(QStringLiteral("hidesDockIconWhenClosed")), QJsonValue(false));
}

TEST_F(SettingsTabs, TheTracksTabsSwitchesChangeTheModelAndTheWarningFollowsTheTrouble)
{
    makeModel();
    open(QStringLiteral("tracks"));
    EXPECT_EQ(view->window().title(), QStringLiteral("Треки"));
    const struct {
        const char *name;
        std::function<bool()> inModel;
    } switches[] = {
        {"lookUpCovers", [&] { return model->trackFlow()->lookUpCovers(); }},
        {"showLogos", [&] { return model->trackFlow()->showLogos(); }},
        {"recognizeAutomatically", [&] { return model->recognition()->recognizeAutomatically(); }},
    };
    for (const auto &s : switches) {
        const QString name = QLatin1String(s.name);
        // All three switches start on with an empty settings file. The loop turns each off and on
        // again, so the later steps begin with all of them on.
        EXPECT_TRUE(isOn(name)) << s.name;
        click(name + QStringLiteral("Control"));
        EXPECT_FALSE(s.inModel()) << s.name;
        EXPECT_FALSE(isOn(name)) << s.name;
        EXPECT_EQ(written().value(name), QJsonValue(false)) << s.name;
        click(name + QStringLiteral("Control"));
        EXPECT_TRUE(s.inModel()) << s.name;
        EXPECT_EQ(written().value(name), QJsonValue(true)) << s.name;
    }
    // A change of the model shows in the switch.
    model->trackFlow()->setShowLogos(false);
    // The opposite direction from the loop: the model is changed in code and the switch follows,
    // with no click and no wait between.
    EXPECT_FALSE(isOn(QStringLiteral("showLogos")));

    EXPECT_FALSE(shows(QStringLiteral("recognitionTrouble")));
    // Set straight on the model, so no recognition has to run and fail for the warning to appear.
    model->recognition()->setRecognitionTrouble(RecognitionTrouble::failing);
    EXPECT_TRUE(shows(QStringLiteral("recognitionTrouble")));
    EXPECT_EQ(textOf(QStringLiteral("recognitionTrouble")), QStringLiteral("Останнє розпізнавання не вдалося. Наступна спроба — за 10 хвилин."));
    // Automatic recognition was on after the loop, so this click turns it off and the warning is
    // checked in that state.
    click(QStringLiteral("recognizeAutomaticallyControl"));
    EXPECT_TRUE(shows(QStringLiteral("recognitionTrouble"))) << "the switch does not hide the trouble";
    model->recognition()->setRecognitionTrouble(std::nullopt);
    EXPECT_FALSE(shows(QStringLiteral("recognitionTrouble")));
}

TEST_F(SettingsTabs, TheLastFMRowInEachStateAgainstTheService)
{
    makeModel(false);
    open(QStringLiteral("tracks"));
    EXPECT_EQ(lastFMShown(), QStringList{QStringLiteral("lastfmUnavailable")}) << "a build without the key has only the note";
    const auto unavailable = view->take(QStringLiteral("SettingsTracksLastFMUnavailable"));
    ASSERT_TRUE(unavailable) << unavailable.error();

    makeModel();
    open(QStringLiteral("tracks"));
    EXPECT_EQ(lastFMShown(), QStringList{QStringLiteral("lastfmConnectRow")});

    // Connecting: the browser gets the service's page for the token, the row waits for it.
    service.script(QStringLiteral("auth.getToken"), {LastFMService::token(QStringLiteral("tok-1"))});
    // A fallback answers as many requests as come, where a script has a fixed number of answers.
    // The client repeats its request while it waits, and how often it does so before the cancel
    // depends on timing.
    service.setFallback(QStringLiteral("auth.getSession"), LastFMService::error(14, nullptr));
    click(QStringLiteral("lastfmConnect"));
    ASSERT_TRUE(waitForFace("lastfmWaitingRow"));
    EXPECT_EQ(lastFMShown(), QStringList{QStringLiteral("lastfmWaitingRow")});
    // The row and the opened address are waited for separately, so the test does not rely on which
    // comes first.
    ASSERT_TRUE(PeerTools::waitFor([&] { return !browser.isEmpty(); }, patience));
    EXPECT_TRUE(browser.last().toString().contains(QLatin1String("tok-1"))) << browser.last().toString().toStdString();
    // At least one session request has to be seen before the cancel; otherwise an unchanged count
    // afterwards would say nothing about the asking having stopped.
    ASSERT_TRUE(service.waitForCalls(QStringLiteral("auth.getSession"), 1));
    const auto waiting = view->take(QStringLiteral("SettingsTracksLastFMConnecting"));
    ASSERT_TRUE(waiting) << waiting.error();
    // Cancelled: the connect row at once, and no more session requests.
    click(QStringLiteral("lastfmCancel"));
    EXPECT_EQ(lastFMShown(), QStringList{QStringLiteral("lastfmConnectRow")});
    // Counted after the cancel: if two requests were made by then, there still have to be two once
    // the wait is over.
    const qsizetype asked = service.calls(QStringLiteral("auth.getSession")).size();
    QTest::qWait(150);
    EXPECT_EQ(service.calls(QStringLiteral("auth.getSession")).size(), asked);

    // Failed: the connect row with a fixed text under it, whatever the service said.
    service.script(QStringLiteral("auth.getToken"), {LastFMService::error(10, "Invalid API key api-key-1")});
    click(QStringLiteral("lastfmConnect"));
    ASSERT_TRUE(waitForFace("lastfmFailure"));
    EXPECT_EQ(lastFMShown(), (QStringList{QStringLiteral("lastfmConnectRow"), QStringLiteral("lastfmFailure")}));
    EXPECT_EQ(textOf(QStringLiteral("lastfmFailure")), QStringLiteral("Last.fm не приймає ключ цієї збірки Velumora."));
    const auto failed = view->take(QStringLiteral("SettingsTracksLastFMFailed"));
    ASSERT_TRUE(failed) << failed.error();

    // Connected, from the failed face: the account, the switch and the threshold note.
    connectAs(QStringLiteral("listener"));
    EXPECT_EQ(lastFMShown(), (QStringList{QStringLiteral("lastfmAccountRow"), QStringLiteral("lastfmScrobbling")}));
    EXPECT_EQ(textOf(QStringLiteral("lastfmAccount")), QStringLiteral("Підключено як listener"));
    EXPECT_TRUE(isOn(QStringLiteral("lastfmScrobbling")));

    // Tracks that wait while the service is down show their count.
    service.setFallback(QStringLiteral("track.scrobble"), LastFMService::error(11, "Service Offline"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 3; ++i) {
        // Each track is given ten minutes of play, from 600 seconds ago until now. The times are
        // the same for all three, so the new identifier and the titles "Song 0" to "Song 2" are
        // what keep them apart.
        PlayedTrack played(QUuid::createUuid(), TrackInfo{QStringLiteral("Artist"), QStringLiteral("Song %1").arg(i)},
                           QStringLiteral("station"), QStringLiteral("Station"), now.addSecs(-600), PlayedTrack::Source::stream, std::nullopt);
        played.ended = now;
        client->trackEnded(played, true);
    }
    // All three tracks are handed over before this wait begins, so the count is read once, as soon
    // as the row shows.
    ASSERT_TRUE(PeerTools::waitFor([&] { return shows(QStringLiteral("lastfmWaiting")); }, patience));
    EXPECT_EQ(textOf(QStringLiteral("lastfmWaiting")), QStringLiteral("Чекають на надсилання: 3"));
    const auto connected = view->take(QStringLiteral("SettingsTracksLastFMConnected"));
    ASSERT_TRUE(connected) << connected.error();

    // Disconnected: the session leaves the keyring, the connect row is back.
    click(QStringLiteral("lastfmDisconnect"));
    // Checked without a wait: the row has to change with the click itself.
    EXPECT_EQ(lastFMShown(), QStringList{QStringLiteral("lastfmConnectRow")});
    EXPECT_EQ(client->state(), LastFMClient::State::disconnected());
}

TEST_F(SettingsTabs, ScrobblingSwitchedOffStaysOffAfterARestart)
{
    makeModel();
    open(QStringLiteral("tracks"));
    connectAs(QStringLiteral("listener"));
    click(QStringLiteral("lastfmScrobblingControl"));
    EXPECT_FALSE(client->isScrobbling());
    EXPECT_FALSE(isOn(QStringLiteral("lastfmScrobbling")));
    EXPECT_EQ(written().value(QStringLiteral("lastfmScrobbling")), QJsonValue(false));
    EXPECT_TRUE(shows(QStringLiteral("lastfmAccountRow"))) << "the account stays connected";

    // The program again: the session from the keyring, the switch from the settings.
    makeModel();
    open(QStringLiteral("tracks"));
    // Nothing is clicked or scripted for this second login, so the account row can come only from
    // the stored session. Reading it back takes time, hence the wait.
    ASSERT_TRUE(waitForFace("lastfmAccountRow")) << lastFMShown().join(u' ').toStdString();
    // This is the new model's client, as makeModel() has replaced the one that was switched off
    // above.
    EXPECT_FALSE(client->isScrobbling());
    EXPECT_FALSE(isOn(QStringLiteral("lastfmScrobbling")));
    click(QStringLiteral("lastfmScrobblingControl"));
    EXPECT_TRUE(client->isScrobbling());
    EXPECT_EQ(written().value(QStringLiteral("lastfmScrobbling")), QJsonValue(true));
}

TEST_F(SettingsTabs, ThePermissionsTabFollowsTheNotificationServerWithinTwoSeconds)
{
    makeModel();
    open(QStringLiteral("permissions"));
    EXPECT_EQ(view->window().title(), QStringLiteral("Дозволи"));
    const auto stateText = [&] { return textOf(QStringLiteral("notificationPermissionState")); };
    // No notification server has been started on the private bus yet, so this is the state the tab
    // begins in.
    EXPECT_EQ(stateText(), QStringLiteral("Недоступно"));
    EXPECT_FALSE(shows(QStringLiteral("notificationAction"))) << "nothing to do without a server";
    EXPECT_EQ(textOf(QStringLiteral("hotKeyPermissionState")), QStringLiteral("Дозвіл не потрібен"));

    // A server comes: allowed, with the desktop's settings a click away.
    auto server = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("notifications")));
    ASSERT_TRUE(server->start());
    QElapsedTimer since;
    // Timed from the moment the server is up. The limit of 2500 ms is the two seconds in the
    // test's name and half a second of slack; the wait itself allows far longer, so a late change
    // is reported as a missed limit with its time.
    since.start();
    ASSERT_TRUE(PeerTools::waitFor([&] { return stateText() == QStringLiteral("Дозволено"); }, patience));
    EXPECT_LT(since.elapsed(), 2500);
    EXPECT_TRUE(shows(QStringLiteral("notificationAction")));
    EXPECT_EQ(textOf(QStringLiteral("notificationAction")), QStringLiteral("Відкрити параметри"));
    const auto allowed = view->take(QStringLiteral("SettingsPermissionsAllowed"));
    ASSERT_TRUE(allowed) << allowed.error();
    click(QStringLiteral("notificationAction"));
    // The expected line is the one argument makeModel() gives the settings program. The wait is
    // needed because the program runs as a separate process and writes its file in its own time.
    EXPECT_TRUE(PeerTools::waitFor([&] { return settingsProgramRuns() == QStringLiteral("notifications\n"); }, patience))
        << settingsProgramRuns().toStdString();

    // It goes: unavailable again.
    server.reset();
    since.restart();
    ASSERT_TRUE(PeerTools::waitFor([&] { return stateText() == QStringLiteral("Недоступно"); }, patience));
    EXPECT_LT(since.elapsed(), 2500);
    EXPECT_FALSE(shows(QStringLiteral("notificationAction")));
}

// Each tab in each language, for the people who review them.
TEST_F(SettingsTabs, ScreenshotsOfTheTabsInEachLanguage)
{
    makeModel();
    auto server = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("notifications")));
    ASSERT_TRUE(server->start());
    // makeModel() already called this, but before the server existed, so it is repeated now that
    // there is one.
    model->notifier().setUp();
    for (const QString &language : {QStringLiteral("uk"), QStringLiteral("en")}) {
        // Installed before the window is first made, so the first round loads in Ukrainian. In the
        // second round the window exists already and its engine has to be told to translate again.
        ASSERT_TRUE(Localization::install(language));
        if (view)
            view->engine().retranslate();
        for (const QString &tab : {QStringLiteral("general"), QStringLiteral("tracks"), QStringLiteral("permissions")}) {
            open(tab);
            // The window takes the tab's height once it has laid it out.
            QTest::qWait(100);
            // Gives names such as "Settings-general-uk", one for each pair of tab and language, so
            // no picture overwrites another.
            const auto shot = view->take(QStringLiteral("Settings-") + tab + u'-' + language);
            ASSERT_TRUE(shot) << shot.error() << " " << tab.toStdString() << " " << language.toStdString();
            EXPECT_FALSE(Screenshot::isBlank(*shot));
            EXPECT_GT(view->window().height(), 300) << tab.toStdString();
            if (language == QLatin1String("en")) {
                // Collects each shown text with a Cyrillic letter in it, which in the English
                // window means one left untranslated. The language picker's "Українська" is let
                // through, as a language is listed under its own name. Gathering them first puts
                // all leftovers into one failure message.
                QStringList left;
                for (const QString &text : Screenshot::shownTexts(&view->window()))
                    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }) &&
                        text != QStringLiteral("Українська"))
                        left << text;
                EXPECT_TRUE(left.isEmpty()) << tab.toStdString() << ": " << left.join(QStringLiteral(" | ")).toStdString();
            }
        }
        if (language == QLatin1String("en")) {
            // The tab loop ends on "permissions", so that is the tab still open here.
            EXPECT_EQ(view->window().title(), QStringLiteral("Permissions"));
            EXPECT_TRUE(Screenshot::shownTexts(&view->window()).contains(QStringLiteral("Notifications")));
        }
    }
}

} // namespace

#include "SettingsTabsGuiTests.moc"
