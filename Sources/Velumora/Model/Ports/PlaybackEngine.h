#pragma once

// What the model uses of the playback engine: its commands, its reports and the few controls of
// its sound output. The program plays through RadioEnginePlayback; the model's tests use a fake.
//
// The engine reports status, titles, stream facts and log lines on the main thread; raw events
// on its own queue.

#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Audio/RadioEngineReports.h"
#include "Velumora/Audio/SpectrumMeter.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PlaybackEngine {
public:
    using Status = RadioEngineReports::Status;
    using StreamInfo = RadioEngineReports::StreamInfo;
    using RawEvent = RadioEngineReports::RawEvent;
    using RawStation = RadioEngineReports::RawStation;
    using RawStream = RadioEngineReports::RawStream;
    using RawAudio = RadioEngineReports::RawAudio;
    using RawTrack = RadioEngineReports::RawTrack;

    virtual ~PlaybackEngine() = default;

    virtual void setOnStatus(std::function<void(const Status &)> callback) = 0;
    virtual void setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback) = 0;
    virtual void setOnStreamInfo(std::function<void(const StreamInfo &)> callback) = 0;
    virtual void setOnLog(std::function<void(const QString &)> callback) = 0;
    // Called on the engine's queue, in order; keep it short.
    virtual void setOnRaw(std::function<void(const RawEvent &)> callback) = 0;

    // A silent engine plays nothing aloud and has no output to fade, equalize or sample.
    [[nodiscard]] virtual bool isSilent() const = 0;
    virtual void play(const Station &station) = 0;
    virtual void stop() = 0;
    // Absent: the system's default output.
    virtual void setOutput(const std::optional<OutputDevice> &device) = 0;

    // The output's volume is always the user's volume times the fade factor, each within 0…1.
    virtual void setUserVolume(float volume) = 0;
    [[nodiscard]] virtual float userVolume() const = 0;
    virtual void setFadeFactor(float factor) = 0;
    [[nodiscard]] virtual float fadeFactor() const = 0;
    // Absent or all-zero gains bypass the equalizer.
    virtual void setEqualizer(const std::optional<QList<float>> &gains) = 0;
    // Audio scheduled and not yet heard.
    [[nodiscard]] virtual double queuedSeconds() const = 0;
    // Mono audio up to what is heard now; absent when less than minimum seconds are there.
    [[nodiscard]] virtual std::optional<SpectrumMeter::RecentAudio> recentAudio(double seconds, double minimum) = 0;
    // The output's meter, which the live level views read every frame; none without an output.
    [[nodiscard]] virtual SpectrumMeter *meter() { return nullptr; }
};
