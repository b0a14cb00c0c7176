#pragma once

// The program's update policy. Velumora is updated by the system's package manager, so it never
// updates itself: the policy reports that self-updating is not supported, its start does nothing,
// and the views show no update command or setting. The answers an update back end would ask for
// (whether a check may run, whether the relaunch after an installation waits for a recording,
// the outcome of a check) are kept with their log lines, so that one could be attached here.
//
// One instance per process (shared()), on the main thread.

#include "VelumoraCore/Expected.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

class AppUpdater : public QObject {
    Q_OBJECT

    Q_PROPERTY(bool isSupported
                   READ supported
                   CONSTANT)
    Q_PROPERTY(bool hasController
                   READ hasController
                   CONSTANT)
    Q_PROPERTY(bool canCheckForUpdates
                   READ canCheckForUpdates
                   NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecks
                   READ automaticallyChecks
                   WRITE setAutomaticallyChecks
                   NOTIFY automaticallyChecksChanged)

public:
    // The kinds of check an update back end starts.
    enum class CheckKind {
        // Asked for by the user.
        userInitiated,
        // Started by the back end on its own schedule.
        background,
        // Reads what is available without offering to install it.
        information,
    };

    // A background check refused while something is being recorded.
    struct CheckRefused {
        QString domain;
        qint64 code = 0;
        QString description;
        bool operator==(const CheckRefused &) const = default;
    };

    static constexpr std::chrono::milliseconds installPollInterval{5000};

    // A policy of its own; the program uses shared(). Tests shorten the wait for a recording's end.
    explicit AppUpdater(std::chrono::milliseconds installPoll = installPollInterval, QObject *parent = nullptr);
    ~AppUpdater() override;

    [[nodiscard]] static AppUpdater &shared();

    // Always false: updates come from the system's package manager.
    [[nodiscard]] static bool isSupported();
    // "uk" when the program runs in Ukrainian, "en" otherwise: the language of the update feed,
    // the release notes and the web links. Follows the default locale, which the interface
    // language sets.
    [[nodiscard]] static QString siteLanguage();
    // The program's localization ("uk" or "en") that comes first in the preferred languages,
    // matched by their language part; none when neither is among them.
    [[nodiscard]] static std::optional<QString> preferredLocalization(const QStringList &uiLanguages);

    [[nodiscard]] bool supported() const { return isSupported(); }
    // Whether an update back end has been started; never in this program.
    [[nodiscard]] bool hasController() const { return false; }
    [[nodiscard]] bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    [[nodiscard]] bool automaticallyChecks() const { return m_automaticallyChecks; }
    // Without a back end the value only changes here.
    void setAutomaticallyChecks(bool on);

    // Hooks the owner sets before start(). Whether anything is being recorded: a continuous
    // recording, a song being saved, or a scheduled recording that runs (the model's
    // isBusyRecording), so that no relaunch cuts a recording short.
    std::function<bool()> isBusyRecording = [] { return false; };
    // Called just before the program relaunches after an installation.
    std::function<void()> willRelaunch = [] {};
    // Receives every "updates: " log line, after the system log.
    std::function<void(const QString &)> log = [](const QString &) {};

    // Starts the update back end once; without support it returns at once and logs nothing.
    void start();
    // A check the user asked for: brings the program to the front; without a back end nothing more.
    void checkForUpdates();

    // --- answers to an update back end ---

    // The feed address with the site language as its "lang" item; none without a configured
    // address or when it is no address.
    [[nodiscard]] std::optional<QString> feedAddress(const std::optional<QString> &configured) const;
    // Every check may run but a background one while something is recorded.
    [[nodiscard]] Expected<void, CheckRefused> mayCheck(CheckKind kind);
    // True, and the installation waits for the recording to end, while something is recorded;
    // install is then called on the main thread within one poll interval of its end.
    [[nodiscard]] bool shouldPostponeRelaunch(const QString &displayVersion, std::function<void()> install);
    void updaterWillRelaunch();
    void foundUpdate(const QString &displayVersion, const QString &version);
    void foundNoUpdate();
    void checkEnded(const QString &errorDescription);

    // Whether an installation waits for a recording to end.
    [[nodiscard]] bool isPostponed() const;

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksChanged();
    // The program should bring its main window to the front.
    void activationRequested();

private:
    void write(const QString &line);
    [[nodiscard]] bool busy() const;
    void installWhenNotRecording(std::function<void()> install);

    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecks = false;
    std::chrono::milliseconds m_installPoll;
    // The wait for a recording to end, and the installation it holds back.
    std::unique_ptr<QTimer> m_postponed;
    std::function<void()> m_install;
};
