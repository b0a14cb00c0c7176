// The WAV reader and writer the audio peers use for level checks.
#include "Support/QtPrinters.h"
#include "Support/WavAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <numbers>

namespace {

// The low `bytes` bytes of the value, lowest first: le(0xfffe, 2) is FE FF.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xff);
    return out;
}

// An odd body gets a pad byte that the size field does not count, so "abc" declares 3 bytes and
// takes up 4. With a declared size the body is written as given, without padding.
QByteArray chunk(const QByteArray &id, const QByteArray &body, std::optional<quint32> declaredSize = std::nullopt)
{
    QByteArray out = id + le(declaredSize.value_or(quint32(body.size())), 4) + body;
    if (body.size() % 2 && !declaredSize)
        out += '\0';
    return out;
}

// The 16 bytes parse() needs at least. The alignment follows from channels and bits unless a case
// overrides it, as for 12-bit samples, where 12 / 8 would round down to 1.
QByteArray formatBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits, std::optional<quint16> blockAlign = {})
{
    const quint16 align = blockAlign.value_or(quint16(channels * bits / 8));
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
}

// Adds 24 bytes to the plain 16, reaching the 40 that parse() asks for: the extension's length of
// 22, then 2 + 4 + 16 bytes. The sub-format tag thereby lands at offset 16 + 8 = 24, where parse()
// looks for the real format.
QByteArray extensibleBody(quint16 subTag, quint16 channels, quint32 rate, quint16 bits)
{
    QByteArray body = formatBody(0xfffe, channels, rate, bits);
    body += le(22, 2) + le(bits, 2) + le(3, 4);
    body += le(subTag, 2) + QByteArray::fromHex("000000001000800000aa00389b71");
    return body;
}

// The size covers "WAVE" and the chunks. parse() does not compare it with the file's length.
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le(quint32(4 + chunks.size()), 4) + "WAVE" + chunks;
}

// Copies the bit pattern, not the numeric value, as parse() does in reverse.
QByteArray floatBytes(float value)
{
    quint32 raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return le(raw, 4);
}

// One encoding and what it must decode to: the samples are the expected floats, interleaved. The
// sample rate is not in the row because the test expects 8000 for all of them.
struct ReadCase {
    const char *label;
    QByteArray file;
    int channels;
    QList<float> samples;
};

// GoogleTest finds this by argument lookup and prints the label instead of the raw bytes of the
// file.
void PrintTo(const ReadCase &row, std::ostream *out)
{
    *out << row.label;
}

class WavAudioReadTest : public testing::TestWithParam<ReadCase> {};

// The sizes are asserted before the loop, since it indexes both lists by the expected length.
TEST_P(WavAudioReadTest, SamplesComeOutAtFullScale)
{
    const ReadCase &row = GetParam();
    const auto audio = WavAudio::parse(row.file);
    ASSERT_TRUE(audio) << audio.error();
    EXPECT_EQ(audio->sampleRate, 8000);
    EXPECT_EQ(audio->channels, row.channels);
    ASSERT_EQ(audio->samples.size(), row.samples.size());
    for (qsizetype i = 0; i < row.samples.size(); ++i)
        EXPECT_NEAR(audio->samples[i], row.samples[i], 1e-6) << "sample " << i;
}

// The integer rows use values at the ends of the range, where sign and scale errors show: in
// Signed24, ff ff 7f is 0x7fffff = 8388607, one step below full scale. Signed32 holds 0x40000000,
// a quarter of the 32-bit range, so 0.5. Float32 includes 1.5 because floats are passed through
// without clipping. In OddChunkBeforeData the data chunk is found only if the pad byte after "abc"
// is skipped.
INSTANTIATE_TEST_SUITE_P(
    Encodings, WavAudioReadTest,
    testing::Values(
        ReadCase{"Unsigned8", riff(chunk("fmt ", formatBody(1, 1, 8000, 8)) + chunk("data", QByteArray::fromHex("0080ff"))),
                 1, {-1.0f, 0.0f, 127 / 128.0f}},
        ReadCase{"Signed16Stereo",
                 riff(chunk("fmt ", formatBody(1, 2, 8000, 16)) + chunk("data", QByteArray::fromHex("0080ff7f00400000"))), 2,
                 {-1.0f, 32767 / 32768.0f, 0.5f, 0.0f}},
        ReadCase{"Signed24", riff(chunk("fmt ", formatBody(1, 1, 8000, 24)) + chunk("data", QByteArray::fromHex("000080ffff7f"))),
                 1, {-1.0f, 8388607 / 8388608.0f}},
        ReadCase{"Signed32", riff(chunk("fmt ", formatBody(1, 1, 8000, 32)) + chunk("data", QByteArray::fromHex("00000040"))), 1,
                 {0.5f}},
        ReadCase{"Float32", riff(chunk("fmt ", formatBody(3, 1, 8000, 32)) + chunk("data", floatBytes(-0.25f) + floatBytes(1.5f))),
                 1, {-0.25f, 1.5f}},
        ReadCase{"Extensible16",
                 riff(chunk("fmt ", extensibleBody(1, 2, 8000, 16)) + chunk("data", QByteArray::fromHex("00400000"))), 2,
                 {0.5f, 0.0f}},
        ReadCase{"OddChunkBeforeData",
                 riff(chunk("fmt ", formatBody(1, 1, 8000, 16)) + chunk("LIST", "abc") + chunk("data", QByteArray::fromHex("0040"))),
                 1, {0.5f}},
        // A recorder that never finished its header; the half frame at the end is dropped.
        ReadCase{"StreamedSizeAndPartialFrame",
                 riff(chunk("fmt ", formatBody(1, 2, 8000, 16)) + "data" + le(0xffffffff, 4) + QByteArray::fromHex("004000c000")),
                 2, {0.5f, -0.5f}}),
    [](const testing::TestParamInfo<ReadCase> &info) { return info.param.label; });

struct BrokenCase {
    const char *label;
    QByteArray file;
};

void PrintTo(const BrokenCase &row, std::ostream *out)
{
    *out << row.label;
}

class WavAudioBrokenTest : public testing::TestWithParam<BrokenCase> {};

// Checks that a message is given, not which one, so a row would also pass if parse() refused it
// for another reason.
TEST_P(WavAudioBrokenTest, IsRefusedWithAReason)
{
    const auto audio = WavAudio::parse(GetParam().file);
    ASSERT_FALSE(audio);
    EXPECT_FALSE(audio.error().message.isEmpty());
}

// NotRiff passes its length because the zero bytes in the size field would otherwise end the
// string early. WrongBlockAlign declares 2 where two 16-bit channels need 4, and ShortExtensible
// carries the extensible tag with 16 bytes instead of 40.
INSTANTIATE_TEST_SUITE_P(
    Files, WavAudioBrokenTest,
    testing::Values(BrokenCase{"Empty", {}}, BrokenCase{"NotRiff", QByteArray("RIFX\x04\0\0\0WAVE", 12)},
                    BrokenCase{"NotWave", riff({}).replace("WAVE", "AVI ")},
                    BrokenCase{"NoChunks", riff({})},
                    BrokenCase{"NoData", riff(chunk("fmt ", formatBody(1, 1, 8000, 16)))},
                    BrokenCase{"DataFirst", riff(chunk("data", QByteArray(2, 0)) + chunk("fmt ", formatBody(1, 1, 8000, 16)))},
                    BrokenCase{"ShortFormat", riff(chunk("fmt ", formatBody(1, 1, 8000, 16).left(10)) + chunk("data", QByteArray(2, 0)))},
                    BrokenCase{"Adpcm", riff(chunk("fmt ", formatBody(2, 1, 8000, 4, 1)) + chunk("data", QByteArray(2, 0)))},
                    BrokenCase{"TwelveBits", riff(chunk("fmt ", formatBody(1, 1, 8000, 12, 2)) + chunk("data", QByteArray(2, 0)))},
                    BrokenCase{"Float64", riff(chunk("fmt ", formatBody(3, 1, 8000, 64)) + chunk("data", QByteArray(8, 0)))},
                    BrokenCase{"WrongBlockAlign", riff(chunk("fmt ", formatBody(1, 2, 8000, 16, 2)) + chunk("data", QByteArray(2, 0)))},
                    BrokenCase{"NoChannels", riff(chunk("fmt ", formatBody(1, 0, 8000, 16)) + chunk("data", QByteArray(2, 0)))},
                    BrokenCase{"NoRate", riff(chunk("fmt ", formatBody(1, 1, 0, 16)) + chunk("data", QByteArray(2, 0)))},
                    BrokenCase{"ShortExtensible", riff(chunk("fmt ", formatBody(0xfffe, 1, 8000, 16)) + chunk("data", QByteArray(2, 0)))}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return info.param.label; });

// Channel n, counted from 0, carries n + 1 times the frequency, so a mix-up of channels changes
// the measured tone.
WavAudio tone(double frequency, double amplitude, int rate, int channels, double seconds)
{
    WavAudio audio;
    audio.sampleRate = rate;
    audio.channels = channels;
    const auto frames = qsizetype(rate * seconds);
    for (qsizetype frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            audio.samples << float(amplitude * std::sin(2 * std::numbers::pi * frequency * (channel + 1) * double(frame) / rate));
    return audio;
}

TEST(WavAudio, WrittenFileReadsBackWithin16BitPrecision)
{
    WavAudio audio = tone(441, 0.7, 44100, 2, 0.1);
    // The two values form one stereo frame, so the total stays a whole number of frames and
    // parse() drops nothing.
    audio.samples << 1.7f << -3.0f; // beyond full scale: clipped, not wrapped
    const auto back = WavAudio::parse(audio.toWav());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->sampleRate, 44100);
    EXPECT_EQ(back->channels, 2);
    ASSERT_EQ(back->samples.size(), audio.samples.size());
    // Stops before the two clipped samples, which are checked separately below.
    for (qsizetype i = 0; i + 2 < audio.samples.size(); ++i)
        EXPECT_NEAR(back->samples[i], audio.samples[i], 1.0 / 32768) << "sample " << i;
    // Positive full scale reads back as 32767/32768, one step below 1, while -1 is stored exactly.
    EXPECT_NEAR(back->samples[audio.samples.size() - 2], 1.0, 1.0 / 32768);
    EXPECT_FLOAT_EQ(back->samples.last(), -1.0f);
}

TEST(WavAudio, FromRawSixteenBitSamples)
{
    // Nine bytes: four samples and a lone 01 that does not fill a sample and is dropped.
    const WavAudio audio = WavAudio::fromS16le(QByteArray::fromHex("0040 00c0 ff7f 0080 01").replace(' ', ""), 48000, 2);
    EXPECT_EQ(audio.frames(), 2);
    EXPECT_EQ(audio.samples, (QList<float>{0.5f, -0.5f, 32767 / 32768.0f, -1.0f}));
}

TEST(WavAudio, LevelsAndTonesOfKnownSignals)
{
    const WavAudio audio = tone(1000, 0.5, 48000, 2, 0.5);
    EXPECT_NEAR(audio.seconds(), 0.5, 1e-9);
    // A sine's RMS is its amplitude divided by the square root of 2, here about 0.354. Both
    // channels have the same amplitude, so measuring them together gives the same level.
    EXPECT_NEAR(audio.rms(), 0.5 / std::numbers::sqrt2, 1e-3);
    EXPECT_NEAR(audio.peak(0), 0.5, 1e-3);
    EXPECT_NEAR(audio.toneFrequency(0), 1000, 1);
    EXPECT_NEAR(audio.toneFrequency(1), 2000, 2) << "each channel on its own";

    WavAudio silence = tone(1000, 0, 48000, 1, 0.1);
    EXPECT_EQ(silence.rms(), 0);
    // The samples are zeros, and none is below 0, so no upward crossing is ever counted.
    EXPECT_EQ(silence.toneFrequency(0), 0);
    // Faint noise around a tone's edges adds no crossings.
    WavAudio edged = tone(500, 0.5, 48000, 1, 0.2);
    for (int i = 0; i < 2000; ++i)
        edged.samples.prepend(i % 2 ? 0.001f : -0.001f);
    EXPECT_NEAR(edged.toneFrequency(0), 500, 2);
    EXPECT_EQ(edged.toneFrequency(3), 0) << "no such channel";
}

} // namespace
