#pragma once

// The build's own programs (the player, the desktop widget) that a whole-program test starts, each
// kept until the test ends so that what it printed is read: a QML or meta-object warning in any of
// them fails the test.

#include "Support/PeerProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ProgramRuns {
public:
    // Starts the program of that name from the build folder; null when it cannot be started. It is
    // kept either way, so that last() stays the one asked for.
    PeerProcess *start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                       const QString &label);
    [[nodiscard]] bool isEmpty() const { return m_programs.empty(); }
    // The program started last.
    [[nodiscard]] PeerProcess &last() const { return *m_programs.back(); }
    // Stops every program and fails the running test on each warning one printed; then forgets them.
    void stopAndCheck();

private:
    std::vector<std::unique_ptr<PeerProcess>> m_programs;
};
