#pragma once

// A child program a test peer runs. It never outlives the test: the destructor ends it, and the
// kernel ends it too should the test process die first (parent-death signal), so a crashed or
// killed test leaves no daemons behind. Its standard output and error go to a log file rather than
// a pipe, so a chatty peer never blocks while the test is busy outside the event loop.

#include "Support/PeerError.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

class PeerProcess {
public:
    struct Options {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString workingDirectory;
        // When the test runs as root, run the program as nobody (for daemons that refuse root).
        bool dropRootToNobody = false;
        // When set, standard output goes to this file instead of the log (for programs whose
        // output is data); standard error still goes to the log.
        QString standardOutputFile;
    };

    explicit PeerProcess(QString label);
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts the program; fails when it cannot be started. A program that exits at once is only
    // seen by the next isRunning / waitForExit.
    Expected<void, PeerError> start(const QString &program, const QStringList &arguments);
    Expected<void, PeerError> start(const QString &program, const QStringList &arguments, const Options &options);

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] qint64 pid() const;
    [[nodiscard]] const QString &label() const { return m_label; }
    // Everything the program wrote to its log so far.
    [[nodiscard]] QByteArray output() const;
    // The label, how the program ended (if it did) and the end of its log, for failure messages.
    [[nodiscard]] QString describe() const;
    [[nodiscard]] int exitCode() const;

    // Runs Qt events until the log contains `text`; false on timeout or when the program ended.
    bool waitForOutput(const QByteArray &text, int timeoutMs);
    // Waits for the program to end by itself; true when it has.
    bool waitForExit(int timeoutMs);

    // Asks the program to end (SIGTERM), then kills it when it has not ended after `graceMs`.
    void stop(int graceMs = 2000);
    // Ends it at once (SIGKILL), as a crash would.
    void kill();
    // Freezes and thaws it (SIGSTOP / SIGCONT): a peer that hangs without closing its sockets.
    void pause();
    void resume();

    // Whether this test process runs as root; nobody's user and group ids.
    [[nodiscard]] static bool runningAsRoot();
    [[nodiscard]] static uint nobodyUserId();
    [[nodiscard]] static uint nobodyGroupId();

private:
    QString m_label;
    QTemporaryFile m_log;
    std::unique_ptr<QProcess> m_process;
    bool m_paused = false;
};
