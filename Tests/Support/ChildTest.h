#pragma once

// A disabled test of the running test executable started as a child process, for what happens
// when a process ends (the application object going, static services stopping). Leak checks are
// off in the child: what a stopped service drops at the very end, when no event loop deletes
// anything any more, is no leak of the program's.
//
//     QProcess child;
//     ChildTest::start(child, QStringLiteral("Suite.DISABLED_Child"));
//     ASSERT_TRUE(child.waitForStarted(10000));

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace ChildTest {

void start(QProcess &child, const QString &test, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

} // namespace ChildTest
