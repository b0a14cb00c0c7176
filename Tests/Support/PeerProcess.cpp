/*
 * Runs one child program through QProcess and collects what it prints in a temporary file. A
 * successful start sets up both the log and the process object, and the methods for waiting,
 * describing and signalling work from those two. Liveness is polled through isRunning, and output
 * is read afresh from the log on each call, so neither needs a running event loop. Once a program
 * has been started, the same object refuses to start another.
 */
#include "Support/PeerProcess.h"

#include "Support/PeerTools.h"

#include <QDir>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

PeerProcess::PeerProcess(QString label)
    : m_label(std::move(label)), m_log(QDir::tempPath() + QStringLiteral("/velumora-peer-XXXXXX.log"))
{
}

PeerProcess::~PeerProcess()
{
    stop(1000);
}

Expected<void, PeerError> PeerProcess::start(const QString &program, const QStringList &arguments)
{
    return start(program, arguments, Options{});
}

Expected<void, PeerError> PeerProcess::start(const QString &program, const QStringList &arguments, const Options &options)
{
    if (m_process)
        return peerFailure(QStringLiteral("%1 was already started").arg(m_label));
    if (!m_log.open())
        return peerFailure(QStringLiteral("%1: cannot create a log file: %2").arg(m_label, m_log.errorString()));
    // Opening was needed only to create the file and give it a name. The child's streams and
    // output() open it by that name.
    m_log.close();

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(options.environment);
    if (!options.workingDirectory.isEmpty())
        m_process->setWorkingDirectory(options.workingDirectory);
    // A child that reads its input meets end of file at once instead of waiting.
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Both streams append to the log, so neither overwrites what the other wrote. A separate data
    // file is truncated, so it holds this run's output alone.
    m_process->setStandardOutputFile(options.standardOutputFile.isEmpty() ? m_log.fileName() : options.standardOutputFile,
                                     options.standardOutputFile.isEmpty() ? QIODevice::Append : QIODevice::Truncate);
    m_process->setStandardErrorFile(m_log.fileName(), QIODevice::Append);

    const bool drop = options.dropRootToNobody && runningAsRoot();
    // Looked up before the fork, because the child may make only plain system calls there and a
    // user database lookup is more than that.
    const uid_t user = nobodyUserId();
    const gid_t group = nobodyGroupId();
    const pid_t parent = getpid();
    // Runs in the child between fork and exec: system calls only. The parent-death signal is set
    // after the change of user, which would clear it.
    m_process->setChildProcessModifier([drop, user, group, parent] {
        // The order matters: after setuid the child no longer has the right to change its groups.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0))
            _exit(126);
        // Linux ties this signal to the thread that forked, so start belongs on a thread that
        // lives as long as the program should.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl ran, no signal would come; a changed parent id reveals
        // that case.
        if (getppid() != parent)
            _exit(125);
    });

    if (drop) {
        // Its log must be writable after the change of user; it is opened before it, but a program
        // may also reopen it by name.
        if (::chown(QFile::encodeName(m_log.fileName()).constData(), user, group) != 0)
            return peerFailure(QStringLiteral("%1: cannot hand its log to nobody").arg(m_label));
    }

    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        // Copied before the reset destroys its source. With the process object gone, describe
        // reports "not started" and start may be tried again.
        const QString error = m_process->errorString();
        m_process.reset();
        return peerFailure(QStringLiteral("%1: cannot start %2: %3").arg(m_label, program, error));
    }
    return {};
}

bool PeerProcess::isRunning() const
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return false;
    // Notices an exit even when no event loop has run since.
    return !m_process->waitForFinished(0);
}

qint64 PeerProcess::pid() const
{
    // QProcess gives 0 once the program has ended, so read the id before stopping it if it is
    // needed afterwards.
    return m_process ? m_process->processId() : 0;
}

QByteArray PeerProcess::output() const
{
    QFile log(m_log.fileName());
    if (m_log.fileName().isEmpty() || !log.open(QIODevice::ReadOnly))
        return {};
    return log.readAll();
}

QString PeerProcess::describe() const
{
    QString text = m_label;
    if (!m_process)
        text += QStringLiteral(" (not started)");
    else if (!isRunning())
        text += QStringLiteral(" (ended with %1 code %2)")
                    .arg(m_process->exitStatus() == QProcess::CrashExit ? QStringLiteral("signal") : QStringLiteral("exit"))
                    .arg(m_process->exitCode());
    const QByteArray log = output();
    // Keeps the last 3000 bytes: a log of 5000 loses its first 2000.
    if (!log.isEmpty())
        text += QStringLiteral(", log:\n") + QString::fromUtf8(log.right(3000));
    return text;
}

int PeerProcess::exitCode() const
{
    return m_process ? m_process->exitCode() : -1;
}

bool PeerProcess::waitForOutput(const QByteArray &text, int timeoutMs)
{
    bool found = false;
    PeerTools::waitFor([&] {
        found = output().contains(text);
        return found || !isRunning();
    }, timeoutMs);
    // The program may print the text and exit between the read and the isRunning check. The wait
    // then stops with found still false, and this last read finds the text.
    return found || output().contains(text);
}

bool PeerProcess::waitForExit(int timeoutMs)
{
    if (!m_process)
        return true;
    return PeerTools::waitFor([&] { return !isRunning(); }, timeoutMs);
}

void PeerProcess::stop(int graceMs)
{
    if (!m_process)
        return;
    if (isRunning()) {
        // A stopped process keeps SIGTERM pending, so the signal is sent first and the resume lets
        // it act. Without the resume a paused program would sit out the whole grace period.
        m_process->terminate();
        if (m_paused)
            resume();
        if (!m_process->waitForFinished(graceMs)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
}

void PeerProcess::kill()
{
    if (m_process && isRunning()) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void PeerProcess::pause()
{
    // The isRunning check comes first because processId is 0 after an exit, and signalling process
    // 0 would stop the test's own process group.
    if (m_process && isRunning() && ::kill(pid_t(m_process->processId()), SIGSTOP) == 0)
        m_paused = true;
}

void PeerProcess::resume()
{
    if (m_process && m_paused && ::kill(pid_t(m_process->processId()), SIGCONT) == 0)
        m_paused = false;
}

bool PeerProcess::runningAsRoot()
{
    return geteuid() == 0;
}

uint PeerProcess::nobodyUserId()
{
    const passwd *entry = getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

uint PeerProcess::nobodyGroupId()
{
    // Some systems have a group called nogroup; on others the primary group of nobody is taken.
    if (const group *entry = getgrnam("nogroup"))
        return entry->gr_gid;
    const passwd *entry = getpwnam("nobody");
    return entry ? entry->pw_gid : 65534;
}
