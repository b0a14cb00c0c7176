#include "Platform/ParametricEqualizer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
    if (filters.size() != m_filters.size() || sampleRate != m_appliedRate || channelCount != m_appliedChannels) {
        // Room for channels in pairs.
        const std::size_t pairs = std::size_t(channelCount + 1) / 2;
        m_z1.assign(filters.size() * pairs * 2, 0.0);
        m_z2.assign(filters.size() * pairs * 2, 0.0);
    }
    m_filters = std::move(filters);
    m_appliedRate = sampleRate;
    m_appliedChannels = channelCount;
    m_active = !m_filters.empty();
}

namespace {

struct Filter {
    double b0, b1, b2, a1, a2;
};

// Two channels side by side in one register (GCC and Clang vector extension).
typedef double Pair __attribute__((vector_size(16)));

// Two channels through a cascade of K filters, as a wavefront: in each step filter k takes the
// sample that filter k − 1 finished in the step before, so the K recursions are independent and
// the processor runs them side by side instead of waiting on each in turn.
template <int K>
void cascade(float *left, float *right, int frames, const Filter *filters, double *memory1, double *memory2)
{
    // Local copies, so the compiler keeps them in registers rather than re-reading them past
    // every store to the samples.
    Pair b0[K], b1[K], b2[K], a1[K], a2[K], z1[K], z2[K];
    Pair carry[K + 1] = {};
    for (int k = 0; k < K; ++k) {
        b0[k] = Pair{filters[k].b0, filters[k].b0};
        b1[k] = Pair{filters[k].b1, filters[k].b1};
        b2[k] = Pair{filters[k].b2, filters[k].b2};
        a1[k] = Pair{filters[k].a1, filters[k].a1};
        a2[k] = Pair{filters[k].a2, filters[k].a2};
        z1[k] = Pair{memory1[2 * k], memory1[2 * k + 1]};
        z2[k] = Pair{memory2[2 * k], memory2[2 * k + 1]};
    }
    const auto step = [&](int k, Pair x) {
        const Pair y = b0[k] * x + z1[k];
        z1[k] = b1[k] * x - a1[k] * y + z2[k];
        z2[k] = b2[k] * x - a2[k] * y;
        return y;
    };
    const auto input = [&](int n) { return Pair{double(left[n]), right ? double(right[n]) : 0.0}; };
    const auto output = [&](int n, Pair y) {
        left[n] = float(y[0]);
        if (right)
            right[n] = float(y[1]);
    };
    const auto edge = [&](int t) {
        for (int k = K - 1; k >= 0; --k) {
            const int n = t - k;
            if (n < 0 || n >= frames)
                continue;
            const Pair y = step(k, k == 0 ? input(n) : carry[k]);
            if (k == K - 1)
                output(n, y);
            else
                carry[k + 1] = y;
        }
    };
    int t = 0;
    for (; t < std::min(K - 1, frames + K - 1); ++t)
        edge(t);
    for (; t < frames; ++t) { // every filter busy
        for (int k = K - 1; k > 0; --k)
            carry[k + 1] = step(k, carry[k]);
        carry[1] = step(0, input(t));
        output(t - K + 1, carry[K]);
    }
    for (; t < frames + K - 1; ++t)
        edge(t);
    for (int k = 0; k < K; ++k) {
        memory1[2 * k] = z1[k][0];
        memory1[2 * k + 1] = z1[k][1];
        memory2[2 * k] = z2[k][0];
        memory2[2 * k + 1] = z2[k][1];
    }
}

using Cascade = void (*)(float *, float *, int, const Filter *, double *, double *);
constexpr Cascade byCount[] = {cascade<1>, cascade<2>, cascade<3>, cascade<4>, cascade<5>,
                               cascade<6>, cascade<7>, cascade<8>, cascade<9>, cascade<10>};

} // namespace

void ParametricEqualizer::process(float *const *channels, int channelCount, int frames, double sampleRate)
{
    const unsigned version = m_version.load();
    if (version != m_appliedVersion || sampleRate != m_appliedRate || channelCount != m_appliedChannels) {
        update(sampleRate, channelCount);
        m_appliedVersion = version;
    }
    if (!m_active || frames <= 0)
        return;
    static_assert(sizeof(Filter) == sizeof(Coefficients));
    const auto *filters = reinterpret_cast<const Filter *>(m_filters.data());
    const std::size_t count = m_filters.size();
    // Channels in pairs; the memory of a pair of channels lies interleaved, filter by filter.
    for (int c = 0; c < channelCount; c += 2) {
        float *left = channels[c];
        float *right = c + 1 < channelCount ? channels[c + 1] : nullptr;
        double *z1 = m_z1.data() + std::size_t(c) * count;
        double *z2 = m_z2.data() + std::size_t(c) * count;
        // Cascades longer than the table run in pieces of ten.
        for (std::size_t first = 0; first < count; first += std::size(byCount)) {
            const std::size_t length = std::min(std::size(byCount), count - first);
            byCount[length - 1](left, right, frames, filters + first, z1 + 2 * first, z2 + 2 * first);
        }
    }
}
