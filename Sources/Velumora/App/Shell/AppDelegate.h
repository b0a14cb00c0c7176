#pragma once

// The application-level events that no window covers: the end of launch (the window policy, the
// resume after a relaunch), the end of the program (recordings finished, the widget link told)
// and the program's own addresses opened (widget commands).
// It reaches the model only through a weak, process-wide reference that the application sets.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class AppModel;
class TrayStayPolicy;

class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // Asks the next launch to resume the station that played; read and removed at launch.
    static constexpr char relaunchedForUpdateKey[] = "relaunchedForUpdate";
    // Passed by the program to itself when it starts again in another interface language.
    static constexpr char languageRelaunchArgument[] = "--language-relaunch";

    explicit AppDelegate(QObject *parent = nullptr);

    // The one model, held weakly; null before it is made and once it is gone.
    [[nodiscard]] static AppModel *model();
    static void setModel(AppModel *model);

    // Launch completion, in order: the window policy starts; a relaunch is resumed.
    void didFinishLaunching(const QStringList &arguments, TrayStayPolicy *policy);
    // Closing every window does not by itself end the program: the window policy decides.
    [[nodiscard]] static bool shouldTerminateAfterLastWindowClosed() { return false; }
    // The program ends: running recordings are closed and listed, the widget link is told.
    void willTerminate();
    // Addresses of the program's scheme, in order; anything that is no widget command is ignored.
    void open(const QList<QUrl> &urls);
    // The same for command-line arguments and hand-overs: each argument read as an address.
    void openArguments(const QStringList &arguments);

    // Opens the Settings window on its General tab; set by whoever makes that window.
    std::function<void()> showSettings;

private:
    static QPointer<AppModel> s_model;
};
