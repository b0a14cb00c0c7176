// Band levels of sines and silence, and the rise, fall and decay rules on a fake clock.

#include "VelumoraCore/Stream/SpectrumAnalyzer.h"

#include "VelumoraCore/Stream/FourierTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int bands = 22;
constexpr int size = 2048;

// The transform by its definition, in double precision: the core is tested without the
// platform's FFT.
class DirectTransform final : public FourierTransform {
public:
    explicit DirectTransform(qsizetype size) : m_size(size), m_cos(std::size_t(size)), m_sin(std::size_t(size))
    {
        for (qsizetype n = 0; n < size; ++n) {
            const double angle = 2 * std::numbers::pi * double(n) / double(size);
            m_cos[std::size_t(n)] = std::cos(angle);
            m_sin[std::size_t(n)] = std::sin(angle);
        }
    }
    [[nodiscard]] qsizetype size() const override { return m_size; }
    void forward(const float *samples, std::complex<float> *bins) override
    {
        for (qsizetype k = 0; k <= m_size / 2; ++k) {
            double real = 0;
            double imaginary = 0;
            for (qsizetype n = 0; n < m_size; ++n) {
                const auto turn = std::size_t((k * n) % m_size);
                real += samples[n] * m_cos[turn];
                imaginary -= samples[n] * m_sin[turn];
            }
            bins[k] = {float(real), float(imaginary)};
        }
    }

private:
    qsizetype m_size;
    std::vector<double> m_cos;
    std::vector<double> m_sin;
};

SpectrumAnalyzer makeAnalyzer()
{
    return SpectrumAnalyzer(bands, size, std::make_unique<DirectTransform>(size));
}

std::vector<float> sine(double frequency, double amplitude, double rate, int count = size)
{
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        samples[std::size_t(n)] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * n / rate));
    return samples;
}

// The band whose edges hold the frequency, as the analyzer spaces them.
int bandOf(double frequency, double rate)
{
    const double top = std::min(16000.0, rate / 2);
    return int(std::floor(bands * std::log(frequency / 40) / std::log(top / 40)));
}

TEST(SpectrumAnalyzer, ASineAtABinCentreReadsAtItsLevel)
{
    // A full-scale sine on bin k reads 4/size × |X[k]| = 0.8165 × 2 × amplitude: with one step of
    // a second the smoothing reaches the target, so the level pins the whole scale.
    struct Case {
        double amplitude;
        float level;
    };
    const double rate = 44100;
    const double frequency = 46 * rate / size; // bin 46, 990.5 Hz
    for (const Case c : {Case{0.01, 0.40428F}, Case{0.001, 0.07095F}, Case{1.0, 1.0F}}) {
        auto analyzer = makeAnalyzer();
        const auto samples = sine(frequency, c.amplitude, rate);
        const auto levels = analyzer.levels(samples.data(), qsizetype(samples.size()), rate, 1.0);
        ASSERT_EQ(levels.size(), bands);
        EXPECT_NEAR(levels[bandOf(frequency, rate)], c.level, 0.002) << "amplitude " << c.amplitude;
    }
}

TEST(SpectrumAnalyzer, ASinePeaksInItsBandAndLeavesFarBandsLow)
{
    struct Case {
        double frequency;
        double rate;
    };
    for (const Case c : {Case{1000, 44100}, Case{1000, 48000}, Case{5000, 44100}, Case{7800, 16000}}) {
        auto analyzer = makeAnalyzer();
        const auto samples = sine(c.frequency, 1.0, c.rate);
        QList<float> levels;
        for (int step = 0; step < 20; ++step)
            levels = analyzer.levels(samples.data(), qsizetype(samples.size()), c.rate, 0.05);
        const int band = bandOf(c.frequency, c.rate);
        EXPECT_GT(levels[band], 0.95F) << c.frequency << " Hz at " << c.rate;
        for (int m = 0; m < bands; ++m) {
            if (std::abs(m - band) >= 5) {
                EXPECT_LT(levels[m], 0.2F) << "band " << m << " for " << c.frequency << " Hz at " << c.rate;
            }
        }
    }
}

TEST(SpectrumAnalyzer, TheTopBandEndsAtHalfALowRate)
{
    // At 16 kHz the bands divide 40 Hz to 8 kHz; a 7.8 kHz tone lands in the top band.
    auto analyzer = makeAnalyzer();
    const auto samples = sine(7800, 1.0, 16000);
    const auto levels = analyzer.levels(samples.data(), qsizetype(samples.size()), 16000, 1.0);
    EXPECT_EQ(bandOf(7800, 16000), bands - 1);
    EXPECT_GT(levels[bands - 1], 0.9F);
}

TEST(SpectrumAnalyzer, RiseAndFallFollowTheirRulesOnElapsedTime)
{
    const double rate = 44100;
    const double frequency = 46 * rate / size;
    const int band = bandOf(frequency, rate);
    const auto tone = sine(frequency, 0.01, rate);
    const std::vector<float> silence(size, 0.0F);
    const float target = 0.40428F;

    auto analyzer = makeAnalyzer();
    // One reference step of 0.05 s: rising covers 60 % of the gap.
    float level = analyzer.levels(tone.data(), size, rate, 0.05)[band];
    EXPECT_NEAR(level, 0.6F * target, 0.002);
    const float risen = level;
    // Two steps at once (0.1 s) keep 0.4² of the remaining gap.
    level = analyzer.levels(tone.data(), size, rate, 0.1)[band];
    EXPECT_NEAR(level, target - (target - risen) * 0.16F, 0.002);
    const float before = level;
    // Falling towards silence moves 18 % of the way per step.
    level = analyzer.levels(silence.data(), size, rate, 0.05)[band];
    EXPECT_NEAR(level, before * 0.82F, 1e-5);
    // Elapsed time is clamped to 0…1 s: a negative step changes nothing, a long one counts as 1 s.
    const float held = level;
    EXPECT_FLOAT_EQ(analyzer.levels(silence.data(), size, rate, -1)[band], held);
    EXPECT_NEAR(analyzer.levels(silence.data(), size, rate, 30)[band], held * std::pow(0.82F, 20.0F), 1e-6);
}

TEST(SpectrumAnalyzer, FewerSamplesThanTheWindowAreAnalysedFromItsStart)
{
    const double rate = 44100;
    auto analyzer = makeAnalyzer();
    const auto samples = sine(1000, 1.0, rate, 4096);
    // The last half window of a longer block: still the tone, at a lower level than a full window.
    auto full = makeAnalyzer();
    const float whole = full.levels(samples.data(), 4096, rate, 1.0)[bandOf(1000, rate)];
    const float half = analyzer.levels(samples.data() + 3072, 1024, rate, 1.0)[bandOf(1000, rate)];
    EXPECT_GT(half, 0.8F);
    EXPECT_LE(half, whole);
    // No samples at all leave the levels as they were.
    EXPECT_EQ(analyzer.levels(samples.data(), 0, rate, 1.0), analyzer.decay(0));
}

TEST(SpectrumAnalyzer, DecaySinksEveryLevelAndSnapsSmallOnesToZero)
{
    const double rate = 44100;
    auto analyzer = makeAnalyzer();
    const auto samples = sine(1000, 1.0, rate);
    const int band = bandOf(1000, rate);
    const float start = analyzer.levels(samples.data(), size, rate, 1.0)[band];
    EXPECT_NEAR(analyzer.decay(0.05)[band], start * 0.82F, 1e-6);
    QList<float> levels;
    for (int step = 0; step < 100; ++step)
        levels = analyzer.decay(0.05);
    for (const float value : levels)
        EXPECT_EQ(value, 0.0F);
    // Reset clears at once.
    (void)analyzer.levels(samples.data(), size, rate, 1.0);
    analyzer.reset();
    EXPECT_EQ(analyzer.decay(0), QList<float>(bands, 0.0F));
}

} // namespace
