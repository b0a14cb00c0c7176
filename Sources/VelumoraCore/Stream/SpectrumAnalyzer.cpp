/*
 * Turns the newest samples into smoothed band levels from 0 to 1: window, Fourier transform, peak
 * per band, decibel scale, then smoothing over time. levels and decay change the same smoothed
 * list and reset zeroes it, so a result depends on the calls before it. The work buffers are
 * members that levels reuses, so calls on one object must not overlap. The band layout is rebuilt
 * only when the sample rate changes.
 */
#include "VelumoraCore/Stream/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
// The smoothing's reference step: at 0.05 s a rising band covers 60 % of the gap, a falling one 18 %.
constexpr double referenceStep = 0.05;
constexpr float riseBase = 0.4F;
constexpr float fallBase = 0.82F;
constexpr float decayFloor = 0.002F;
constexpr double lowestFrequency = 40;
constexpr double highestFrequency = 16000;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(int bandCount, int size, std::unique_ptr<FourierTransform> transform)
    : m_bandCount(bandCount), m_size(size), m_transform(std::move(transform)), m_window(std::size_t(size)),
      m_smoothed(bandCount, 0.0F), m_buffer(std::size_t(size)), m_bins(std::size_t(size / 2 + 1))
{
    // For positive sizes, size & (size - 1) is 0 only at powers of two: 8 & 7 is 0, 12 & 11 is 8.
    // The member is tested because the parameter has been moved from.
    if (bandCount <= 0 || size < 4 || (size & (size - 1)) != 0 || !m_transform || m_transform->size() != size)
        std::abort();
    // Hann window normalized to an RMS of about 1.
    for (int n = 0; n < size; ++n)
        m_window[std::size_t(n)] = float(0.8165 * (1.0 - std::cos(2.0 * std::numbers::pi * n / size)));
}

QList<float> SpectrumAnalyzer::levels(const float *samples, qsizetype count, double sampleRate, double elapsed)
{
    if (count <= 0)
        return m_smoothed;
    const qsizetype taken = std::min<qsizetype>(m_size, count);
    std::fill(m_buffer.begin(), m_buffer.end(), 0.0F);
    const float *source = samples + (count - taken);
    for (qsizetype i = 0; i < taken; ++i)
        m_buffer[std::size_t(i)] = source[i] * m_window[std::size_t(i)];
    m_transform->forward(m_buffer.data(), m_bins.data());

    // Magnitudes scaled as a packed real FFT that doubles its output, times 2/size.
    const float scale = 4.0F / float(m_size);
    if (sampleRate != m_bandsRate)
        placeBands(sampleRate);
    // Using the elapsed time as exponent makes the smoothing independent of the call rate: 0.05 s
    // keeps 0.4 of a rising gap, 0.1 s keeps 0.16.
    const auto t = float(std::clamp(elapsed, 0.0, 1.0) / referenceStep);
    const float riseKeep = std::pow(riseBase, t);
    const float fallKeep = std::pow(fallBase, t);
    for (int m = 0; m < m_bandCount; ++m) {
        float peak = 0;
        for (int k = m_firstBins[std::size_t(m)]; k <= m_lastBins[std::size_t(m)]; ++k) {
            const std::complex<float> bin = m_bins[std::size_t(k)];
            peak = std::max(peak, bin.real() * bin.real() + bin.imag() * bin.imag());
        }
        peak = std::sqrt(peak) * scale;
        // Maps -60 dB to 0 and 0 dB to 1, so a peak of 0.1 gives (-20 + 60) / 60, about 0.67. The
        // 1e-6 floor keeps log10 finite for silence.
        const float level = std::clamp((20.0F * std::log10(std::max(peak, 1e-6F)) + 60.0F) / 60.0F, 0.0F, 1.0F);
        float &smoothed = m_smoothed[m];
        if (level > smoothed)
            smoothed = smoothed + (level - smoothed) * (1 - riseKeep);
        else
            smoothed = smoothed * fallKeep + level * (1 - fallKeep);
    }
    return m_smoothed;
}

// The bins of each band: equal ratios from 40 Hz to 16 kHz (or half the rate), never bin 0.
void SpectrumAnalyzer::placeBands(double sampleRate)
{
    const double top = std::min(highestFrequency, sampleRate / 2);
    const double binWidth = sampleRate / m_size;
    const int lastUsable = m_size / 2 - 1;
    m_firstBins.resize(std::size_t(m_bandCount));
    m_lastBins.resize(std::size_t(m_bandCount));
    for (int m = 0; m < m_bandCount; ++m) {
        const double lo = lowestFrequency * std::pow(top / lowestFrequency, double(m) / m_bandCount);
        const double hi = lowestFrequency * std::pow(top / lowestFrequency, double(m + 1) / m_bandCount);
        const int first = std::max(int(lo / binWidth), 1);
        m_firstBins[std::size_t(m)] = first;
        // A low band can be narrower than one bin, so it keeps at least its first. At 48000 Hz,
        // size 2048 and two bands, the bins are 1 to 34 and 34 to 682.
        m_lastBins[std::size_t(m)] = std::max(std::min(int(hi / binWidth), lastUsable), first);
    }
    m_bandsRate = sampleRate;
}

QList<float> SpectrumAnalyzer::decay(double elapsed)
{
    const auto keep = float(std::pow(double(fallBase), std::clamp(elapsed, 0.0, 1.0) / referenceStep));
    for (float &level : m_smoothed) {
        level *= keep;
        // Multiplying alone would only creep towards zero; with the floor, a level of 1 reaches 0
        // after 32 steps of 0.05 s.
        if (level < decayFloor)
            level = 0;
    }
    return m_smoothed;
}

void SpectrumAnalyzer::reset()
{
    std::fill(m_smoothed.begin(), m_smoothed.end(), 0.0F);
}
