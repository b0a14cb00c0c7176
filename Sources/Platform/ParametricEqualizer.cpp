#include "Platform/ParametricEqualizer.h"

#include <cmath>
#include <numbers>

ParametricEqualizer::ParametricEqualizer(int bandCount) : m_bandCount(bandCount), m_bands(bandCount) {}

ParametricEqualizer::Band ParametricEqualizer::band(int index) const
{
    const std::lock_guard guard(m_lock);
    return index >= 0 && index < m_bandCount ? m_bands[index] : Band{};
}

void ParametricEqualizer::setBand(int index, const Band &band)
{
    if (index < 0 || index >= m_bandCount)
        return;
    const std::lock_guard guard(m_lock);
    m_bands[index] = band;
    ++m_version;
}

bool ParametricEqualizer::bypass() const
{
    const std::lock_guard guard(m_lock);
    return m_bypass;
}

void ParametricEqualizer::setBypass(bool bypass)
{
    const std::lock_guard guard(m_lock);
    m_bypass = bypass;
    ++m_version;
}

// Robert Bristow-Johnson's biquads; shelves with a slope of 1.
void ParametricEqualizer::update(double sampleRate, int channelCount)
{
    QList<Band> bands;
    bool bypassed = false;
    {
        const std::lock_guard guard(m_lock);
        bands = m_bands;
        bypassed = m_bypass;
    }
    std::vector<Coefficients> filters;
    for (const Band &band : bands) {
        if (bypassed || band.bypass || band.gain == 0 || !(band.frequency > 0) || band.frequency >= highestBandRatio * sampleRate)
            continue;
        const double a = std::pow(10.0, band.gain / 40.0);
        const double w0 = 2 * std::numbers::pi * band.frequency / sampleRate;
        const double cosW = std::cos(w0);
        const double sinW = std::sin(w0);
        double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        switch (band.filterType) {
        case FilterType::parametric: {
            const double alpha = sinW * std::sinh(std::numbers::ln2 / 2 * band.bandwidth * w0 / sinW);
            b0 = 1 + alpha * a;
            b1 = -2 * cosW;
            b2 = 1 - alpha * a;
            a0 = 1 + alpha / a;
            a1 = -2 * cosW;
            a2 = 1 - alpha / a;
            break;
        }
        case FilterType::lowShelf:
        case FilterType::highShelf: {
            const double twoRootAAlpha = 2 * std::sqrt(a) * sinW / std::numbers::sqrt2;
            const double sign = band.filterType == FilterType::lowShelf ? 1 : -1;
            b0 = a * ((a + 1) - sign * (a - 1) * cosW + twoRootAAlpha);
            b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * cosW);
            b2 = a * ((a + 1) - sign * (a - 1) * cosW - twoRootAAlpha);
            a0 = (a + 1) + sign * (a - 1) * cosW + twoRootAAlpha;
            a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * cosW);
            a2 = (a + 1) + sign * (a - 1) * cosW - twoRootAAlpha;
            break;
        }
        }
        filters.push_back({b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0});
    }
    // Filter memory survives a change of gains, so a moving slider does not click; a new rate,
    // new channels or a new set of filters start from silence.
    if (filters.size() != m_filters.size() || sampleRate != m_appliedRate || channelCount != m_appliedChannels)
        m_states.assign(filters.size() * std::size_t(channelCount), State{});
    m_filters = std::move(filters);
    m_appliedRate = sampleRate;
    m_appliedChannels = channelCount;
    m_active = !m_filters.empty();
}

void ParametricEqualizer::process(float *const *channels, int channelCount, int frames, double sampleRate)
{
    const unsigned version = m_version.load();
    if (version != m_appliedVersion || sampleRate != m_appliedRate || channelCount != m_appliedChannels) {
        update(sampleRate, channelCount);
        m_appliedVersion = version;
    }
    if (!m_active)
        return;
    for (int c = 0; c < channelCount; ++c) {
        float *samples = channels[c];
        for (std::size_t f = 0; f < m_filters.size(); ++f) {
            const Coefficients &k = m_filters[f];
            State &s = m_states[f * std::size_t(channelCount) + std::size_t(c)];
            double z1 = s.z1;
            double z2 = s.z2;
            for (int i = 0; i < frames; ++i) {
                const double x = samples[i];
                const double y = k.b0 * x + z1;
                z1 = k.b1 * x - k.a1 * y + z2;
                z2 = k.b2 * x - k.a2 * y;
                samples[i] = float(y);
            }
            s.z1 = z1;
            s.z2 = z2;
        }
    }
}
