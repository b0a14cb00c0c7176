/*
 * Folds decoded buffers into a bounded mono window and hands out copies of it. append and heard
 * take the same lock, so the total, the rate and the samples a reader gets belong together.
 */
#include "Velumora/App/SelfTests/RecognitionSamples.h"

#include <cmath>

void RecognitionSamples::append(const PCMBufferRef &buffer)
{
    if (!buffer || !buffer->format().isPCM() || buffer->frameLength() == 0)
        return;
    const AudioFormat &format = buffer->format();
    const quint32 channels = std::max<quint32>(format.channelCount(), 1);
    const quint32 frames = buffer->frameLength();
    const double rate = format.sampleRate();
    // Written as a negation so that NaN is turned away too: it equals nothing, itself included,
    // and would clear the window at each buffer.
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    const std::lock_guard guard(m_lock);
    if (rate != m_sampleRate) {
        m_window.clear();
        m_sampleRate = rate;
    }
    m_decodedSeconds += double(frames) / rate;
    for (quint32 frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (quint32 channel = 0; channel < channels; ++channel)
            sum += format.isInterleaved() ? buffer->floatChannelData(0)[std::size_t(frame) * channels + channel]
                                          : buffer->floatChannelData(channel)[frame];
        m_window.push_back(sum / float(channels));
    }
    // At 44100 Hz this keeps 529200 samples, and the oldest beyond that go.
    const auto keep = std::size_t(rate * windowSeconds);
    if (m_window.size() > keep)
        m_window.erase(m_window.begin(), m_window.begin() + std::ptrdiff_t(m_window.size() - keep));
}

RecognitionSamples::Heard RecognitionSamples::heard() const
{
    const std::lock_guard guard(m_lock);
    return {m_decodedSeconds, m_sampleRate, QList<float>(m_window.begin(), m_window.end())};
}
