// The audio a recognition service is sent: which rates go as they are, how others are converted to
// 44100 Hz and into how large a buffer, and the WAV file made of it.

#include "Support/QtPrinters.h"
#include "Velumora/System/RecognitionClip.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<float> tone(qsizetype count, double rate, double frequency = 440)
{
    QList<float> samples(count);
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = float(0.5 * std::sin(2 * M_PI * frequency * double(i) / rate));
    return samples;
}

TEST(RecognitionClip, RatesTheServicesReadGoAsTheyAreOthersAreConvertedTo44100)
{
    const struct {
        double rate;
        bool converted;
        quint32 capacity; // of the buffer handed on
    } cases[] = {
        {48000, false, 4800},
        {44100, false, 4410},
        {32000, false, 3200},
        {16000, false, 1600},
        // Half of 44100: twice the samples, plus the slack.
        {22050, true, 2 * 2205 + 1024},
        {8000, true, 4410 + 1024},
        {96000, true, 4410 + 1024},
        // count × 44100 / rate, truncated: 1100 × 44100 / 11000 = 4410.
        {11000, true, 4410 + 1024},
        {24000, true, 4410 + 1024},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        // A tenth of a second at the rate.
        const QList<float> samples = tone(qsizetype(c.rate / 10), c.rate);
        const PCMBufferRef buffer = RecognitionClip::buffer(samples, c.rate);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->format().channelCount(), 1U);
        EXPECT_FALSE(buffer->format().isInterleaved());
        EXPECT_EQ(buffer->frameCapacity(), c.capacity);
        if (!c.converted) {
            EXPECT_EQ(buffer->format().sampleRate(), c.rate);
            ASSERT_EQ(buffer->frameLength(), quint32(samples.size()));
            EXPECT_EQ(QList<float>(buffer->floatChannelData(0), buffer->floatChannelData(0) + samples.size()), samples);
            continue;
        }
        EXPECT_EQ(buffer->format().sampleRate(), 44100.0);
        // The whole tenth of a second comes out, give or take the resampler's edges.
        EXPECT_NEAR(double(buffer->frameLength()), 4410.0, 32.0);
        EXPECT_LE(buffer->frameLength(), buffer->frameCapacity());
        // Still the tone: the loudest sample is near its peak.
        float peak = 0;
        for (quint32 i = 0; i < buffer->frameLength(); ++i)
            peak = std::max(peak, std::abs(buffer->floatChannelData(0)[i]));
        EXPECT_NEAR(peak, 0.5F, 0.05F);
    }
}

TEST(RecognitionClip, TheConvertedCapacityIsTheRateRatioTruncatedPlusSlack)
{
    EXPECT_EQ(RecognitionClip::convertedCapacity(1000, 22050), 2000U + 1024U);
    // 12 seconds at 22050 Hz, as the model sends at most.
    EXPECT_EQ(RecognitionClip::convertedCapacity(12 * 22050, 22050), 12U * 44100U + 1024U);
    // 7 × 44100 / 3 = 102900 exactly; 7 × 44100 / 11 = 28063.6… → 28063.
    EXPECT_EQ(RecognitionClip::convertedCapacity(7, 3), 102900U + 1024U);
    EXPECT_EQ(RecognitionClip::convertedCapacity(7, 11), 28063U + 1024U);
    EXPECT_FALSE(RecognitionClip::convertedCapacity(10, 0));
    EXPECT_FALSE(RecognitionClip::convertedCapacity(10, -8000));
}

TEST(RecognitionClip, NothingToSendGivesNoBuffer)
{
    EXPECT_FALSE(RecognitionClip::buffer({}, 44100));
    EXPECT_FALSE(RecognitionClip::buffer(tone(100, 8000), 0));
    EXPECT_FALSE(RecognitionClip::buffer(tone(100, 8000), -1));
    EXPECT_FALSE(RecognitionClip::buffer(tone(100, 8000), std::nan("")));
    // The resampler takes whole rates only.
    EXPECT_FALSE(RecognitionClip::buffer(tone(100, 8000), 22050.5));
    EXPECT_FALSE(RecognitionClip::make({}, 44100));
}

TEST(RecognitionClip, TheFileIsSixteenBitMonoWave)
{
    const QList<float> samples{0.0F, 1.0F, -1.0F, 0.5F, 2.0F, -3.0F, std::nanf("")};
    const auto clip = RecognitionClip::make(samples, 16000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 16000.0);
    EXPECT_EQ(clip->frames, 7U);
    const QByteArray &file = clip->wavFile;
    ASSERT_EQ(file.size(), 44 + 7 * 2);
    EXPECT_EQ(file.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), quint32(36 + 14));
    EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 20), 1); // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 22), 1); // one channel
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 24), 16000U);
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 28), 32000U);
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 34), 16);
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 40), 14U);
    QList<qint16> written;
    for (int i = 0; i < 7; ++i)
        written.append(qFromLittleEndian<qint16>(file.constData() + 44 + 2 * i));
    // Beyond ±1 is clipped; what is no number is silence.
    EXPECT_EQ(written, (QList<qint16>{0, 32767, -32767, 16384, 32767, -32767, 0}));

    // A converted clip says its new rate.
    const auto converted = RecognitionClip::make(tone(2205, 22050), 22050);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->sampleRate, 44100.0);
    EXPECT_EQ(qFromLittleEndian<quint32>(converted->wavFile.constData() + 24), 44100U);
    EXPECT_EQ(converted->wavFile.size(), 44 + qsizetype(converted->frames) * 2);
}

} // namespace
