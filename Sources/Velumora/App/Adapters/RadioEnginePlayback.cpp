/*
 * Forwards the model's playback calls to a RadioEngine, and its volume, fade, equalizer and meter
 * calls to that engine's sound output. Those sound calls go through output(), which gives null for
 * a silent engine, so each of them has a harmless answer for that case. The callbacks are handed
 * straight to the engine; nothing is kept here but the engine itself.
 */
#include "Velumora/App/Adapters/RadioEnginePlayback.h"

#include "Velumora/Audio/AudioOutput.h"

// The engine must not be null: the methods use it without checking.
RadioEnginePlayback::RadioEnginePlayback(std::unique_ptr<RadioEngine> engine) : m_engine(std::move(engine)) {}

void RadioEnginePlayback::setOnStatus(std::function<void(const Status &)> callback)
{
    m_engine->setOnStatus(std::move(callback));
}

void RadioEnginePlayback::setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback)
{
    m_engine->setOnTrack(std::move(callback));
}

void RadioEnginePlayback::setOnStreamInfo(std::function<void(const StreamInfo &)> callback)
{
    m_engine->setOnStreamInfo(std::move(callback));
}

void RadioEnginePlayback::setOnLog(std::function<void(const QString &)> callback)
{
    m_engine->setOnLog(std::move(callback));
}

void RadioEnginePlayback::setOnRaw(std::function<void(const RawEvent &)> callback)
{
    m_engine->setOnRaw(std::move(callback));
}

bool RadioEnginePlayback::isSilent() const
{
    return m_engine->isSilent();
}

void RadioEnginePlayback::play(const Station &station)
{
    m_engine->play(station);
}

void RadioEnginePlayback::stop()
{
    m_engine->stop();
}

void RadioEnginePlayback::setOutput(const std::optional<OutputDevice> &device)
{
    m_engine->setOutput(device);
}

AudioOutput *RadioEnginePlayback::output() const
{
    // Silence is asked first, so a silent engine's output is never touched.
    return m_engine->isSilent() ? nullptr : m_engine->output();
}

// On a silent engine the volume is dropped, not remembered: after setting 0.3, userVolume() still
// answers 1.0.
void RadioEnginePlayback::setUserVolume(float volume)
{
    if (AudioOutput *out = output())
        out->setUserVolume(volume);
}

float RadioEnginePlayback::userVolume() const
{
    const AudioOutput *out = output();
    return out ? out->userVolume() : 1.0F;
}

void RadioEnginePlayback::setFadeFactor(float factor)
{
    if (AudioOutput *out = output())
        out->setFadeFactor(factor);
}

float RadioEnginePlayback::fadeFactor() const
{
    const AudioOutput *out = output();
    // Without an output the factor reads as 1, meaning no fade is in progress.
    return out ? out->fadeFactor() : 1.0F;
}

void RadioEnginePlayback::setEqualizer(const std::optional<QList<float>> &gains)
{
    if (AudioOutput *out = output())
        out->setEqualizer(gains);
}

double RadioEnginePlayback::queuedSeconds() const
{
    const AudioOutput *out = output();
    // Nothing can be waiting to be heard without an output, hence zero.
    return out ? out->queuedSeconds() : 0;
}

std::optional<SpectrumMeter::RecentAudio> RadioEnginePlayback::recentAudio(double seconds, double minimum)
{
    AudioOutput *out = output();
    return out ? out->meter().recentAudio(seconds, minimum) : std::nullopt;
}

SpectrumMeter *RadioEnginePlayback::meter()
{
    AudioOutput *out = output();
    // The meter belongs to the output and is only lent, so callers must check for null and must
    // not delete it.
    return out ? &out->meter() : nullptr;
}
