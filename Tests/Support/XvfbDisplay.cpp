/*
 * Runs a private Xvfb server and points this process's DISPLAY and XAUTHORITY at it. start() makes
 * a random cookie, forks the server, reads the display number from a pipe and exports the
 * variables last. stop() puts them back and ends the server; the destructor calls it, and so does
 * start() when it fails after the fork. prepareProcess() keeps one display for the whole process
 * when DISPLAY is empty, and a failure there is what unavailableReason() reports. X clients find
 * the server through the environment, so they must connect after start().
 */
#include "Support/XvfbDisplay.h"

#include "Support/PeerTools.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int startTimeoutMs = 15000;

bool processRequested = false;
// Owns the display started by prepareProcess(); its destructor ends the server when the process
// exits normally.
std::unique_ptr<XvfbDisplay> processDisplay;
QString processProblem;

// One entry of an X authority file: any address (FamilyWild), the display number, and a
// MIT-MAGIC-COOKIE-1. The server ignores the number; clients look it up by it.
QByteArray authorityEntry(const QByteArray &number, const QByteArray &cookie)
{
    QByteArray entry;
    // Writes a 16-bit length, high byte first, and then the bytes: the 18 characters of
    // MIT-MAGIC-COOKIE-1 are preceded by 0 and 18.
    const auto field = [&entry](const QByteArray &bytes) {
        entry.append(char((bytes.size() >> 8) & 0xff));
        entry.append(char(bytes.size() & 0xff));
        entry.append(bytes);
    };
    // The family is a bare 16-bit number, 0xffff, with no length in front, unlike the four fields
    // after it.
    entry.append(char(0xff));
    entry.append(char(0xff));
    field(QByteArray());
    field(number);
    field(QByteArrayLiteral("MIT-MAGIC-COOKIE-1"));
    field(cookie);
    return entry;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The file is closed when it goes out of scope, which writes out its buffer before the server
    // or a client opens it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

XvfbDisplay::XvfbDisplay() = default;

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

QStringList XvfbDisplay::programs()
{
    return {QStringLiteral("Xvfb")};
}

Expected<void, PeerError> XvfbDisplay::start(QSize screen)
{
    if (m_pid > 0)
        return peerFailure(QStringLiteral("Xvfb is already running on %1").arg(m_display));
    const QString program = PeerTools::findProgram(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage(programs()));
    if (!m_folder.isValid())
        return peerFailure(QStringLiteral("no temporary folder for Xvfb"));

    QByteArray cookie(16, '\0');
    for (char &byte : cookie)
        byte = char(QRandomGenerator::global()->bounded(256));
    // Two files with the same cookie: the server needs its own before it starts, while the
    // clients' entry must hold the display number, known only afterwards.
    const QString serverAuthority = m_folder.filePath(QStringLiteral("server-authority"));
    const QString clientAuthority = m_folder.filePath(QStringLiteral("client-authority"));
    const QString log = m_folder.filePath(QStringLiteral("xvfb.log"));
    if (!writeFile(serverAuthority, authorityEntry("0", cookie)))
        return peerFailure(QStringLiteral("cannot write the X authority file"));

    int numberPipe[2];
    if (pipe(numberPipe) != 0)
        return peerFailure(QStringLiteral("no pipe for Xvfb's display number"));
    // These strings are built before fork(), because the child of a process that may have other
    // threads must not allocate memory before it calls execl().
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray authorityPath = QFile::encodeName(serverAuthority);
    const QByteArray logPath = QFile::encodeName(log);
    const QByteArray screenSpec = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toUtf8();
    // The child inherits the pipe's write end under the same number, and pipe() sets no
    // close-on-exec flag, so Xvfb can still write to it after execl().
    const QByteArray fd = QByteArray::number(numberPipe[1]);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(numberPipe[0]);
        close(numberPipe[1]);
        return peerFailure(QStringLiteral("cannot start Xvfb: fork failed"));
    }
    if (pid == 0) {
        // The child: system calls only, then the server. It ends with the test process.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl() took effect, and then no signal would come. A
        // changed parent id shows this.
        if (getppid() != parent)
            _exit(127);
        close(numberPipe[0]);
        const int output = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
        }
        execl(programPath.constData(), "Xvfb", "-displayfd", fd.constData(), "-auth", authorityPath.constData(),
              "-nolisten", "tcp", "-noreset", "-screen", "0", screenSpec.constData(), static_cast<char *>(nullptr));
        // Reached only when execl() fails. _exit() skips the exit handlers and buffered output
        // that the child copied from the test process.
        _exit(127);
    }
    // The parent's copy of the write end must go, or read() would not see the end of the pipe when
    // the server dies early.
    close(numberPipe[1]);
    m_pid = pid;

    // Xvfb writes the display number it took, and a line feed, once it accepts clients.
    QByteArray number;
    pollfd reader{numberPipe[0], POLLIN, 0};
    // Each round counts as 100 ms even when poll() returns sooner, so there are at most 150
    // rounds. The number may come in pieces, so reading goes on until the line feed.
    for (int waited = 0; waited < startTimeoutMs && !number.endsWith('\n');) {
        const int ready = poll(&reader, 1, 100);
        waited += 100;
        if (ready > 0) {
            char buffer[16];
            const ssize_t got = read(numberPipe[0], buffer, sizeof buffer);
            // Zero bytes mean that the write end is closed, as when the server has exited, so
            // waiting longer is useless.
            if (got <= 0)
                break;
            number.append(buffer, got);
        } else if (ready < 0 && errno != EINTR) {
            break;
        }
    }
    close(numberPipe[0]);
    number = number.trimmed();
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber) {
        QFile file(log);
        const QByteArray said = file.open(QIODevice::ReadOnly) ? file.readAll().right(600) : QByteArray();
        stop();
        return peerFailure(QStringLiteral("Xvfb did not start: %1").arg(QString::fromUtf8(said)));
    }
    if (!writeFile(clientAuthority, authorityEntry(number, cookie))) {
        stop();
        return peerFailure(QStringLiteral("cannot write the X authority file"));
    }

    m_display = u':' + QString::fromLatin1(number);
    // Saved only when set, so that stop() can tell a variable it must unset again from one that
    // was set but empty.
    if (qEnvironmentVariableIsSet("DISPLAY"))
        m_savedDisplay = qgetenv("DISPLAY");
    if (qEnvironmentVariableIsSet("XAUTHORITY"))
        m_savedAuthority = qgetenv("XAUTHORITY");
    qputenv("DISPLAY", m_display.toUtf8());
    qputenv("XAUTHORITY", QFile::encodeName(clientAuthority));
    // Set only now, so a stop() after an earlier failure ends the server and leaves the
    // environment alone.
    m_exported = true;
    return {};
}

void XvfbDisplay::stop()
{
    if (m_exported) {
        if (m_savedDisplay)
            qputenv("DISPLAY", *m_savedDisplay);
        else
            qunsetenv("DISPLAY");
        if (m_savedAuthority)
            qputenv("XAUTHORITY", *m_savedAuthority);
        else
            qunsetenv("XAUTHORITY");
        m_exported = false;
    }
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Gives the server 50 waits of 20 ms, about a second, to end by itself.
        for (int i = 0; i < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            usleep(20000);
        // If the loop has already collected the child, this returns -1 and not 0, so SIGKILL is
        // not sent to a process id that is no longer ours.
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        // Lets start() be used again and makes a second stop() do nothing here.
        m_pid = -1;
    }
    m_display.clear();
}

bool XvfbDisplay::requestForProcess()
{
    processRequested = true;
    return true;
}

bool XvfbDisplay::requested()
{
    return processRequested;
}

void XvfbDisplay::prepareProcess()
{
    // A display that is already named is used as it is; an empty DISPLAY counts as none.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (const QString missing = PeerTools::missingProgramMessage(programs()); !missing.isEmpty()) {
        processProblem = missing;
        return;
    }
    // Held locally until it runs: after a failure it is destroyed here and processDisplay stays
    // null.
    auto display = std::make_unique<XvfbDisplay>();
    if (const auto started = display->start(); !started) {
        processProblem = started.error().message;
        return;
    }
    processDisplay = std::move(display);
}

QString XvfbDisplay::unavailableReason()
{
    if (!processProblem.isEmpty())
        return processProblem;
    // Qt's offscreen platform does not draw to an X server, so a DISPLAY that is set makes no
    // difference there.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return QStringLiteral("no X display for window screenshots (Xvfb not started)");
    return {};
}
