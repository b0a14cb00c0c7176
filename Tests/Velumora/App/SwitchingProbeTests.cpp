// The switching self test's watch over a scripted output: the count of rounds, the summary, and
// the hang it reports when a round stalls on purpose.

#include "Velumora/App/SelfTests/SwitchingProbe.h"

#include "Platform/AudioFormat.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>

using namespace std::chrono_literals;

namespace {

// Stands in for the audio output: it counts what the probe asks of it and can hold one round
// inside reset(). The counters are atomic because the rounds, the drawing and the test's checks
// are not all on one thread.
class ScriptedOutput final : public SwitchingProbe::Target {
public:
    [[nodiscard]] PCMBufferRef makeBuffer(quint32 frames) override
    {
        if (refuseBuffers)
            return nullptr;
        // The NaN fill makes silence something the probe has to write: NaN never equals 0, so a
        // sample left untouched is caught in schedule().
        PCMBufferRef buffer = PCMBuffer::make(*AudioFormat::pcm(44100, 2), frames);
        // What memory fresh from the allocator may hold.
        for (quint32 plane = 0; plane < buffer->bufferCount(); ++plane)
            std::fill_n(buffer->floatChannelData(plane), std::size_t(frames) * buffer->stride(), std::nanf(""));
        return buffer;
    }
    void schedule(const PCMBufferRef &buffer) override
    {
        ++schedules;
        // The length in use is checked apart from the samples, since a buffer of length 0 would
        // pass the silence check below with nothing to compare.
        if (buffer->frameLength() != SwitchingProbe::bufferFrames)
            ++wrongLengths;
        // Counted by plane, not by buffer. The stride widens the range so that interleaved
        // channels are covered too.
        for (quint32 plane = 0; plane < buffer->bufferCount(); ++plane) {
            const float *samples = buffer->floatChannelData(plane);
            if (!std::all_of(samples, samples + std::size_t(buffer->frameLength()) * buffer->stride(), [](float v) { return v == 0.0F; }))
                ++unsilent;
        }
    }
    void play() override { ++plays; }
    void reset() override
    {
        // The count rises before the wait, so resets already includes the stalled one. The first
        // reset is number 1, which is why a stallAtReset of 0 never matches.
        if (++resets == stallAtReset) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [&] { return m_release; });
        }
    }
    void draw(double time) override
    {
        // An equal time counts as backward too, and as lastDrawn starts at 0 the first draw must
        // come with a time above 0.
        if (time <= lastDrawn)
            ++backwardDraws;
        lastDrawn = time;
        ++draws;
    }
    void stop() override { ++stops; }

    // Lets the stalled reset() return. The flag stays set, so a release that comes before the
    // stall makes the later wait pass at once.
    void release()
    {
        {
            // Setting the flag under the mutex keeps a waiter from missing the notification
            // between testing the flag and going to sleep.
            const std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
    }

    bool refuseBuffers = false;
    int stallAtReset = 0; // the reset that waits for release(); 0: none
    std::atomic<int> schedules{0}, wrongLengths{0}, unsilent{0}, plays{0}, resets{0}, draws{0}, stops{0}, backwardDraws{0};
    double lastDrawn = 0; // drawing thread only

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

// Short times that keep their proportions: some 20 polls fit into the 200 ms that make a hang, and
// the longest pause of 0.5 ms is far below it, so a pause is not taken for a stall.
SwitchingProbe::Settings quick()
{
    SwitchingProbe::Settings settings;
    settings.poll = 10ms;
    settings.hangAfter = 200ms;
    settings.longestPause = 500us;
    return settings;
}

// Runs a probe to its end and returns the lines it printed. The probe is destroyed before the
// return, so callers read the counters after its threads have finished.
QStringList run(ScriptedOutput &output, qint64 rounds, SwitchingProbe::Outcome expected)
{
    QString printed;
    QTextStream out(&printed);
    {
        SwitchingProbe probe(output, rounds, quick());
        EXPECT_EQ(probe.run(out), expected);
        output.release(); // a stalled round may end now, so the probe can join it
    }
    out.flush();
    // The newline that ends the last line would otherwise add an empty entry and upset the
    // callers' line counts.
    return printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(SwitchingProbe, EveryRoundSchedulesThreeBuffersPlaysAndResets)
{
    ScriptedOutput output;
    const QStringList lines = run(output, 20, SwitchingProbe::Outcome::done);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("20 switches in "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" s with the bars drawn: no hang")));
    EXPECT_EQ(lines[1], QStringLiteral("Switching OK"));
    // 20 rounds of three buffers each.
    EXPECT_EQ(output.schedules, 60);
    EXPECT_EQ(output.wrongLengths, 0);
    EXPECT_EQ(output.unsilent, 0) << "every scheduled buffer is silence, whatever its memory held";
    EXPECT_EQ(output.plays, 20);
    EXPECT_EQ(output.resets, 20);
    EXPECT_EQ(output.stops, 1) << "the graph is stopped once all rounds are done";
    // How many frames are drawn depends on timing, so only their presence is checked.
    EXPECT_GT(output.draws, 0);
    EXPECT_EQ(output.backwardDraws, 0) << "the drawing clock only goes forward";
}

TEST(SwitchingProbe, NoRoundsOrANegativeCountFinishAtTheFirstLook)
{
    // A negative count behaves as zero and is reported as 0, not as -3.
    for (const qint64 rounds : {qint64(0), qint64(-3)}) {
        ScriptedOutput output;
        const QStringList lines = run(output, rounds, SwitchingProbe::Outcome::done);
        ASSERT_EQ(lines.size(), 2) << rounds;
        // The time it took is the machine's, not the probe's: only the count is checked.
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("0 switches in "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" s with the bars drawn: no hang"))) << lines[0].toStdString();
        EXPECT_EQ(output.plays, 0);
    }
}

TEST(SwitchingProbe, BuffersThatCannotBeMadeAreSkipped)
{
    ScriptedOutput output;
    output.refuseBuffers = true;
    const QStringList lines = run(output, 5, SwitchingProbe::Outcome::done);
    // A null buffer must not reach schedule(), which dereferences it. The five rounds still play
    // and the run still ends as done.
    EXPECT_EQ(output.schedules, 0);
    EXPECT_EQ(output.plays, 5);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("Switching OK"));
}

TEST(SwitchingProbe, ARoundThatStallsIsAHangAlthoughItWouldFinishLater)
{
    ScriptedOutput output;
    // A round counts once its reset() has returned, hence "3 of 10" in the message below.
    output.stallAtReset = 4; // three rounds complete, the fourth never resets
    const auto started = std::chrono::steady_clock::now();
    QString printed;
    QTextStream out(&printed);
    {
        SwitchingProbe probe(output, 10, quick());
        EXPECT_EQ(probe.run(out), SwitchingProbe::Outcome::hung);
        // Only the lower bound is checked: a hang may not be reported before hangAfter has passed,
        // and a slow machine may take longer.
        EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
        EXPECT_EQ(output.stops, 0) << "nothing is stopped after a hang";
        // Must come before the probe goes out of scope, as its destructor joins the round still
        // waiting in reset().
        output.release();
    }
    out.flush();
    EXPECT_EQ(printed, QStringLiteral("Switching HUNG after 3 of 10 switches\n"));
}

} // namespace
