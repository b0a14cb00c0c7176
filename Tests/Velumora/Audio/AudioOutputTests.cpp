// The output's equalizer set-up, volume rule and queue accounting that need no sound server.

#include "Velumora/Audio/AudioOutput.h"

#include "VelumoraCore/EqualizerPreset.h"

#include <gtest/gtest.h>

namespace {

using Band = ParametricEqualizer::Band;
using FilterType = ParametricEqualizer::FilterType;

// The defaults are read from an output that was never prepared. The two outermost bands are
// shelves and the eight between them parametric, and each Band is compared whole, so a change in
// any of its fields fails here.
TEST(AudioOutput, StartsWithFullVolumeAndTenBandsSwitchedOff)
{
    AudioOutput output;
    EXPECT_EQ(output.userVolume(), 1.0F);
    EXPECT_EQ(output.fadeFactor(), 1.0F);
    EXPECT_EQ(output.graph().outputVolume(), 1.0F);
    EXPECT_FALSE(output.isActive());
    EXPECT_EQ(output.queuedSeconds(), 0.0);
    ParametricEqualizer &equalizer = output.graph().equalizer();
    EXPECT_TRUE(equalizer.bypass());
    ASSERT_EQ(equalizer.bandCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const Band band = equalizer.band(i);
        const FilterType type = i == 0 ? FilterType::lowShelf : (i == 9 ? FilterType::highShelf : FilterType::parametric);
        EXPECT_EQ(band, (Band{type, EqualizerPreset::frequencies[std::size_t(i)], 1.0F, 0.0F, false})) << "band " << i;
    }
}

TEST(AudioOutput, EqualizerGainsSetTheBandsInOrderOrSwitchItOff)
{
    struct Case {
        const char *name;
        std::optional<QList<float>> gains;
        bool bypassed;
        QList<float> bandGains; // after the call, from gains of 1…10 dB set before it
    };
    // Ten different gains, so a band left untouched can be told from one that was overwritten.
    const QList<float> before{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Absent, empty and all-zero gains only switch the bypass on and leave the earlier gains in
    // the bands. A short list changes just the leading bands: -3, 4, 5 replaces 1, 2, 3, and bands
    // 3 to 9 keep 4 to 10. Gains beyond the tenth are ignored.
    const Case cases[] = {
        {"absent", std::nullopt, true, before},
        {"empty", QList<float>{}, true, before},
        {"ten zeros", QList<float>(10, 0.0F), true, before},
        {"one gain", QList<float>{0, 0, 0, 0, 0, 12, 0, 0, 0, 0}, false, {0, 0, 0, 0, 0, 12, 0, 0, 0, 0}},
        {"three gains", QList<float>{-3, 4, 5}, false, {-3, 4, 5, 4, 5, 6, 7, 8, 9, 10}},
        {"more gains than bands", QList<float>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false, QList<float>(10, 1.0F)},
    };
    for (const Case &c : cases) {
        // A new output for each case, so no bypass or gain carries over.
        AudioOutput output;
        output.setEqualizer(before);
        output.setEqualizer(c.gains);
        ParametricEqualizer &equalizer = output.graph().equalizer();
        EXPECT_EQ(equalizer.bypass(), c.bypassed) << c.name;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(equalizer.band(i).gain, c.bandGains[i]) << c.name << ", band " << i;
    }
}

TEST(AudioOutput, TheMixerVolumeIsTheProductOfVolumeAndFade)
{
    struct Case {
        float volume;
        float fade;
        float mixer;
    };
    // The last case shows the upper limit: 2 × 1 reaches the mixer as 1.
    for (const Case c : {Case{0.5F, 1, 0.5F}, Case{1, 0.25F, 0.25F}, Case{0.5F, 0.5F, 0.25F}, Case{0, 1, 0}, Case{2, 1, 1}}) {
        AudioOutput output;
        output.setUserVolume(c.volume);
        output.setFadeFactor(c.fade);
        EXPECT_FLOAT_EQ(output.graph().outputVolume(), c.mixer) << c.volume << " × " << c.fade;
    }
}

TEST(AudioOutput, ScheduledFramesCountUntilAReset)
{
    // Without a running engine nothing plays, so the count holds.
    AudioOutput output;
    const auto format = *AudioFormat::pcm(44100, 2);
    auto buffer = PCMBuffer::make(format, 4410);
    // The buffer holds 4410 frames, which is 0.1 s at 44100 Hz.
    buffer->setFrameLength(4410);
    // Seconds need a sample rate, and this early buffer is not counted later either: the total
    // below covers only the two scheduled after prepare().
    output.schedule(buffer);
    EXPECT_EQ(output.queuedSeconds(), 0.0) << "no format yet";
    const auto prepared = output.prepare(format); // the format is kept even when no server answers
    (void)prepared.has_value();
    output.schedule(buffer);
    // The same buffer counts once for each time it is scheduled, so two rounds of 0.1 s make 0.2
    // s.
    output.schedule(buffer);
    EXPECT_NEAR(output.queuedSeconds(), 0.2, 1e-9);
    output.reset();
    EXPECT_EQ(output.queuedSeconds(), 0.0);
}

} // namespace
