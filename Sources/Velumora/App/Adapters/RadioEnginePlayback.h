/*
 * Declares the model's playback port on top of one owned RadioEngine, where commands and callbacks
 * reach the engine itself and the sound controls reach its output, if it has one.
 */
#pragma once

// The program's playback engine for the model: a RadioEngine and its sound output.

#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"

#include <memory>

class RadioEnginePlayback final : public PlaybackEngine {
public:
    // Takes ownership; the engine is destroyed with this object.
    explicit RadioEnginePlayback(std::unique_ptr<RadioEngine> engine);

    // The same engine the port drives, for callers that need more than the port offers; the
    // reference is valid only as long as this object.
    [[nodiscard]] RadioEngine &engine() { return *m_engine; }

    void setOnStatus(std::function<void(const Status &)> callback) override;
    void setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback) override;
    void setOnStreamInfo(std::function<void(const StreamInfo &)> callback) override;
    void setOnLog(std::function<void(const QString &)> callback) override;
    void setOnRaw(std::function<void(const RawEvent &)> callback) override;

    [[nodiscard]] bool isSilent() const override;
    void play(const Station &station) override;
    void stop() override;
    void setOutput(const std::optional<OutputDevice> &device) override;

    // From here to meter() the calls need a sound output; without one, setters do nothing and
    // getters return neutral values.
    void setUserVolume(float volume) override;
    [[nodiscard]] float userVolume() const override;
    void setFadeFactor(float factor) override;
    [[nodiscard]] float fadeFactor() const override;
    void setEqualizer(const std::optional<QList<float>> &gains) override;
    [[nodiscard]] double queuedSeconds() const override;
    [[nodiscard]] std::optional<SpectrumMeter::RecentAudio> recentAudio(double seconds, double minimum) override;
    [[nodiscard]] SpectrumMeter *meter() override;

private:
    // None for a silent engine, which has no output to control.
    [[nodiscard]] AudioOutput *output() const;

    // Being a unique_ptr, it also makes this class impossible to copy.
    std::unique_ptr<RadioEngine> m_engine;
};
