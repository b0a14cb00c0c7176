#pragma once

// The sound path of the program in place of an audio engine: a player that plays scheduled PCM
// buffers one after another, a ten-band equalizer, the mixer's volume, and a stream of the sound
// server (PulseAudio's protocol, also served by PipeWire) on the chosen device.
//
// A buffer counts as played once the server's clock has passed its last frame; its completion then
// runs on the graph's event thread, as does the configuration-change handler when the server or
// the stream was lost. Pausing corks the stream and stops its clock; stopping the player drops the
// scheduled audio; a new format opens a new stream; stopping the engine holds the stream (corked)
// with its audio, so that it can be moved to another device and resume where it was.

#include "Platform/AudioFormat.h"
#include "Platform/PCMBuffer.h"
#include "Platform/ParametricEqualizer.h"
#include "Platform/PlayerClock.h"
#include "VelumoraCore/Expected.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioGraph final : public PlayerClock {
public:
    struct Options {
        // What the sound server shows for the program.
        QString clientName = QStringLiteral("Velumora");
        // The label of the thread that runs completions and configuration changes.
        QString eventQueueLabel = QStringLiteral("org.velumora.Velumora.audio");
        // Audio written ahead of the listener (the stream's target length).
        std::chrono::milliseconds bufferDuration{100};
        std::chrono::milliseconds connectTimeout{5000};
        // How often the clock is read and completions are checked while playing. Readers move the
        // clock on by the time since its last reading, so a few dozen readings a second are enough,
        // and each one wakes the sound server's loop.
        std::chrono::milliseconds clockInterval{40};
        // While the server is lost, how often the configuration change is told again.
        std::chrono::milliseconds reconnectInterval{1000};
        // Tests: called as start() begins, on the caller's thread, before the graph's lock.
        std::function<void()> willStart;
    };

    struct StartFailure {
        QString message;
        bool operator==(const StartFailure &) const = default;
    };

    static constexpr int equalizerBands = 10;

    explicit AudioGraph(Options options);
    AudioGraph();
    // Drops every completion and notification not yet run and closes the stream; none runs after
    // it returns. Its owner calls it before letting go, since others may hold the graph a moment.
    void shutdown();
    ~AudioGraph() override;
    AudioGraph(const AudioGraph &) = delete;
    AudioGraph &operator=(const AudioGraph &) = delete;

    // Connects to the sound server; the stream follows when there is audio to play.
    Expected<void, StartFailure> start();
    void stop();
    [[nodiscard]] bool isRunning() const;
    // The format of the buffers to come; a new one replaces the stream.
    void connect(const AudioFormat &format);
    [[nodiscard]] std::optional<AudioFormat> connectedFormat() const;
    // The server's device to play to; moves a stream that is already there.
    void setOutputDevice(quint32 deviceIndex);
    // The device the stream plays to now; absent without a stream.
    [[nodiscard]] std::optional<quint32> currentDevice() const;
    // Called on the event thread when the server or the stream was lost and the engine stopped.
    void setConfigurationChangeHandler(std::function<void()> handler);

    // The player.
    void scheduleBuffer(PCMBufferRef buffer, std::function<void()> playedBack);
    void play();
    void pause();
    // Drops all scheduled audio; completions of dropped buffers never run.
    void stopPlayer();
    [[nodiscard]] bool isPlaying() const;
    // Frames scheduled and not yet heard, by the server's clock as last read.
    [[nodiscard]] qint64 queuedFrames() const;

    [[nodiscard]] ParametricEqualizer &equalizer();
    // The mixer's volume, 0 to 1, applied to what is written next.
    void setOutputVolume(float volume);
    [[nodiscard]] float outputVolume() const;

    [[nodiscard]] std::optional<RenderTime> lastRenderTime() const override;
    [[nodiscard]] double outputSampleRate() const override;
    [[nodiscard]] double presentationLatency() const override;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
