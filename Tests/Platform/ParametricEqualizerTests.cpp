// The equalizer's gain at chosen frequencies, measured on sines run through it.

#include "Platform/ParametricEqualizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Band = ParametricEqualizer::Band;
using FilterType = ParametricEqualizer::FilterType;

// The gain in dB of a sine after the filters have settled, on both channels.
double gainAt(ParametricEqualizer &equalizer, double frequency, double rate)
{
    // At 44100 the buffers hold 44100 samples and the sums start at sample 22050, so the filters'
    // response to the sudden start of the sine stays out of the figure.
    const int frames = int(rate); // one second; the last half is measured
    std::vector<float> left(static_cast<std::size_t>(frames));
    std::vector<float> right(static_cast<std::size_t>(frames));
    // Amplitude 0.1 leaves room for the largest boost used: 12 dB is about fourfold, which peaks
    // near 0.4.
    for (int i = 0; i < frames; ++i)
        left[std::size_t(i)] = right[std::size_t(i)] = float(0.1 * std::sin(2 * std::numbers::pi * frequency * i / rate));
    // The filters work in place, 1000 frames at a time, so their state has to carry over between
    // calls. At 44100 the last block has 100 frames.
    for (int at = 0; at < frames; at += 1000) {
        float *channels[2] = {left.data() + at, right.data() + at};
        equalizer.process(channels, 2, std::min(1000, frames - at), rate);
    }
    double sum = 0;
    double sumRight = 0;
    for (int i = frames / 2; i < frames; ++i) {
        sum += double(left[std::size_t(i)]) * left[std::size_t(i)];
        sumRight += double(right[std::size_t(i)]) * right[std::size_t(i)];
    }
    // EXPECT and not ASSERT: the latter returns without a value, which a function returning double
    // cannot do.
    EXPECT_NEAR(sum, sumRight, sum * 1e-6) << "the channels differ";
    // The input's rms is 0.1 / √2, about 0.0707. An output rms of 0.2815 is 3.98 times that, which
    // gives 12 dB.
    const double rms = std::sqrt(sum / (frames - frames / 2));
    return 20 * std::log10(rms / (0.1 / std::sqrt(2.0)));
}

TEST(ParametricEqualizer, BandsShapeTheGainWhereTheySit)
{
    struct Case {
        const char *name;
        Band band;
        double rate;
        double frequency;
        double gain;
        double tolerance;
    };
    // A band reads type, frequency, bandwidth in octaves, gain in dB, bypass. 1414 Hz is half an
    // octave above 1000, where about half of the 12 dB is left. The shelf at 16000 Hz lies past
    // 0.45 × 32000 = 14400, so its row expects no effect, with the same 1e-6 as the other rows
    // whose band must leave the sound alone.
    const Case cases[] = {
        {"a peak at its centre", {FilterType::parametric, 1000, 1, 12, false}, 44100, 1000, 12, 0.05},
        {"a cut at its centre", {FilterType::parametric, 1000, 1, -12, false}, 48000, 1000, -12, 0.05},
        {"a peak two octaves away", {FilterType::parametric, 1000, 1, 12, false}, 44100, 4000, 0, 1.0},
        {"a peak at half its bandwidth", {FilterType::parametric, 1000, 1, 12, false}, 44100, 1414, 6, 1.0},
        {"a low shelf below its corner", {FilterType::lowShelf, 32, 1, 6, false}, 44100, 10, 6, 0.5},
        {"a low shelf well above it", {FilterType::lowShelf, 32, 1, 6, false}, 44100, 1000, 0, 0.1},
        {"a high shelf well below it", {FilterType::highShelf, 16000, 1, 6, false}, 48000, 1000, 0, 0.1},
        {"a high shelf at its corner", {FilterType::highShelf, 16000, 1, 6, false}, 48000, 16000, 3, 1.0},
        {"a band past 0.45 × the rate", {FilterType::highShelf, 16000, 1, 12, false}, 32000, 15000, 0, 1e-6},
        {"a bypassed band", {FilterType::parametric, 1000, 1, 12, true}, 44100, 1000, 0, 1e-6},
        {"a band at 0 dB", {FilterType::parametric, 1000, 1, 0, false}, 44100, 1000, 0, 1e-6},
    };
    for (const Case &c : cases) {
        // A new equalizer for each row keeps the filter state of one rate and band out of the
        // next.
        ParametricEqualizer equalizer(1);
        equalizer.setBand(0, c.band);
        EXPECT_NEAR(gainAt(equalizer, c.frequency, c.rate), c.gain, c.tolerance) << c.name;
    }
}

TEST(ParametricEqualizer, TheWholeUnitCanBeBypassedAndBackOn)
{
    ParametricEqualizer equalizer(2);
    equalizer.setBand(0, {FilterType::parametric, 1000, 1, 12, false});
    equalizer.setBand(1, {FilterType::parametric, 125, 1, -6, false});
    EXPECT_NEAR(gainAt(equalizer, 1000, 44100), 12, 0.1);
    equalizer.setBypass(true);
    EXPECT_NEAR(gainAt(equalizer, 1000, 44100), 0, 1e-6);
    // Bypassing the unit must not touch the bands' own settings.
    EXPECT_EQ(equalizer.band(0).gain, 12.0F);
    equalizer.setBypass(false);
    EXPECT_NEAR(gainAt(equalizer, 125, 44100), -6, 0.25); // the peak three octaves up adds a little
    // A new gain is taken up by the next block.
    auto band = equalizer.band(0);
    band.gain = 6;
    equalizer.setBand(0, band);
    EXPECT_NEAR(gainAt(equalizer, 1000, 44100), 6, 0.1);
}

TEST(ParametricEqualizer, BlockSizesAndChannelCountsDoNotChangeTheResult)
{
    // Mono in odd blocks, some shorter than the cascade, against stereo in one block.
    const auto configure = [](ParametricEqualizer &equalizer) {
        // Centres run from 32 to 16384 Hz, below 0.45 × 44100 = 19845. Bands 0, 3, 6 and 9 boost
        // by 6 dB, the others cut by 4.
        for (int i = 0; i < 10; ++i)
            equalizer.setBand(i, {FilterType::parametric, float(32 << i), 1, float(i % 3 == 0 ? 6 : -4), false});
    };
    ParametricEqualizer mono(10);
    ParametricEqualizer stereo(10);
    configure(mono);
    configure(stereo);
    std::vector<float> single(20000);
    std::vector<float> left(20000);
    std::vector<float> right(20000);
    for (std::size_t i = 0; i < single.size(); ++i) {
        single[i] = left[i] = float(0.3 * std::sin(0.05 * double(i)) + 0.1 * std::sin(0.9 * double(i)));
        // The right channel is the left one negated, so state shared between the channels by
        // mistake would show.
        right[i] = -left[i];
    }
    // 9, 10 and 11 sit around the number of bands. One round of the list takes 4630 samples; after
    // four rounds and 534 more, the last block is cut from 4096 to 946.
    const int blocks[] = {1, 3, 9, 10, 11, 500, 4096};
    std::size_t at = 0;
    for (int round = 0; at < single.size(); ++round) {
        const int frames = int(std::min<std::size_t>(std::size_t(blocks[round % 7]), single.size() - at));
        float *one[1] = {single.data() + at};
        mono.process(one, 1, frames, 44100);
        at += std::size_t(frames);
    }
    float *two[2] = {left.data(), right.data()};
    stereo.process(two, 2, int(left.size()), 44100);
    for (std::size_t i = 0; i < single.size(); ++i) {
        // Exact equality: splitting the input must not change a single rounding.
        ASSERT_EQ(left[i], single[i]) << "at " << i;
        ASSERT_EQ(right[i], -single[i]) << "at " << i;
    }
}

} // namespace
