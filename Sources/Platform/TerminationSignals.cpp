/*
 * Brings SIGTERM and SIGINT from the signal handler into the Qt event loop through a pipe. The
 * handler only writes the signal's number, as little else may be done there; the notifier then
 * wakes readSignals(), which runs the callback or quits the application as ordinary code. The pipe
 * and the previous handlers are file-wide state, since a handler gets no object, so one object at
 * a time can be installed.
 */
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(signalsLog, "velumora.signals")

// The pipe's ends; -1 while no object is installed. The handler reads only the write end.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
struct sigaction previousTerm {};
struct sigaction previousInt {};

extern "C" void onTerminationSignal(int signal)
{
    // The handler can interrupt code that is about to read errno, and write() may change it.
    const int saved = errno;
    const int fd = writeEnd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a signal that will be read; nothing is lost by dropping this one.
        (void)::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (writeEnd >= 0) {
        qCWarning(signalsLog) << "Termination signals are already handled";
        return;
    }
    int ends[2];
    // Non-blocking at both ends: the handler must not hang on a full pipe, and the loop in
    // readSignals() ends when the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(signalsLog) << "No pipe for termination signals:" << strerror(errno);
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The first signal starts the orderly end; a second one meets the system's default.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    if (::sigaction(SIGTERM, &action, &previousTerm) != 0 || ::sigaction(SIGINT, &action, &previousInt) != 0) {
        qCWarning(signalsLog) << "Termination signals cannot be handled:" << strerror(errno);
        ::sigaction(SIGTERM, &previousTerm, nullptr);
        ::close(ends[0]);
        ::close(ends[1]);
        readEnd = -1;
        writeEnd = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    // The old handlers are back by now, so no new signal writes to the pipe. The notifier goes
    // before the descriptor it watches is closed.
    m_notifier.reset();
    const int fd = writeEnd;
    writeEnd = -1;
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readSignals()
{
    unsigned char byte = 0;
    while (::read(readEnd, &byte, 1) == 1) {
        const int signal = byte;
        qCInfo(signalsLog).noquote() << (signal == SIGINT ? "SIGINT" : "SIGTERM") << "received; quitting";
        if (m_onSignal)
            m_onSignal(signal);
        else
            QCoreApplication::quit();
    }
}
