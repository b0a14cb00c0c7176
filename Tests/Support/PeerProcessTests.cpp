// The child-process wrapper under every peer, with the shell and coreutils as children.
#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString shell = QStringLiteral("/bin/sh");

// Whether the process is gone (a zombie whose parent died counts: it runs no more).
bool ended(qint64 pid)
{
    // Without a stat file in /proc the process no longer exists.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one is sought. In "42 (sleep) Z 1" it is at index 9, and the state letter follows two
    // places on, at 11. Text without any parenthesis counts as ended.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

TEST(PeerProcess, LogHoldsStandardOutputAndError)
{
    PeerProcess process(QStringLiteral("talker"));
    // One line to each stream and an unusual exit code, so that a default of 0 could not pass for
    // it.
    const auto started = process.start(shell, {QStringLiteral("-c"), QStringLiteral("echo to-out; echo to-err >&2; exit 3")});
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(process.waitForExit(10000));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(process.output().contains("to-out"));
    EXPECT_TRUE(process.output().contains("to-err"));
    EXPECT_TRUE(process.describe().contains(QStringLiteral("talker (ended with exit code 3)"))) << process.describe().toStdString();
}

TEST(PeerProcess, DataOutputGoesToItsOwnFile)
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    PeerProcess process(QStringLiteral("writer"));
    PeerProcess::Options options;
    options.standardOutputFile = data;
    const auto started = process.start(shell, {QStringLiteral("-c"), QStringLiteral("printf payload; echo note >&2")}, options);
    ASSERT_TRUE(started) << started.error();
    ASSERT_TRUE(process.waitForExit(10000));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "payload");
    // Comparing the whole log, not just searching it, shows that the payload did not land there as
    // well. The trim removes the newline echo adds.
    EXPECT_EQ(process.output().trimmed(), "note");
}

TEST(PeerProcess, WaitsForALineAndGivesUpWhenTheProgramEnds)
{
    PeerProcess ready(QStringLiteral("ready"));
    // The delay makes the wait begin before the text is there. With exec, sleep takes over the
    // shell's process id, so ending the process leaves no separate sleep behind.
    ASSERT_TRUE(ready.start(shell, {QStringLiteral("-c"), QStringLiteral("sleep 0.2; echo listening; exec sleep 30")}));
    EXPECT_TRUE(ready.waitForOutput("listening", 10000));
    EXPECT_TRUE(ready.isRunning());

    PeerProcess quitter(QStringLiteral("quitter"));
    ASSERT_TRUE(quitter.start(shell, {QStringLiteral("-c"), QStringLiteral("echo something else")}));
    QElapsedTimer clock;
    clock.start();
    // The timeout is twice the limit checked below, so only a return caused by the program's exit
    // passes.
    EXPECT_FALSE(quitter.waitForOutput("listening", 20000));
    EXPECT_LT(clock.elapsed(), 10000) << "no waiting for a program that has ended";
}

TEST(PeerProcess, StopEndsEvenAProgramThatIgnoresTerm)
{
    PeerProcess stubborn(QStringLiteral("stubborn"));
    // An ignored signal stays ignored across exec, so sleep ignores SIGTERM too. The word "armed"
    // is printed after the trap is set; waiting for it keeps stop from arriving too early.
    ASSERT_TRUE(stubborn.start(shell, {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo armed; exec sleep 30")}));
    ASSERT_TRUE(stubborn.waitForOutput("armed", 10000));
    // Read now, since pid() gives 0 after the stop.
    const qint64 pid = stubborn.pid();
    // After 200 ms without an exit, stop has to fall back on SIGKILL.
    stubborn.stop(200);
    EXPECT_FALSE(stubborn.isRunning());
    EXPECT_TRUE(ended(pid));
}

TEST(PeerProcess, PausedProgramDoesNothingUntilResumed)
{
    PeerProcess counter(QStringLiteral("counter"));
    ASSERT_TRUE(counter.start(shell, {QStringLiteral("-c"), QStringLiteral("while :; do echo tick; sleep 0.02; done")}));
    ASSERT_TRUE(counter.waitForOutput("tick", 10000));
    // SIGSTOP reaches the shell alone. A sleep it has started may run out, but the loop cannot go
    // on to the next echo.
    counter.pause();
    // A tick already under way may still land.
    QTest::qWait(100);
    const qsizetype frozen = counter.output().size();
    // At a tick about every 20 ms, a shell still running would add several lines in this time.
    QTest::qWait(300);
    EXPECT_EQ(counter.output().size(), frozen);
    counter.resume();
    EXPECT_TRUE(PeerTools::waitFor([&] { return counter.output().size() > frozen; }, 10000));

    // Stopping a paused program works too.
    counter.pause();
    const qint64 pid = counter.pid();
    counter.stop(2000);
    EXPECT_TRUE(ended(pid));
}

TEST(PeerProcess, RootDropsToNobodyWhenAsked)
{
    PeerProcess who(QStringLiteral("id"));
    PeerProcess::Options options;
    options.dropRootToNobody = true;
    ASSERT_TRUE(who.start(QStringLiteral("/usr/bin/id"), {QStringLiteral("-u")}, options));
    ASSERT_TRUE(who.waitForExit(10000));
    // Without root the option has no effect, so the program keeps the test's own user.
    const uint expected = PeerProcess::runningAsRoot() ? PeerProcess::nobodyUserId() : uint(geteuid());
    EXPECT_EQ(who.output().trimmed().toUInt(), expected);

    // The same program without the option must keep the user even when the test runs as root.
    PeerProcess same(QStringLiteral("id"));
    ASSERT_TRUE(same.start(QStringLiteral("/usr/bin/id"), {QStringLiteral("-u")}));
    ASSERT_TRUE(same.waitForExit(10000));
    EXPECT_EQ(same.output().trimmed().toUInt(), uint(geteuid()));
}

TEST(PeerProcess, MissingProgramFailsToStart)
{
    PeerProcess missing(QStringLiteral("missing"));
    // An absolute path with no file behind it makes the exec itself fail, whatever PATH holds.
    const auto started = missing.start(QStringLiteral("/nonexistent/velumora-no-such-program"), {});
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().message.contains(QStringLiteral("missing")));
    EXPECT_FALSE(missing.isRunning());
}

TEST(PeerProcess, ProgramsEndWithTheObject)
{
    qint64 pid = 0;
    {
        PeerProcess sleeper(QStringLiteral("sleeper"));
        ASSERT_TRUE(sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
        // Copied out of the scope, because the object that knows the id is destroyed at its end.
        pid = sleeper.pid();
        EXPECT_FALSE(ended(pid));
    }
    EXPECT_TRUE(ended(pid));
}

TEST(PeerProcessDeathTest, ProgramsEndWhenTheTestProcessDies)
{
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("pid"));
    // The dying side leaves its log behind: in this folder, which goes.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    QElapsedTimer clock;
    clock.start();
    // The statement runs in a separate process, so the child's id has to come back through a file.
    // Since abort runs no destructors, only the parent-death signal is left to end the sleep.
    EXPECT_DEATH(
        {
            PeerProcess sleeper(QStringLiteral("orphan"));
            if (sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("120")})) {
                // The file closes at the end of this block, which flushes the id to disk before
                // the abort.
                QFile file(pidFile);
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray::number(sleeper.pid()));
            }
            std::abort();
        },
        "");
    // The death test waits for everyone holding its pipe: a peer that kept it would show here.
    EXPECT_LT(clock.elapsed(), 60000);
    // Puts the variable back so that later tests create their temporary files where they did
    // before.
    if (savedTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().toLongLong();
    ASSERT_GT(pid, 0);
    // The kernel ends the sleep on its own time after the parent's death, so this polls rather
    // than checking once.
    EXPECT_TRUE(PeerTools::waitFor([&] { return ended(pid); }, 10000)) << "sleep " << pid << " outlived its test";
}

} // namespace
