// The live check's verdicts from a test's outcome, and which run's answer counts.

#include "ScriptedStreamTester.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/ViewModels/StreamCheck.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using State = StreamCheck::State;
using Outcome = StreamTester::Outcome;

// The order of the arguments puts what decides the verdict first; the rest default to none, so a
// row names only what it is about.
Outcome outcome(double seconds, std::optional<QString> error, std::optional<QString> format = std::nullopt,
                std::optional<qint64> bitrate = std::nullopt, std::optional<QString> name = std::nullopt)
{
    Outcome o;
    o.decodedSeconds = seconds;
    o.error = std::move(error);
    o.format = std::move(format);
    o.bitrate = bitrate;
    o.serverName = std::move(name);
    return o;
}

TEST(StreamCheckTest, Verdicts)
{
    // An error decides first: 1.2 seconds of audio with an error still fail. Without one, any time
    // above zero passes, even 0.5. A server name is trimmed, one of blanks alone counts as none,
    // and a failed verdict drops the name even when the server sent one.
    const struct {
        const char *name;
        Outcome outcome;
        StreamCheck::Verdict verdict;
    } cases[] = {
        {"format and bit rate", outcome(2, std::nullopt, QStringLiteral("MP3, 44100 Hz, 2 ch"), 128, QStringLiteral("  Test FM\n")),
         {State::ok, QStringLiteral("MP3, 44100 Hz, 2 ch · 128 кбіт/с"), QStringLiteral("Test FM")}},
        {"bit rate alone, no separator", outcome(2, std::nullopt, std::nullopt, 64), {State::ok, QStringLiteral("64 кбіт/с"), std::nullopt}},
        {"format alone", outcome(2, std::nullopt, QStringLiteral("AAC, 48000 Hz, 2 ch")), {State::ok, QStringLiteral("AAC, 48000 Hz, 2 ch"), std::nullopt}},
        {"neither: empty text", outcome(0.5, std::nullopt), {State::ok, QString(), std::nullopt}},
        {"a name of blanks is none", outcome(2, std::nullopt, std::nullopt, std::nullopt, QStringLiteral(" \t\r\n ")), {State::ok, QString(), std::nullopt}},
        {"audio and an error fails", outcome(1.2, QStringLiteral("closed by server"), QStringLiteral("MP3, 44100 Hz, 2 ch"), 128, QStringLiteral("FM")),
         {State::failed, QStringLiteral("closed by server"), std::nullopt}},
        {"no audio, with the reason", outcome(0, QStringLiteral("Сервер не відповідає")), {State::failed, QStringLiteral("Сервер не відповідає"), std::nullopt}},
        {"no audio, no reason", outcome(0, std::nullopt, QStringLiteral("MP3"), 128), {State::failed, QStringLiteral("За адресою немає звуку"), std::nullopt}},
        {"negative seconds are none", outcome(-1, std::nullopt), {State::failed, QStringLiteral("За адресою немає звуку"), std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StreamCheck::judge(c.outcome), c.verdict);
    }
}

class StreamCheckRuns : public testing::Test {
protected:
    // Shared with the check and declared before it, because the check is built from it. The
    // fixture's own share lets a test look at the runs after a check is gone.
    std::shared_ptr<ScriptedStreamTester> tester = std::make_shared<ScriptedStreamTester>();
    StreamCheck check {tester};
    // One entry for each call of the callback, with none for a check that heard no name, so the
    // size tells how often it was called.
    QList<std::optional<QString>> found;
    StreamCheck::Found collect()
    {
        return [this](const std::optional<QString> &name) { found.append(name); };
    }
};

TEST_F(StreamCheckRuns, WithoutAnAddressNothingChanges)
{
    // The spy shows that not even a passing change to running is announced when there is no
    // address.
    QSignalSpy changes(&check, &StreamCheck::stateChanged);
    check.run(std::nullopt, collect());
    EXPECT_EQ(check.state(), State::idle);
    EXPECT_TRUE(tester->started.isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(StreamCheckRuns, ARunGoesFromRunningToItsVerdictAndHandsOnTheName)
{
    QSignalSpy changes(&check, &StreamCheck::stateChanged);
    check.run(QUrl(QStringLiteral("http://radio.example/live")), collect());
    EXPECT_EQ(check.state(), State::running);
    // The tester must have been asked before the entry at index 0 is read.
    ASSERT_EQ(tester->started.size(), 1);
    EXPECT_EQ(tester->started.at(0).url, QUrl(QStringLiteral("http://radio.example/live")));
    EXPECT_EQ(tester->started.at(0).seconds, 2.0);

    // Here finish() plays the tester's answer to the run with that index. Its result tells whether
    // the answer was still taken: true here, false for a dropped run in the tests below.
    ASSERT_TRUE(tester->finish(0, outcome(2, std::nullopt, QStringLiteral("MP3, 44100 Hz, 1 ch"), 128, QStringLiteral("Test FM"))));
    EXPECT_EQ(check.state(), State::ok);
    EXPECT_EQ(check.text(), QStringLiteral("MP3, 44100 Hz, 1 ch · 128 кбіт/с"));
    EXPECT_EQ(found, (QList<std::optional<QString>> {QStringLiteral("Test FM")}));
    // One change to running and one to the verdict.
    EXPECT_EQ(changes.count(), 2);

    // The same verdict again announces nothing; a failure calls no callback.
    check.run(QUrl(QStringLiteral("http://radio.example/live")), collect());
    ASSERT_TRUE(tester->finish(1, outcome(2, std::nullopt, QStringLiteral("MP3, 44100 Hz, 1 ch"), 128)));
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(found.last(), std::nullopt) << "no name reaches found as none";
    // The third run fails, so found keeps its two entries: the callback belongs to successful
    // checks, and a failure must not pass for a stream without a name.
    check.run(QUrl(QStringLiteral("http://radio.example/live")), collect());
    ASSERT_TRUE(tester->finish(2, outcome(0, QStringLiteral("Сервер не відповідає"))));
    EXPECT_EQ(check.state(), State::failed);
    EXPECT_EQ(check.text(), QStringLiteral("Сервер не відповідає"));
    EXPECT_EQ(found.size(), 2);
}

TEST_F(StreamCheckRuns, ALateAnswerOfAnOlderRunIsIgnored)
{
    check.run(QUrl(QStringLiteral("http://a.example/one")), collect());
    // Starting a second run while the first is open cancels the first, so two answers never
    // compete for the state.
    check.run(QUrl(QStringLiteral("http://a.example/two")), collect());
    EXPECT_TRUE(tester->isDropped(0)) << "the older run is cancelled";
    EXPECT_FALSE(tester->finish(0, outcome(2, std::nullopt, QStringLiteral("old"), std::nullopt, QStringLiteral("Old FM"))));
    // Still running, for the second address: the old answer neither ended the check nor handed on
    // Old FM.
    EXPECT_EQ(check.state(), State::running);
    ASSERT_TRUE(tester->finish(1, outcome(0, QStringLiteral("Connection refused"))));
    EXPECT_EQ(check.state(), State::failed);
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(StreamCheckRuns, ResetDropsTheRunAndGoesBackToIdle)
{
    check.run(QUrl(QStringLiteral("http://a.example/one")), collect());
    // The reset comes before any answer, so the run has to be dropped as well; otherwise its late
    // verdict would replace idle.
    check.reset();
    EXPECT_EQ(check.state(), State::idle);
    EXPECT_TRUE(tester->isDropped(0));
    EXPECT_FALSE(tester->finish(0, outcome(2, std::nullopt, QStringLiteral("MP3"), std::nullopt, QStringLiteral("FM"))));
    EXPECT_EQ(check.state(), State::idle);
    EXPECT_TRUE(found.isEmpty());
}

TEST_F(StreamCheckRuns, DestroyingTheCheckDropsItsRun)
{
    {
        // The inner scope ends the check while its run is open. An answer after that would reach a
        // destroyed object, so the destructor has to drop the run.
        StreamCheck closing(tester);
        closing.run(QUrl(QStringLiteral("http://a.example/one")), collect());
    }
    ASSERT_EQ(tester->started.size(), 1);
    EXPECT_TRUE(tester->isDropped(0));
}

TEST(StreamCheckDefaultTester, WithoutAProbeACheckHearsNothing)
{
    StreamCheck check(nullptr);
    // The empty callback is never called here, because the check ends in failure.
    check.run(QUrl(QStringLiteral("http://a.example/one")), {});
    // Even with nothing to listen with, the answer doesn't come from within run(): a caller sees
    // running first, as with a real tester.
    EXPECT_EQ(check.state(), State::running);
    // Runs the event loop until the verdict arrives, and gives false if it doesn't come within the
    // default timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return check.state() != State::running; }));
    EXPECT_EQ(check.state(), State::failed);
    EXPECT_EQ(check.text(), QStringLiteral("За адресою немає звуку"));
}

} // namespace
