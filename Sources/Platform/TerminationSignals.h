#pragma once

// Ends the program the orderly way on SIGTERM (a desktop logout, a service manager) and SIGINT
// (Ctrl+C in a terminal): the signal handler only writes the signal's number to a pipe, and the
// event loop of the thread that made this object reads it and calls the handler there, by default
// QCoreApplication::quit(), so that the quit steps run as for a quit from the menu. After the first
// signal the system's own handling is back: a second Ctrl+C ends a program that hangs.
//
// One object at a time; destroying it puts back the handling it replaced.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; onSignal gets SIGTERM or SIGINT. Without one, the application quits.
    explicit TerminationSignals(std::function<void(int signal)> onSignal = {}, QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe or the handlers could not be set up; signals then act as without it.
    [[nodiscard]] bool isInstalled() const { return m_installed; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
};
