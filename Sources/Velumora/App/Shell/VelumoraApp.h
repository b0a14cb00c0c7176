#pragma once

// The desktop program: what exists before the first window (the settings, the interface language,
// the catalog, the engine, the store and the one model), its three windows (the main window, the
// event log and the tray's panel) on one QML engine, the tray icon, and the rule for the last
// window. main() runs it all in the fixed start-up order; tests make the object with parts of
// their own.
//
// The windows' contract: each file's root is a Window (or ApplicationWindow) with a
// `required property AppModel model`, which the program sets before the window exists; the
// program shows, raises and hides the windows (they do not show themselves).

#include "Platform/UserDefaults.h"
#include "Velumora/App/Shell/AppDelegate.h"
#include "Velumora/App/Shell/InterfaceLanguage.h"
#include "Velumora/App/Shell/SceneRelease.h"
#include "Velumora/App/Shell/StartupTrim.h"
#include "Velumora/App/Shell/TrayStayPolicy.h"
#include "Velumora/Model/AppModel.h"
#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/TrackLookup.h"
#include "VelumoraCore/StationCatalog.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QAction;
class QApplication;
class QQmlApplicationEngine;
class LogRelay;
class NotificationPictures;
class FileShower;
class Prompter;
class TrayIcon;
class WidgetFolderBridge;

class VelumoraApp final : public QObject {
    Q_OBJECT

public:
    // What the program is made of; the tests hand in their own.
    struct Parts {
        StationCatalog catalog;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<PlaybackEngine> engine;
        std::shared_ptr<LibraryStore> store;
        AppModel::Services services;
        // The system's languages in order of preference; the locale's when not set.
        std::function<QStringList()> systemLanguages;
        // What asks the user for files and shows messages; none asks nothing.
        std::shared_ptr<Prompter> prompter;
        // The folder of the notifications' pictures; none until the first notification.
        std::shared_ptr<NotificationPictures> notificationPictures;
        // What shows recordings in the file manager; none shows nothing.
        std::shared_ptr<FileShower> fileShower;
        // The picture cache and the title lookup the services above use, and the logos too (the
        // process's shared ones when none). The program owns them, so that their work queues end
        // with it, while the application object is still there.
        std::unique_ptr<ImageCache> imageCache;
        std::unique_ptr<TrackLookup> trackLookup;
        // Where the desktop services (keys, notifications, media controls) log; its lines go to
        // the model's event log once the model is made.
        std::shared_ptr<LogRelay> systemLog;
        // The shared folder's container of the desktop widget's link; none links no widget.
        std::optional<QString> widgetContainer;
        // How long every window stays closed before the windows are let go.
        std::chrono::milliseconds sceneReleaseDelay = SceneRelease::standardDelay;
        // How long after a newly made main window's first frame what making it read goes back.
        std::chrono::milliseconds startupTrimDelay = StartupTrim::standardDelay;
    };

    static constexpr QSize mainWindowSize{1180, 780};
    static constexpr QSize logWindowSize{720, 440};
    static constexpr char mainWindowFile[] = "qrc:/qt/qml/Velumora/Views/MainWindow.qml";
    static constexpr char logWindowFile[] = "qrc:/qt/qml/Velumora/Views/EventLogWindow.qml";
    static constexpr char panelWindowFile[] = "qrc:/qt/qml/Velumora/Views/TrayPanel.qml";
    // A toggle this soon after the panel lost the focus closes it (the click took the focus).
    static constexpr std::chrono::milliseconds panelCloseClick{400};
    static constexpr char settingsWindowFile[] = "qrc:/qt/qml/Velumora/Views/SettingsWindow.qml";
    static constexpr char aboutWindowFile[] = "qrc:/qt/qml/Velumora/Views/AboutWindow.qml";

    // The whole program after the application object is made (and the self tests had their
    // chance, in main.cpp): one instance per user,
    // the parts, the windows, launch completion and the event loop. The exit status.
    // launchToken: the token this start's launcher gave it, handed to a running instance.
    static int main(QApplication &application, const QString &launchToken = {});

    // The built-in catalog (empty when it does not read), an engine that plays aloud, the store
    // in the data folder, the standard settings and the program's services.
    [[nodiscard]] static Parts standardParts();
    // The built-in catalog, or an empty one of version 1.
    [[nodiscard]] static StationCatalog builtInCatalog();

    // Installs the interface language and makes the model; no window yet.
    explicit VelumoraApp(Parts parts, QObject *parent = nullptr);
    ~VelumoraApp() override;

    [[nodiscard]] AppModel &model() { return *m_model; }
    [[nodiscard]] AppDelegate &delegate() { return *m_delegate; }
    [[nodiscard]] InterfaceLanguage &language() { return *m_language; }
    [[nodiscard]] TrayStayPolicy &windowPolicy() { return *m_policy; }
    [[nodiscard]] TrayIcon &trayIcon() { return *m_tray; }
    // Null before loadScenes().
    [[nodiscard]] QQmlApplicationEngine *engine() const { return m_engine.get(); }

    // Makes the QML engine and the main window (the log window and the tray panel come when first
    // opened), shows the main window and the tray icon, and lets the windows go whenever all stay
    // closed a while (releaseScenes). False, with the reason in the log, when a window does not load.
    bool loadScenes();
    // The part of loadScenes that makes no window: the QML engine with the model, and the main
    // window's views compiled. Done before the scene-graph backend is chosen, while it is asked.
    void prepareScenes();
    // Lets the windows and the QML engine go (they are made again when a window is asked for);
    // done by itself once every window has been closed for a while.
    void releaseScenes();
    // Whether the windows exist now: false before loadScenes() and after releaseScenes().
    [[nodiscard]] bool hasScenes() const { return m_engine != nullptr; }

    // Null before loadScenes() or when its file did not load.
    [[nodiscard]] QQuickWindow *mainWindow() const { return m_mainWindow; }
    [[nodiscard]] QQuickWindow *logWindow() const { return m_logWindow; }
    // The tray panel, made the first time it opens; null before.
    [[nodiscard]] QQuickWindow *panelWindow() const { return m_panelWindow; }

public Q_SLOTS:
    // Each shows the window, or brings it forward when it is open.
    void showMainWindow();
    void showLogWindow();

public:
    // Opens the tray's panel by the icon (at the pointer when the desktop does not tell where the
    // icon is), or closes it when open.
    void togglePanel(const QRect &iconGeometry);

    // Launch completion (the delegate), then the addresses the program was started with.
    void finishLaunching(const QStringList &arguments);
    // Another start handed its arguments over: addresses are carried out, and a start without
    // any brings the main window forward, with the start's activation token when it had one.
    void receive(const QStringList &arguments, const QString &activationToken = {});

    // Switches the interface language in place (none: follow the system); true when it changed.
    bool switchLanguage(const std::optional<QString> &code);
    // The setting of what closing the last window does: live on in the tray (where there is one).
    [[nodiscard]] bool keepsRunningInTray() const;

    // The tray's symbol for a playback state.
    [[nodiscard]] static QString traySymbol(const PlaybackState &state);

private:
    QQuickWindow *loadWindow(const char *file);
    // The engine and the main window with what watches them, made for loadScenes() and made again
    // after releaseScenes(); false when the main window does not load.
    bool buildScenes();
    // Made again when they were let go; whether the main window exists.
    bool ensureScenes();
    void makeTray();
    // The main window's menus ask for the other windows.
    void connectMenuCommands();
    // The tray panel's footer opens the main window and Settings, and quits.
    void connectPanel();
    void showAbout();

private Q_SLOTS:
    // Settings and About are made the first time they are asked for, then shown again.
    void showSettings();
    // The panel hid itself when it lost the focus.
    void panelLostFocus();

private:
    void retranslate();
    void printNewLogLines();

    std::shared_ptr<UserDefaults> m_defaults;
    std::unique_ptr<InterfaceLanguage> m_language;
    // Before the model, whose services use them: they go after it.
    std::unique_ptr<ImageCache> m_imageCache;
    std::unique_ptr<TrackLookup> m_trackLookup;
    std::shared_ptr<LogRelay> m_systemLog;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<TrayStayPolicy> m_policy;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_scenesLoaded = false;
    std::chrono::milliseconds m_sceneReleaseDelay;
    std::chrono::milliseconds m_startupTrimDelay;
    // Where the main window was last shown, for the one made after it is let go.
    std::optional<QRect> m_mainWindowGeometry;
    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_logWindow;
    QPointer<QQuickWindow> m_panelWindow;
    // When the panel last went away by losing the focus: a click on the tray icon takes the focus
    // first, so the toggle that click makes right after is the close, not a new open.
    std::optional<std::chrono::steady_clock::time_point> m_panelLostFocusAt;
    QPointer<QQuickWindow> m_settingsWindow;
    QPointer<QQuickWindow> m_aboutWindow;
    // The desktop widget's link, until it starts after the main window's first frame.
    QPointer<WidgetFolderBridge> m_widgetToStart;
    static constexpr std::chrono::milliseconds widgetStartLimit{2000};
    QAction *m_openAction = nullptr;
    QAction *m_logAction = nullptr;
    QAction *m_quitAction = nullptr;
    qsizetype m_printedLines = 0;
    QString m_lastPrinted;
};
