/*
 * Runs the current test executable again, filtered to one test, with both output channels merged.
 */
#include "Support/ChildTest.h"

#include <QCoreApplication>
#include <QStringList>

namespace ChildTest {

void start(QProcess &child, const QString &test, QProcessEnvironment environment)
{
    // The caller's options are kept and the new one is appended: "abort_on_error=1" becomes
    // "abort_on_error=1:detect_leaks=0".
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
}

} // namespace ChildTest
