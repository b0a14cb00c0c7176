#pragma once

// The sound path: a player for the decoded buffers, a ten-band equalizer, the mixer's volume and
// the chosen output device. It tells how much audio is queued and not yet heard, so that the
// engine can prebuffer and notice when the queue runs dry, writes every scheduled buffer to the spectrum
// meter, and keeps playing across a lost sound server and device switches.
//
// The engine's queue calls prepare, schedule, play, pause, reset, stop and setDevice and reads
// queuedSeconds; the main thread sets the equalizer and the volume factors; completions and
// configuration changes arrive on the graph's event thread. The graph alone counts what is queued.
// The lock guards the format and the device; the meter has its own, and neither is held while
// calling out. The control lock makes each step that starts or stops the graph one step, so that
// a stop cannot fall between a restart's check and its start; it is taken before the graph's.

#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Audio/SpectrumMeter.h"

#include "Platform/AudioGraph.h"

#include <QList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class AudioOutput {
public:
    AudioOutput();
    explicit AudioOutput(AudioGraph::Options options);
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // What prepare did to the graph: kept it as it was, or connected it for a new format, which
    // dropped the queued audio and stopped the player (the caller buffers again and plays).
    enum class Prepared { kept, renewed };

    // Connects the graph for the format of a decoded buffer when it is a new one and makes sure
    // the graph runs; fails when it cannot start.
    Expected<Prepared, AudioGraph::StartFailure> prepare(const AudioFormat &format);
    // Queues the buffer with the graph and writes it to the meter.
    void schedule(const PCMBufferRef &buffer);
    void play();
    // Holds the player with its queued buffers.
    void pause();
    // Drops all queued audio and stops the player; the meter forgets its positions.
    void reset();
    // Marks the output inactive, drops the audio and stops the graph.
    void stop();
    // Absent for the system's default output; restarts the graph when it was running.
    void setDevice(const std::optional<OutputDevice> &device);
    // Absent, empty or all-zero gains switch the equalizer off; other gains set the bands in order.
    void setEqualizer(const std::optional<QList<float>> &gains);

    // Queued and not yet heard; 0 without a format.
    [[nodiscard]] double queuedSeconds() const;
    [[nodiscard]] bool isActive() const { return m_active.load(); }
    [[nodiscard]] std::optional<OutputDevice> device() const;

    // The audible volume is always userVolume × fadeFactor.
    [[nodiscard]] float userVolume() const { return m_userVolume.load(); }
    void setUserVolume(float volume);
    [[nodiscard]] float fadeFactor() const { return m_fadeFactor.load(); }
    void setFadeFactor(float factor);

    [[nodiscard]] SpectrumMeter &meter() { return m_meter; }
    [[nodiscard]] AudioGraph &graph() { return *m_graph; }

private:
    void applyDevice();
    void configurationChanged();
    void applyVolume();
    void resetLocked();

    std::shared_ptr<AudioGraph> m_graph;
    SpectrumMeter m_meter;

    std::mutex m_controlLock; // held across prepare, play, stop, setDevice and a restart
    mutable std::mutex m_lock;
    // guarded by m_lock
    std::optional<AudioFormat> m_format;
    std::optional<OutputDevice> m_device;

    std::atomic<float> m_userVolume{1.0F};
    std::atomic<float> m_fadeFactor{1.0F};
    std::atomic<bool> m_active{false};
};
