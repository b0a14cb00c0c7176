/*
 * Feeds decoded audio to a shared graph and keeps that graph running through format, device and
 * configuration changes. A caller runs prepare with a buffer's format, then schedule, then play;
 * each buffer passes through the meter into the graph, and its completion reports back to the
 * meter. The format and device are copied out under one lock before the graph is touched, while a
 * second lock keeps each start or stop sequence whole.
 */
#include "Velumora/Audio/AudioOutput.h"

#include "Velumora/Audio/AudioDevices.h"

#include "VelumoraCore/EqualizerPreset.h"

#include <algorithm>

namespace {
// Where the rules say a failed start changes nothing: the player is still told what to do.
void ignoreFailure(const Expected<void, AudioGraph::StartFailure> &started)
{
    (void)started.has_value();
}
} // namespace

AudioOutput::AudioOutput() : AudioOutput(AudioGraph::Options{}) {}

AudioOutput::AudioOutput(AudioGraph::Options options) : m_graph(std::make_shared<AudioGraph>(std::move(options)))
{
    // Equal band counts are not assumed: the smaller one bounds the loop. The first and last
    // frequencies become shelves, so they also shape what lies beyond them; those between are
    // parametric.
    ParametricEqualizer &equalizer = m_graph->equalizer();
    const auto &frequencies = EqualizerPreset::frequencies;
    const int bands = std::min(equalizer.bandCount(), int(frequencies.size()));
    for (int i = 0; i < bands; ++i) {
        ParametricEqualizer::Band band;
        band.filterType = frequencies[std::size_t(i)] == frequencies.front()  ? ParametricEqualizer::FilterType::lowShelf
                          : frequencies[std::size_t(i)] == frequencies.back() ? ParametricEqualizer::FilterType::highShelf
                                                                              : ParametricEqualizer::FilterType::parametric;
        band.frequency = frequencies[std::size_t(i)];
        band.bandwidth = 1.0F;
        band.gain = 0;
        band.bypass = false;
        equalizer.setBand(i, band);
    }
    // Off until the listener turns it on.
    equalizer.setBypass(true);
    // The meter has its player before the handler is set, since a change may arrive from the event
    // thread from then on.
    m_meter.setPlayer(m_graph);
    // The graph's event thread ends in shutdown(), before this object does.
    m_graph->setConfigurationChangeHandler([this] { configurationChanged(); });
}

AudioOutput::~AudioOutput()
{
    // Must come first: the handler and the completions capture this object and use its members.
    m_graph->shutdown();
}

Expected<AudioOutput::Prepared, AudioGraph::StartFailure> AudioOutput::prepare(const AudioFormat &format)
{
    // The format is recorded before the start, so after a failed start a call with the same format
    // only tries the start again and returns kept.
    const std::lock_guard control(m_controlLock);
    m_active = true;
    std::optional<AudioFormat> current;
    {
        const std::lock_guard guard(m_lock);
        current = m_format;
    }
    const bool renewed = !current || *current != format;
    if (renewed) {
        // Buffers of the old format are dropped before the graph is connected for another one.
        resetLocked();
        if (m_graph->isRunning())
            m_graph->stop();
        m_graph->connect(format);
        const std::lock_guard guard(m_lock);
        m_format = format;
    }
    if (!m_graph->isRunning()) {
        auto started = m_graph->start();
        if (!started)
            return Unexpected(started.error());
    }
    return renewed ? Prepared::renewed : Prepared::kept;
}

void AudioOutput::schedule(const PCMBufferRef &buffer)
{
    if (!buffer)
        return;
    // Written before it is queued, so that the position exists by the time the completion can run.
    const SpectrumMeter::Position position = m_meter.write(*buffer);
    // The graph counts what is queued; a buffer a reset dropped never completes.
    m_graph->scheduleBuffer(buffer, [this, position] { m_meter.played(position); });
}

void AudioOutput::play()
{
    const std::lock_guard control(m_controlLock);
    m_active = true;
    if (!m_graph->isRunning())
        ignoreFailure(m_graph->start());
    m_graph->play();
}

void AudioOutput::pause()
{
    m_graph->pause();
}

void AudioOutput::reset()
{
    const std::lock_guard control(m_controlLock);
    resetLocked();
}

// The caller holds m_controlLock, which is not recursive; reset and stop share this step.
void AudioOutput::resetLocked()
{
    m_meter.restart();
    m_graph->stopPlayer();
}

void AudioOutput::stop()
{
    const std::lock_guard control(m_controlLock);
    // Cleared so that a later configuration change does not start the graph again. The format
    // stays for the next prepare.
    m_active = false;
    resetLocked();
    m_graph->stop();
}

void AudioOutput::setDevice(const std::optional<OutputDevice> &device)
{
    const std::lock_guard control(m_controlLock);
    {
        const std::lock_guard guard(m_lock);
        m_device = device;
    }
    // Both states are read before the stop, which would lose them. A graph at rest only gets the
    // device and is not started.
    const bool wasRunning = m_graph->isRunning();
    const bool wasPlaying = m_graph->isPlaying();
    if (!wasRunning) {
        applyDevice();
        return;
    }
    m_graph->stop();
    applyDevice();
    ignoreFailure(m_graph->start());
    if (wasPlaying)
        m_graph->play();
}

void AudioOutput::applyDevice()
{
    std::optional<OutputDevice> device;
    {
        const std::lock_guard guard(m_lock);
        device = m_device;
    }
    if (device) {
        if (const auto found = AudioDevices::prepare(*device)) {
            m_graph->setOutputDevice(*found);
            return;
        }
    }
    // No choice, or the chosen one is gone: the system's default output.
    if (const auto fallback = AudioDevices::defaultOutputID())
        m_graph->setOutputDevice(*fallback);
}

void AudioOutput::configurationChanged()
{
    // Acts only when the output is in use, a format is connected and the graph has really stopped.
    // m_lock is free again by the time applyDevice and queuedSeconds take it.
    const std::lock_guard control(m_controlLock);
    bool known = false;
    {
        const std::lock_guard guard(m_lock);
        known = m_format.has_value();
    }
    if (!m_active || !known || m_graph->isRunning())
        return;
    const bool wasPlaying = m_graph->isPlaying();
    applyDevice();
    ignoreFailure(m_graph->start());
    if (wasPlaying || queuedSeconds() > 0)
        m_graph->play();
}

void AudioOutput::setEqualizer(const std::optional<QList<float>> &gains)
{
    ParametricEqualizer &equalizer = m_graph->equalizer();
    if (!gains || std::all_of(gains->cbegin(), gains->cend(), [](float gain) { return gain == 0; })) {
        equalizer.setBypass(true);
        return;
    }
    // With three gains only bands 0 to 2 change and the others keep their gain. Bypass is lifted
    // after the last band is set.
    const int bands = std::min(equalizer.bandCount(), int(gains->size()));
    for (int i = 0; i < bands; ++i) {
        auto band = equalizer.band(i);
        band.gain = gains->at(i);
        equalizer.setBand(i, band);
    }
    equalizer.setBypass(false);
}

double AudioOutput::queuedSeconds() const
{
    std::optional<AudioFormat> format;
    {
        const std::lock_guard guard(m_lock);
        format = m_format;
    }
    // Written as a negation so that NaN is turned away too. 22050 frames at 44100 Hz give 0.5 s.
    if (!format || !(format->sampleRate() > 0))
        return 0;
    return double(m_graph->queuedFrames()) / format->sampleRate();
}

std::optional<OutputDevice> AudioOutput::device() const
{
    const std::lock_guard guard(m_lock);
    return m_device;
}

void AudioOutput::setUserVolume(float volume)
{
    m_userVolume = std::clamp(volume, 0.0F, 1.0F);
    applyVolume();
}

void AudioOutput::setFadeFactor(float factor)
{
    m_fadeFactor = std::clamp(factor, 0.0F, 1.0F);
    applyVolume();
}

void AudioOutput::applyVolume()
{
    // A volume of 0.8 halfway through a fade (0.5) gives 0.4; neither setter overwrites the
    // other's factor.
    m_graph->setOutputVolume(m_userVolume.load() * m_fadeFactor.load());
}
