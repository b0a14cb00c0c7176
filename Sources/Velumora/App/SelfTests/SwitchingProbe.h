#pragma once

// The switching self test's engine: rounds of schedule, play and reset on a queue of their own
// against one output, while a drawing thread reads the spectrum as the level views would and the
// caller's thread watches the round count. It shows that the output's locks never stall under
// such traffic: rounds that make no progress for a while are a hang.

#include "Platform/PCMBuffer.h"

#include <QTextStream>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SerialQueue;

class SwitchingProbe {
public:
    // What the rounds and the drawing thread do to the output; the program's AudioOutput, or a
    // stand-in that stalls in tests.
    class Target {
    public:
        virtual ~Target() = default;
        // A fresh buffer of the output's format with room for the frames; none when it cannot
        // be made.
        [[nodiscard]] virtual PCMBufferRef makeBuffer(quint32 frames) = 0;
        virtual void schedule(const PCMBufferRef &buffer) = 0;
        virtual void play() = 0;
        virtual void reset() = 0;
        // Reads the spectrum at the drawing clock's time.
        virtual void draw(double time) = 0;
        // Marks the output inactive, drops its audio and stops it.
        virtual void stop() = 0;
    };

    struct Settings {
        std::chrono::milliseconds poll{250};
        std::chrono::milliseconds hangAfter{5000}; // without a completed round
        std::chrono::microseconds longestPause{4000}; // between play and reset, chosen at random
    };

    enum class Outcome { done, hung };

    static constexpr quint32 bufferFrames = 2205; // 50 ms at 44.1 kHz
    static constexpr int buffersPerRound = 3;

    SwitchingProbe(Target &target, qint64 rounds, Settings settings);
    // Joins the drawing thread and the rounds' queue, waiting for a round that still runs.
    ~SwitchingProbe();
    SwitchingProbe(const SwitchingProbe &) = delete;
    SwitchingProbe &operator=(const SwitchingProbe &) = delete;

    // Starts the drawing thread and the rounds, then watches them on the caller's thread until
    // every round is done or they stop making progress, and prints what it saw. When done, the
    // drawing thread is cancelled and the output stopped; a hang leaves everything as it is.
    Outcome run(QTextStream &out);

private:
    void runRounds();
    [[nodiscard]] qint64 completed() const;

    Target &m_target;
    const qint64 m_rounds; // never negative
    const Settings m_settings;
    std::unique_ptr<SerialQueue> m_queue;
    std::thread m_drawing;
    std::atomic<bool> m_drawingCancelled{false};
    mutable std::mutex m_countLock;
    qint64 m_completed = 0; // guarded by m_countLock
};
