/*
 * Puts an output under load from two threads and watches from a third whether the rounds keep
 * completing. The queue runs runRounds and raises a locked counter, the drawing thread reads until
 * it is cancelled, and run polls the counter. Neither the counter nor the cancel flag is ever set
 * back, so an object serves one run. The target is held by reference and must outlive the probe.
 */
#include "Velumora/App/SelfTests/SwitchingProbe.h"

#include "Platform/SerialQueue.h"

#include <QString>

#include <algorithm>
#include <random>

SwitchingProbe::SwitchingProbe(Target &target, qint64 rounds, Settings settings)
    : m_target(target), m_rounds(std::max<qint64>(rounds, 0)), m_settings(settings),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("probe.switching")))
{
}

SwitchingProbe::~SwitchingProbe()
{
    // The flag must be set before the join, or the drawing loop would not end. After a completed
    // run the thread is already joined and joinable is false.
    m_drawingCancelled = true;
    if (m_drawing.joinable())
        m_drawing.join();
    m_queue.reset();
}

qint64 SwitchingProbe::completed() const
{
    const std::lock_guard guard(m_countLock);
    return m_completed;
}

void SwitchingProbe::runRounds()
{
    std::mt19937_64 random(std::random_device{}());
    std::uniform_int_distribution<qint64> pause(0, m_settings.longestPause.count());
    for (qint64 round = 0; round < m_rounds; ++round) {
        for (int i = 0; i < buffersPerRound; ++i) {
            // A buffer that cannot be made is skipped; the round still plays, resets and counts.
            if (const PCMBufferRef buffer = m_target.makeBuffer(bufferFrames)) {
                buffer->setFrameLength(bufferFrames);
                // Silence: a made buffer holds whatever its memory held, NaN or loud noise, and
                // the meter and the sound server would get it.
                for (quint32 plane = 0; plane < buffer->bufferCount(); ++plane)
                    std::fill_n(buffer->floatChannelData(plane), std::size_t(bufferFrames) * buffer->stride(), 0.0F);
                m_target.schedule(buffer);
            }
        }
        m_target.play();
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        m_target.reset();
        // Counted only after reset has returned, so a call stuck anywhere in the round leaves the
        // number standing for run to notice.
        const std::lock_guard guard(m_countLock);
        ++m_completed;
    }
}

SwitchingProbe::Outcome SwitchingProbe::run(QTextStream &out)
{
    using Clock = std::chrono::steady_clock;
    // A spectrum view drawing at 120 frames a second while buffers are written and dropped.
    m_drawing = std::thread([this] {
        double clock = 0;
        while (!m_drawingCancelled) {
            clock += 1.0 / 120;
            m_target.draw(clock);
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 120));
        }
    });
    m_queue->async([this] { runRounds(); });

    const Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = start;
    // No count is -1, so the first look always registers as progress, even at 0 rounds done.
    qint64 lastSeen = -1;
    for (;;) {
        std::this_thread::sleep_for(m_settings.poll);
        const qint64 count = completed();
        if (count == m_rounds) {
            m_drawingCancelled = true;
            // Drawing ends before the output is stopped, so no draw can run into stop.
            m_drawing.join();
            m_target.stop();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            out << m_rounds << " switches in " << QString::asprintf("%.1f", seconds) << " s with the bars drawn: no hang\n";
            out << "Switching OK\n";
            return Outcome::done;
        }
        if (count != lastSeen) {
            lastSeen = count;
            lastProgress = Clock::now();
            continue;
        }
        // With the default settings a stall shows some 5 s after the last progress seen, plus up
        // to about one poll of 250 ms.
        if (Clock::now() - lastProgress > m_settings.hangAfter) {
            out << "Switching HUNG after " << lastSeen << " of " << m_rounds << " switches\n";
            // Returns without joining, since a join on a stuck thread would hang this one too.
            return Outcome::hung;
        }
    }
}
