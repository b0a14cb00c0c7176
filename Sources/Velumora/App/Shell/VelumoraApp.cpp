#include "Velumora/App/Adapters/AppModelWidgetSource.h"
#include "Velumora/App/Shell/VelumoraApp.h"
#include "VelumoraCore/PlaybackState.h"

#include "Platform/HeapTrim.h"
#include "Platform/ResidentPages.h"
#include "Platform/SingleInstance.h"
#include "Platform/WindowActivation.h"
#include "Platform/Symbol.h"
#include "Platform/TerminationSignals.h"
#include "Platform/TrayIcon.h"
#include "Platform/UserDefaults.h"
#include "Velumora/App/Adapters/DialogPrompter.h"
#include "Velumora/App/Shell/HiddenWindowTrim.h"
#include "Velumora/App/Adapters/ImageCacheCovers.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/App/Shell/PageLeftTrim.h"
#include "Velumora/App/Adapters/ProbeStreamTester.h"
#include "Velumora/App/SelfTests/ProbeText.h"
#include "Velumora/App/Adapters/RadioEnginePlayback.h"
#include "Velumora/App/Shell/SceneBackend.h"
#include "Velumora/App/Shell/ShellSettings.h"
#include "Velumora/App/Adapters/SystemOutputDevices.h"
#include "Velumora/App/Adapters/TrackLookupDetails.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Services/NotificationPictures.h"
#include "Velumora/Model/ViewModels/WindowChromeState.h"
#include "Platform/RuntimeFolder.h"
#include "Velumora/System/DesktopHotKeyCenter.h"
#include "Velumora/System/DesktopNotifier.h"
#include "Velumora/Recording/AudioRecorder.h"
#include "Velumora/App/Adapters/DesktopFileShower.h"
#include "Velumora/System/LastFMScrobbler.h"
#include "Velumora/App/Adapters/StationPictureRenderer.h"
#include "Velumora/System/WidgetFolderBridge.h"
#include "Velumora/System/LogRelay.h"
#include "Velumora/System/MprisNowPlaying.h"
#include "Velumora/System/RecognitionService.h"
#include "Velumora/System/RadioBrowserNetworkClient.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/HoverThrottle.h"
#include "Velumora/Views/ViewSetup.h"
#include "Velumora/Views/WindowRequests.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/WidgetCommand.h"
#include "VelumoraCore/WidgetShared.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QJsonValue>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>
#include <QtQuick/private/qquickpixmapcache_p.h>

#include <cstdio>
#include <utility>

namespace {

// Log lines echoed to the terminal, without the user name or password of any address in them.
void printLine(const QString &line)
{
    std::fputs(ProbeText::printable(line).toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
}

// Dates, times and numbers follow the interface language, and so does the site language.
void installLocale(const QString &code)
{
    QLocale::setDefault(QLocale(code));
}

// The files only the windows read: Qt Quick and QML with their modules, drawing and fonts, the X
// connection, the picture formats, and the desktop services the views reach (the keyring is read
// at the start). Playing reads none of them, so their pages can go back to the system once the
// windows are made (what only the making read) and once the windows are let go.
constexpr const char *viewFiles[] = {"libQt6Quick", "libQt6Qml", "libQt6Gui", "libQt6Widgets", "libQt6OpenGL", "libQt6Svg",
                                     "libQt6XcbQpa", "libQt6DBus", "/qt6/qml/", "/qt6/plugins/", "/fonts/", "libfreetype",
                                     "libharfbuzz", "librsvg", "libpixman", "libGL", "libEGL", "libgallium", "/dri/",
                                     "libLLVM", "libxcb", "libxkbcommon", "libX11", "libICE", "libSM", "libpng",
                                     "libjpeg", "libtiff", "libwebp", "libmng", "libLerc", "libdeflate", "libjbig",
                                     "libzstd", "libsecret", "libqt6keychain"};

// With the program's own read-only data, which is mostly the views' files and pictures built in
// (its code plays on).
ResidentPages::Files viewFileParts()
{
    ResidentPages::Files files;
    for (const char *part : viewFiles)
        files.files.append(QLatin1String(part));
    files.dataOf.append(QCoreApplication::applicationFilePath());
    return files;
}

} // namespace

int VelumoraApp::main(QApplication &application, const QString &launchToken)
{
    // The data and settings folders are named after the program (~/.local/share/Velumora).
    QCoreApplication::setApplicationName(QLatin1String(AppIdentity::name));
    QGuiApplication::setDesktopFileName(QLatin1String(AppIdentity::identifier));

    const QStringList arguments = application.arguments().mid(1);
    // Before anything reads or writes the library: a second instance would write it too.
    QStringList earlyLog;
    SingleInstance instance(SingleInstance::standard());
    instance.onLog = [&earlyLog](const QString &line) { earlyLog.append(line); };
    const SingleInstance::Role role = instance.start(arguments, launchToken);
    if (role == SingleInstance::Role::handedOver)
        return 0;
    if (role == SingleInstance::Role::failed && instance.channel() != SingleInstance::Channel::none) {
        for (const QString &line : std::as_const(earlyLog))
            printLine(line);
        printLine(QStringLiteral("Velumora runs already but did not answer; this start ends."));
        return 1;
    }

    // The OpenGL question is answered in a child while the library and the model are made.
    SceneBackend::startProbe();
    Appearance::chooseStyle();
    VelumoraApp app(standardParts());
    // While the OpenGL question is still open: the views are compiled, which needs no window.
    app.prepareScenes();
    // Before the first window: the backend is fixed once a window exists.
    const SceneBackend::Choice backend = SceneBackend::apply();
    for (const QString &line : std::as_const(earlyLog))
        app.model().eventLog()->addLog(line);
    app.model().eventLog()->addLog(backend.logLine);
    instance.onLog = [&app](const QString &line) { app.model().eventLog()->addLog(line); };
    // What later starts handed over while this one started up comes now.
    instance.setReceiver([&app](const SingleInstance::Handover &handed) { app.receive(handed.arguments, handed.activationToken); });
    // SIGTERM and SIGINT quit as the menu does: everything pending is written.
    const TerminationSignals signalHandling;

    if (!app.loadScenes())
        return 1;
    app.finishLaunching(arguments);
    return application.exec();
}

StationCatalog VelumoraApp::builtInCatalog()
{
    return StationCatalog::load(QLatin1String(StationCatalog::resourcePath)).value_or(StationCatalog());
}

VelumoraApp::Parts VelumoraApp::standardParts()
{
    Parts parts;
    parts.catalog = builtInCatalog();
    parts.engine = std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(false));
    parts.store = LibraryStore::standard();
    parts.defaults = std::make_shared<UserDefaults>(UserDefaults::suitePath());
    parts.imageCache = std::make_unique<ImageCache>(ImageCache::Options{});
    // The track service's address may be set in the settings.
    parts.trackLookup = std::make_unique<TrackLookup>(TrackLookup::withSettings(*parts.defaults, TrackLookup::Options{}));
    parts.services.lookup = std::make_shared<TrackLookupDetails>(parts.trackLookup.get());
    parts.services.images = std::make_shared<ImageCacheCovers>(parts.imageCache.get());
    parts.services.outputDevices = std::make_shared<SystemOutputDevices>();
    parts.services.streamTester = std::make_shared<ProbeStreamTester>();
    parts.services.makeRecorder = [](bool scheduled) { return std::static_pointer_cast<Recorder>(std::make_shared<AudioRecorder>(scheduled)); };
    parts.services.makeSilentEngine = [] {
        return std::static_pointer_cast<PlaybackEngine>(std::make_shared<RadioEnginePlayback>(std::make_unique<RadioEngine>(true)));
    };
    parts.fileShower = std::make_shared<DesktopFileShower>(QDBusConnection::sessionBus());
    // The station directory: its server addresses and service name may be set in the settings.
    parts.services.directory = std::make_shared<RadioBrowserNetworkClient>(RadioBrowserNetworkClient::withSettings(*parts.defaults));
    // Last.fm: unavailable in a build without its credentials.
    // Its scrobbling switch is kept in the settings.
    parts.services.makeScrobbler = [defaults = parts.defaults](const std::optional<QString> &queueFile) {
        return std::static_pointer_cast<Scrobbler>(LastFMScrobbler::make(queueFile, LastFMClient::withSettings(defaults, {})));
    };
    // Song recognition: none until the listener gives a token for the service.
    parts.services.recognizer = std::make_shared<RecognitionService>(RecognitionService::withSettings(*parts.defaults, RecognitionService::Options()));
    parts.prompter = std::make_shared<DialogPrompter>();
    parts.widgetContainer = WidgetShared::container();
    parts.notificationPictures = NotificationPictures::standard();

    // The desktop: global keys, notifications and the media controls, on the session bus.
    parts.systemLog = std::make_shared<LogRelay>();
    const auto log = [relay = parts.systemLog](const QString &line) { (*relay)(line); };
    parts.services.hotKeyCenter = std::make_shared<DesktopHotKeyCenter>(log);
    parts.services.notifier = std::make_shared<DesktopNotifier>(QDBusConnection::sessionBus());
    // The media controls' pictures, in a folder of the user's own beside the notifications'.
    auto art = std::make_shared<NotificationPictures>(RuntimeFolder::standard(), QStringLiteral("art"));
    art->onLog = log;
    parts.services.nowPlaying = std::make_shared<MprisNowPlaying>(
        QDBusConnection::sessionBus(), [art](const QImage &picture) { return art->write(picture); }, log);
    return parts;
}

VelumoraApp::VelumoraApp(Parts parts, QObject *parent)
    : QObject(parent),
      m_defaults(parts.defaults ? parts.defaults : std::make_shared<UserDefaults>(UserDefaults::suitePath())),
      m_sceneReleaseDelay(parts.sceneReleaseDelay), m_startupTrimDelay(parts.startupTrimDelay)
{
    // The language first: every text made from here on is in it.
    const std::shared_ptr<UserDefaults> defaults = m_defaults;
    const QString key = QLatin1String(InterfaceLanguage::settingKey);
    m_language = std::make_unique<InterfaceLanguage>(InterfaceLanguage::Setting{
        [defaults, key] {
            const std::optional<QJsonValue> stored = defaults->object(key);
            return stored ? stored->toVariant() : QVariant();
        },
        [defaults, key](const QVariant &value) {
            if (value.typeId() == QMetaType::QString)
                defaults->set(key, value.toString());
            else
                defaults->remove(key);
        }});
    if (parts.systemLanguages)
        m_language->systemLanguages = parts.systemLanguages;
    installLocale(m_language->apply());

    m_imageCache = std::move(parts.imageCache);
    m_trackLookup = std::move(parts.trackLookup);
    m_systemLog = std::move(parts.systemLog);
    m_model = std::make_unique<AppModel>(std::move(parts.catalog), m_defaults, std::move(parts.engine), std::move(parts.store),
                                         std::move(parts.services));
    if (m_imageCache)
        m_model->trackFlow()->setLogoCache(m_imageCache.get());
    if (parts.prompter)
        m_model->library()->setPrompter(std::move(parts.prompter));
    if (parts.notificationPictures)
        m_model->trackFlow()->setNotificationPictures(std::move(parts.notificationPictures));
    // Every station has a picture to show with its titles: its own, its logo, or its tile.
    m_model->trackFlow()->setStationPicture([model = m_model.get()](const Station &station, int size) {
        return StationPictureRenderer::render(*model, station, size);
    });
    if (parts.fileShower)
        m_model->recording()->setFileShower(std::move(parts.fileShower));
    AppDelegate::setModel(m_model.get());
    if (m_systemLog)
        m_systemLog->setLog([this](const QString &line) { m_model->eventLog()->addLog(line); });
    // The desktop widget's link: the snapshot it shows and the commands its buttons leave.
    if (parts.widgetContainer) {
        WidgetFolderBridge::Options options;
        options.container = *parts.widgetContainer;
        options.bus = QDBusConnection::sessionBus();
        if (std::unique_ptr<WidgetFolderBridge> bridge =
                WidgetFolderBridge::make(std::make_unique<AppModelWidgetSource>(m_model.get()), std::move(options))) {
            // Started once the main window has drawn (loadScenes): its first snapshot draws the
            // listed stations' pictures.
            m_widgetToStart = bridge.get();
            m_model->setWidget(std::shared_ptr<WidgetBridge>(std::move(bridge)));
        } else {
            m_model->eventLog()->addLog(QStringLiteral("Widget: the shared folder is not this user's own; no widget link"));
        }
    }
    m_printedLines = m_model->eventLog()->logLines().size();
    connect(m_model->eventLog(), &EventLog::logLinesChanged, this, &VelumoraApp::printNewLogLines);
    m_model->setOpenMainWindow([this] { showMainWindow(); });
    // A press the hot-key recorder refuses.
    m_model->systemActions()->setBeep([] { QApplication::beep(); });

    m_delegate = std::make_unique<AppDelegate>();
    m_language->onSwitched = [this] {
        // What a start in the new language would do: resume the station, show the settings.
        m_model->resumeAfterRelaunch();
        if (m_delegate->showSettings)
            m_delegate->showSettings();
    };

    makeTray();
    TrayStayPolicy::Hooks hooks;
    // Where a tray shows the program, it lives there when its windows close, unless the listener
    // chose otherwise; without one the last window ends it.
    hooks.keepRunningInTray = [this] { return keepsRunningInTray(); };
    hooks.trayAvailable = [this] { return TrayIcon::isAvailable() && m_tray->isVisible(); };
    hooks.log = [this](const QString &line) { m_model->eventLog()->addLog(line); };
    m_policy = std::make_unique<TrayStayPolicy>(std::move(hooks));

    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_delegate->willTerminate(); });
}

VelumoraApp::~VelumoraApp()
{
    // The services' lines have nowhere to go once the model is going.
    if (m_systemLog)
        m_systemLog->setLog({});
    // The windows go before the model they show.
    m_engine.reset();
    m_policy.reset();
    m_tray.reset();
    if (AppDelegate::model() == m_model.get())
        AppDelegate::setModel(nullptr);
}

void VelumoraApp::makeTray()
{
    m_tray = std::make_unique<TrayIcon>();
    m_tray->iconForSymbol = [](const QString &name) { return Symbol::icon(name); };
    m_tray->setSymbol(traySymbol(m_model->player()->state()));
    m_tray->setToolTip(QLatin1String(AppIdentity::name));
    m_openAction = new QAction(this);
    m_logAction = new QAction(this);
    m_quitAction = new QAction(this);
    connect(m_openAction, &QAction::triggered, this, &VelumoraApp::showMainWindow);
    connect(m_logAction, &QAction::triggered, this, &VelumoraApp::showLogWindow);
    connect(m_quitAction, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    retranslate();
    m_tray->setMenuActions({m_openAction, m_logAction, m_quitAction});
    connect(m_tray.get(), &TrayIcon::clicked, this, &VelumoraApp::togglePanel);
    connect(m_model->player(), &Player::stateChanged, this, [this] { m_tray->setSymbol(traySymbol(m_model->player()->state())); });
}

void VelumoraApp::retranslate()
{
    m_openAction->setText(Localization::text("Відкрити Velumora"));
    m_logAction->setText(Localization::text("Журнал подій"));
    m_quitAction->setText(Localization::text("Вийти з Velumora"));
}

QString VelumoraApp::traySymbol(const PlaybackState &state)
{
    return state.isActive() ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("radio");
}

QQuickWindow *VelumoraApp::loadWindow(const char *file)
{
    const qsizetype before = m_engine->rootObjects().size();
    m_engine->load(QUrl(QLatin1String(file)));
    const QList<QObject *> roots = m_engine->rootObjects();
    if (roots.size() <= before) {
        m_model->eventLog()->addLog(QStringLiteral("Window: %1 did not load").arg(QLatin1String(file)));
        return nullptr;
    }
    auto *window = qobject_cast<QQuickWindow *>(roots.last());
    if (!window)
        m_model->eventLog()->addLog(QStringLiteral("Window: %1 is no window").arg(QLatin1String(file)));
    return window;
}

void VelumoraApp::prepareScenes()
{
    if (m_engine)
        return;
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Station pictures, logos and the live levels of every window come from the model.
    ViewSetup::connectModel(*m_engine, *m_model);
    m_engine->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(m_model.get())}});
    // The General tab's language and closing settings.
    ShellSettings::Hooks shell;
    shell.language = [this] { return m_language->override(); };
    shell.switchLanguage = [this](const std::optional<QString> &code) { switchLanguage(code); };
    shell.keepRunningInTray = [this] { return keepsRunningInTray(); };
    shell.setKeepRunningInTray = [this](bool on) { m_defaults->set(QLatin1String(TrayStayPolicy::settingKey), on); };
    shell.trayAvailable = [this] { return TrayIcon::isAvailable() && m_tray->isVisible(); };
    ShellSettings::forEngine(*m_engine)->setHooks(std::move(shell));
    // Compiled only: the type loader keeps it, and no window exists yet.
    const QQmlComponent compiled(m_engine.get(), QUrl(QLatin1String(mainWindowFile)));
}

bool VelumoraApp::buildScenes()
{
    prepareScenes();
    m_mainWindow = loadWindow(mainWindowFile);
    if (!m_mainWindow)
        return false;
    // Where the listener last had it, for the one made after it is let go. Read as it hides: once
    // closed, its platform window is gone and its size is the one it was made with.
    if (m_mainWindowGeometry)
        m_mainWindow->setGeometry(*m_mainWindowGeometry);
    // As a QWindow: it also hides as it is destroyed, when it is no longer a QQuickWindow.
    connect(m_mainWindow, &QWindow::visibleChanged, this, [this, window = QPointer<QWindow>(m_mainWindow.data())](bool visible) {
        if (!visible && window)
            m_mainWindowGeometry = window->geometry();
    });
    // Hidden in the tray for hours, the window keeps no more than it needs to draw again.
    new HiddenWindowTrim(m_mainWindow, m_engine.get(), m_mainWindow);
    new HoverThrottle(m_mainWindow);
    // And each page or sheet left behind gives its memory back.
    auto *pageTrim = new PageLeftTrim(m_engine.get(), m_mainWindow);
    connect(m_model->navigation(), &Navigation::selectionChanged, pageTrim, &PageLeftTrim::pageLeft);
    connect(m_model->navigation(), &Navigation::sheetChanged, pageTrim, &PageLeftTrim::pageLeft);
    // And what making it read goes back once it has drawn.
    auto *startupTrim = new StartupTrim(m_mainWindow, m_engine.get(), viewFileParts(), m_startupTrimDelay, m_mainWindow);
    startupTrim->onTrimmed = [this](std::uint64_t handedBack) {
        m_model->eventLog()->addLog(
            QStringLiteral("Windows: drawn and settled; the pages of %1 MB of the views' files handed back").arg(handedBack >> 20));
    };
    connectMenuCommands();
    return true;
}

bool VelumoraApp::loadScenes()
{
    if (m_scenesLoaded)
        return m_mainWindow != nullptr;
    m_scenesLoaded = true;
    if (!buildScenes())
        return false;
    if (m_widgetToStart) {
        // After the first frame, or soon in any case when the window does not draw (started hidden).
        const auto startWidget = [this] {
            if (const QPointer<WidgetFolderBridge> bridge = std::exchange(m_widgetToStart, nullptr))
                bridge->start();
        };
        connect(m_mainWindow, &QQuickWindow::frameSwapped, this, startWidget, Qt::SingleShotConnection);
        QTimer::singleShot(widgetStartLimit, this, startWidget);
    }
    showMainWindow();
    if (TrayIcon::isAvailable()) {
        m_tray->show();
        ShellSettings::forEngine(*m_engine)->refresh();
    }
    // Closed to the tray for a while, the windows go; an open sheet, a removal to confirm or a
    // folder being renamed keeps them (what was typed or asked would be lost).
    auto *release = new SceneRelease(m_sceneReleaseDelay, this);
    release->mayRelease = [this] {
        const Navigation *navigation = m_model->navigation();
        return !navigation->sheet() && !navigation->pendingRemoval() && !navigation->renamingFolder();
    };
    release->release = [this] { releaseScenes(); };
    release->check();
    return true;
}

bool VelumoraApp::ensureScenes()
{
    if (m_engine || !m_scenesLoaded)
        return m_mainWindow != nullptr;
    if (!buildScenes()) {
        m_engine.reset();
        return false;
    }
    m_model->eventLog()->addLog(QStringLiteral("Windows: made again"));
    if (m_tray->isVisible())
        ShellSettings::forEngine(*m_engine)->refresh();
    return true;
}

void VelumoraApp::releaseScenes()
{
    if (!m_engine)
        return;
    // The engine owns every window it made: they go with it.
    m_engine.reset();
    // The main window's own opener went with it.
    m_model->setOpenMainWindow([this] { showMainWindow(); });
    // The pictures they showed, which Qt Quick would keep for minutes.
    QQuickPixmap::purgeCache();
    HeapTrim::returnFreePages();
    const std::uint64_t handedBack = ResidentPages::handBack(viewFileParts());
    m_model->eventLog()->addLog(QStringLiteral("Windows: let go while in the tray; the pages of %1 MB of the views' files handed back")
                                    .arg(handedBack >> 20));
}

void VelumoraApp::showMainWindow()
{
    ensureScenes();
    WindowChromeState::bringForward(m_mainWindow);
}

void VelumoraApp::showLogWindow()
{
    ensureScenes();
    // Made when first opened, like the tray panel.
    if (!m_logWindow && m_engine)
        m_logWindow = loadWindow(logWindowFile);
    WindowChromeState::bringForward(m_logWindow);
}

void VelumoraApp::togglePanel(const QRect &iconGeometry)
{
    ensureScenes();
    // Made when first opened: a program that never opens it keeps its memory.
    if (!m_panelWindow && m_engine) {
        m_panelWindow = loadWindow(panelWindowFile);
        connectPanel();
    }
    if (!m_panelWindow)
        return;
    if (m_panelWindow->isVisible()) {
        m_panelWindow->hide();
        return;
    }
    const auto lostFocusAt = std::exchange(m_panelLostFocusAt, std::nullopt);
    if (lostFocusAt && std::chrono::steady_clock::now() - *lostFocusAt < panelCloseClick)
        return;
    // The panel places itself under the icon (at the pointer when the desktop does not say where
    // the icon is) and shows itself.
    Q_EMIT WindowRequests::forEngine(*m_engine)->panelRequested(QRectF(iconGeometry));
}

void VelumoraApp::panelLostFocus()
{
    m_panelLostFocusAt = std::chrono::steady_clock::now();
}

void VelumoraApp::connectPanel()
{
    if (!m_panelWindow)
        return;
    connect(m_panelWindow, SIGNAL(focusLost()), this, SLOT(panelLostFocus()));
    connect(m_panelWindow, SIGNAL(openMainWindowRequested()), this, SLOT(showMainWindow()));
    connect(m_panelWindow, SIGNAL(settingsRequested()), this, SLOT(showSettings()));
    // The same orderly quit as the tray menu's: everything pending is written.
    connect(m_panelWindow, SIGNAL(quitRequested()), QCoreApplication::instance(), SLOT(quit()), Qt::QueuedConnection);
}

void VelumoraApp::finishLaunching(const QStringList &arguments)
{
    m_delegate->didFinishLaunching(arguments, m_policy.get());
    m_delegate->openArguments(arguments);
}

void VelumoraApp::receive(const QStringList &arguments, const QString &activationToken)
{
    // Whichever window comes forward for this start (the main window, or one an address opens)
    // uses its token.
    const WindowActivation::Lend lent(activationToken);
    bool anyCommand = false;
    for (const QString &argument : arguments)
        anyCommand = anyCommand || WidgetCommand::fromUrl(QUrl(argument, QUrl::StrictMode)).has_value();
    m_delegate->openArguments(arguments);
    // Starting the program again while it runs shows it.
    if (!anyCommand)
        showMainWindow();
}

bool VelumoraApp::keepsRunningInTray() const
{
    // Living on in the tray is what the program has always done: so it is when nothing is stored.
    return m_defaults->boolean(QLatin1String(TrayStayPolicy::settingKey)).value_or(true);
}

bool VelumoraApp::switchLanguage(const std::optional<QString> &code)
{
    const QString before = m_language->current();
    if (!m_language->switchTo(code, m_engine.get()))
        return false;
    installLocale(m_language->current());
    retranslate();
    m_model->eventLog()->addLog(QStringLiteral("Interface language: %1 instead of %2").arg(m_language->current(), before));
    return true;
}

void VelumoraApp::printNewLogLines()
{
    const QStringList &lines = m_model->eventLog()->logLines();
    if (!lines.isEmpty() && (lines.size() > m_printedLines || lines.last() != m_lastPrinted))
        printLine(lines.last());
    m_printedLines = lines.size();
    m_lastPrinted = lines.isEmpty() ? QString() : lines.last();
}

void VelumoraApp::connectMenuCommands()
{
    auto *commands = m_mainWindow->property("commands").value<MenuCommands *>();
    if (!commands)
        return;
    connect(commands, &MenuCommands::eventLogRequested, this, &VelumoraApp::showLogWindow);
    connect(commands, &MenuCommands::mainWindowRequested, this, &VelumoraApp::showMainWindow);
    connect(commands, &MenuCommands::settingsRequested, this, [this] { showSettings(); });
    connect(commands, &MenuCommands::aboutRequested, this, &VelumoraApp::showAbout);
    m_delegate->showSettings = [this] { showSettings(); };
}

void VelumoraApp::showSettings()
{
    if (!ensureScenes())
        return;
    if (!m_settingsWindow)
        m_settingsWindow = loadWindow(settingsWindowFile);
    if (m_settingsWindow)
        Q_EMIT WindowRequests::forEngine(*m_engine)->settingsRequested(QString());
}

void VelumoraApp::showAbout()
{
    if (!ensureScenes())
        return;
    if (!m_aboutWindow)
        m_aboutWindow = loadWindow(aboutWindowFile);
    if (m_aboutWindow)
        Q_EMIT WindowRequests::forEngine(*m_engine)->aboutRequested();
}
