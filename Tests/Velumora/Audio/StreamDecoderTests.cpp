// The decoder against files that ffmpeg makes: each format at its own rate, damaged and chained
// streams, and the failure rules.

#include "Velumora/Audio/StreamDecoder.h"
#include "Velumora/Audio/StreamDecoding.h"

#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/WavAudio.h"

#include "Platform/AudioStreamParser.h"
#include "VelumoraCore/Localization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A fixture's bytes; empty (with the reason printed) when it cannot be made.
QByteArray readFixture(const Expected<QString, PeerError> &path)
{
    // ADD_FAILURE marks the test as failed but lets it run on, as an ASSERT cannot be used in a
    // function that returns a value. Callers that need audio check for empty bytes themselves.
    if (!path) {
        ADD_FAILURE() << path.error();
        return {};
    }
    QFile file(*path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 1 kHz sine of amplitude 1/8, encoded as the arguments say.
QByteArray sineFixture(const QString &name, const QString &extension, int rate, double seconds, const QStringList &encoding)
{
    // A rate of 22050 and 2 seconds give "sine=f=1000:r=22050:d=2". The encoding follows the
    // input, so ffmpeg applies it to the output.
    return readFixture(MediaFixtures::make(name, extension,
                                           QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=f=1000:r=%1:d=%2").arg(rate).arg(seconds)}
                                               + encoding));
}

// What one run of decode() produced. Buffers and a failure can both be present, since audio handed
// on before the failure is kept.
struct Decoded {
    QList<PCMBufferRef> buffers;
    std::optional<StreamDecoder::Failure> failure;
    std::optional<QString> description;
    qint64 frames = 0;

    [[nodiscard]] double rms(quint32 channel = 0) const
    {
        // Sums over all buffers before dividing, so short buffers weigh no more than their frames.
        // A sine of amplitude 0.125 gives about 0.088, and no frames give 0 instead of a division
        // by zero.
        double sum = 0;
        qint64 count = 0;
        for (const auto &buffer : buffers) {
            const float *samples = buffer->floatChannelData(channel);
            for (quint32 i = 0; i < buffer->frameLength(); ++i, ++count)
                sum += double(samples[i]) * samples[i];
        }
        return count ? std::sqrt(sum / double(count)) : 0;
    }

    // The amplitude of one frequency in a channel (a single-bin Fourier sum over all frames).
    [[nodiscard]] double toneLevel(quint32 channel, double frequency) const
    {
        double re = 0;
        double im = 0;
        // Counts frames across buffers. Starting again at 0 for each one would make the phase jump
        // at every boundary and smear the tone.
        qint64 n = 0;
        for (const auto &buffer : buffers) {
            const double rate = buffer->format().sampleRate();
            const float *samples = buffer->floatChannelData(channel);
            for (quint32 i = 0; i < buffer->frameLength(); ++i, ++n) {
                const double phase = 2 * std::numbers::pi * frequency * double(n) / rate;
                re += samples[i] * std::cos(phase);
                im += samples[i] * std::sin(phase);
            }
        }
        // A sine of amplitude A correlates with its own frequency to A/2 per frame, hence the
        // factor 2. hypot() joins the two parts, so the phase at which the tone starts does not
        // matter.
        return n ? 2 * std::hypot(re, im) / double(n) : 0;
    }

    // Interleaved, for the level and tone measures of the test peers.
    [[nodiscard]] WavAudio interleaved() const
    {
        WavAudio audio;
        if (buffers.isEmpty())
            return audio;
        // Rate and channel count come from the first buffer and are applied to all, so the list
        // must hold a single format.
        audio.sampleRate = int(buffers.first()->format().sampleRate());
        audio.channels = int(buffers.first()->format().channelCount());
        for (const auto &buffer : buffers)
            for (quint32 i = 0; i < buffer->frameLength(); ++i)
                for (quint32 c = 0; c < quint32(audio.channels); ++c)
                    audio.samples.append(buffer->floatChannelData(c)[i]);
        return audio;
    }
};

// Feeds the bytes in chunks, stopping at the first failure; flushes at the end unless it failed.
Decoded decode(StreamCodec codec, const QByteArray &bytes, qsizetype chunk = 4096, bool flush = true)
{
    Decoded result;
    auto made = StreamDecoder::make(codec);
    // A decoder that cannot be made is reported in the same field as a failed feed, so tests need
    // to look in one place only.
    if (!made) {
        result.failure = made.error();
        return result;
    }
    auto &decoder = **made;
    decoder.onPCM = [&](const PCMBufferRef &buffer) { result.buffers.append(buffer); };
    // mid() shortens the last piece by itself: 10000 bytes go in as 4096, 4096 and 1808.
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        auto fed = decoder.feed(bytes.mid(at, chunk));
        if (!fed) {
            result.failure = fed.error();
            break;
        }
    }
    if (flush && !result.failure)
        decoder.flush();
    // Read after the flush, which can still decode held frames and so raise the count.
    result.description = decoder.formatDescription();
    result.frames = decoder.decodedFrames();
    return result;
}

// Bytes that hold no sync word, container mark or tag of any format we read.
QByteArray plainGarbage(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // The draw gives 0x20 to 0x7E and clearing bit 0x40 leaves 0x00 to 0x3F. 'O' (0x4F), for
    // instance, becomes 0x0F.
    for (auto &byte : bytes)
        byte = char(random.bounded(0x20, 0x7F) & ~0x40); // never 'I', 'O', 'f' or 0xFF
    return bytes;
}

// Random bytes of every value, sync words included.
QByteArray noisyGarbage(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (auto &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}


// Ogg pages written by hand, for streams no encoder makes: one page per call.
class OggWriter {
public:
    // The serial names the logical stream and the sequence number grows with each page, so use one
    // writer per stream and feed its pages in the order they were made.
    explicit OggWriter(quint32 serial) : m_serial(serial) {}

    QByteArray page(const QList<QByteArray> &packets, bool first = false, bool last = false)
    {
        // One byte per 255 bytes of packet, closed by a value below 255. The count of these
        // entries is itself stored in one byte, so the packets of a page may need 255 entries at
        // most.
        QByteArray lacing;
        QByteArray body;
        for (const QByteArray &packet : packets) {
            qsizetype size = packet.size();
            for (; size >= 255; size -= 255)
                lacing.append(char(0xFF));
            // Written even when it is 0, because a value below 255 is what ends a packet: 600
            // bytes give 255, 255, 90, and 255 bytes give 255, 0.
            lacing.append(char(size));
            body.append(packet);
        }
        QByteArray page("OggS", 4);
        page.append(char(0));
        // Bit 2 marks the first page of a stream and bit 4 its last; a page that is both gets 6.
        page.append(char((first ? 2 : 0) | (last ? 4 : 0)));
        page.append(QByteArray(8, 0)); // granule position
        appendLE32(page, m_serial);
        appendLE32(page, m_sequence++);
        appendLE32(page, 0); // checksum, filled in below
        page.append(char(lacing.size()));
        page.append(lacing);
        page.append(body);
        // The sum covers the whole page with the checksum field still zero, so it has to be taken
        // before the field is filled in. The field starts at byte 22: 4 for the mark, 1 version, 1
        // flags, 8 granule position, 4 serial and 4 sequence.
        const quint32 sum = crc(page);
        for (int i = 0; i < 4; ++i)
            page[22 + i] = char(sum >> (8 * i));
        return page;
    }

private:
    static void appendLE32(QByteArray &bytes, quint32 value)
    {
        // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.append(char(value >> (8 * i)));
    }
    static quint32 crc(const QByteArray &bytes)
    {
        // Ogg's CRC takes the highest bit first, starts at zero and has no final inversion. The
        // CRC-32 of zip files uses the same polynomial but gives other values, so a library
        // routine for that one would not do here.
        quint32 sum = 0;
        for (const char byte : bytes) {
            sum ^= quint32(quint8(byte)) << 24;
            for (int bit = 0; bit < 8; ++bit)
                sum = (sum & 0x80000000U) ? (sum << 1) ^ 0x04C11DB7U : sum << 1;
        }
        return sum;
    }

    quint32 m_serial;
    quint32 m_sequence = 0;
};

// A Vorbis identification header: 44.1 kHz stereo.
QByteArray vorbisIdentification()
{
    QByteArray header("\x01vorbis", 7);
    // The explicit length is needed: without it the string would end at its first zero byte.
    header.append(QByteArray("\0\0\0\0", 4));       // version
    header.append(char(2));                          // channels
    // Little-endian 0xAC44, which is 44100.
    header.append(QByteArray("\x44\xAC\0\0", 4));    // 44100
    header.append(QByteArray(12, 0));                // bit rates
    // Each half of the byte is a power of two: the low 8 gives 256, the high 11 gives 2048.
    header.append(char(0xB8));                       // block sizes 256 and 2048
    header.append(char(1));                          // framing
    return header;
}

// One stream and what must come out of it. When kind is set, sourceRate, extension and encoding
// are not read and stay empty in the table.
struct FormatCase {
    const char *name;
    // A fixture of the test peers, or a 1 kHz sine of ours at this rate with this encoding.
    std::optional<MediaFixtures::Kind> kind;
    int sourceRate;
    const char *extension;
    QStringList encoding;
    // The hint given to the decoder, which need not name the exact codec: layer2 is fed as mp3 and
    // ogg_flac as ogg.
    StreamCodec codec;
    // Rate and channels of the PCM handed on, after any mixing down.
    double rate;
    quint32 channels;
    // Tells the channels of the stream, not of the PCM: surround_aac says "6 ch" here while its
    // buffers have 2.
    const char *description;
};

std::ostream &operator<<(std::ostream &out, const FormatCase &c)
{
    return out << c.name;
}

// The sine source is mono, so this copies its one channel to both sides. It has to stand above
// formatCases, whose rows are built from it when the program starts.
const QStringList toStereo{"-af", "pan=stereo|c0=c0|c1=c0"};

// Add new rows at the end, because the flush test picks mono32k_flac by its index, 8. The names
// serve as test names and as file names for the sines, and the prefix "small_pages" changes where
// GarbageInTheMiddleIsSurvived puts its damage. A page_duration of 200000 microseconds makes
// ffmpeg start a page about every 0.2 seconds.
const FormatCase formatCases[] = {
    {"mp3", MediaFixtures::Kind::mp3, 0, "", {}, StreamCodec::mp3, 44100, 2, "MP3, 44100 Hz, 2 ch"},
    {"aac", MediaFixtures::Kind::aacAdts, 0, "", {}, StreamCodec::aac, 44100, 2, "AAC, 44100 Hz, 2 ch"},
    {"surround_aac", MediaFixtures::Kind::aacSurround, 0, "", {}, StreamCodec::aac, 48000, 2, "AAC, 48000 Hz, 6 ch"},
    {"vorbis", MediaFixtures::Kind::oggVorbis, 0, "", {}, StreamCodec::ogg, 44100, 2, "vorb, 44100 Hz, 2 ch"},
    {"opus", MediaFixtures::Kind::oggOpus, 0, "", {}, StreamCodec::opus, 48000, 2, "Opus, 48000 Hz, 2 ch"},
    {"flac", MediaFixtures::Kind::flac, 0, "", {}, StreamCodec::flac, 44100, 2, "FLAC, 44100 Hz, 2 ch"},
    {"mono22k_mp3", std::nullopt, 22050, "mp3", {"-ac", "1", "-c:a", "libmp3lame", "-b:a", "48k"}, StreamCodec::mp3, 22050, 1,
     "MP3, 22050 Hz, 1 ch"},
    {"layer2", std::nullopt, 48000, "mp2", toStereo + QStringList{"-c:a", "mp2", "-b:a", "192k"}, StreamCodec::mp3, 48000, 2,
     ".mp2, 48000 Hz, 2 ch"},
    {"mono32k_flac", std::nullopt, 32000, "flac", {"-ac", "1", "-c:a", "flac"}, StreamCodec::flac, 32000, 1, "FLAC, 32000 Hz, 1 ch"},
    {"ogg_flac", std::nullopt, 44100, "oga", toStereo + QStringList{"-c:a", "flac", "-f", "ogg", "-page_duration", "200000"},
     StreamCodec::ogg, 44100, 2, "FLAC, 44100 Hz, 2 ch"},
    {"small_pages_vorbis", std::nullopt, 44100, "ogg", toStereo + QStringList{"-c:a", "libvorbis", "-page_duration", "200000"},
     StreamCodec::ogg, 44100, 2, "vorb, 44100 Hz, 2 ch"},
};

QByteArray fixtureBytes(const FormatCase &c)
{
    if (c.kind)
        return readFixture(MediaFixtures::path(*c.kind));
    return sineFixture(QString::fromLatin1(c.name), QString::fromLatin1(c.extension), c.sourceRate, 2, c.encoding);
}

class StreamDecoderFormats : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
        bytes = fixtureBytes(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests below can count
        // on having bytes.
        ASSERT_FALSE(bytes.isEmpty()) << "no fixture " << GetParam().name;
    }
    QByteArray bytes;
};

TEST_P(StreamDecoderFormats, DecodesAtItsOwnRateToFloatBuffersOfAtMostTwoChannels)
{
    const FormatCase &c = GetParam();
    const Decoded decoded = decode(c.codec, bytes);
    ASSERT_FALSE(decoded.failure) << decoded.failure->description().toStdString();
    ASSERT_FALSE(decoded.buffers.isEmpty());
    const auto expected = AudioFormat::pcm(c.rate, c.channels, false);
    qint64 frames = 0;
    for (const auto &buffer : decoded.buffers) {
        EXPECT_EQ(buffer->format(), *expected);
        EXPECT_GT(buffer->frameLength(), 0U);
        // Queued for seconds: no room held past the audio.
        EXPECT_EQ(buffer->frameCapacity(), buffer->frameLength());
        frames += buffer->frameLength();
    }
    // The decoder's own counter must agree with what was really handed on.
    EXPECT_EQ(decoded.frames, frames);
    // Two seconds, give or take the codecs' priming and padding.
    EXPECT_NEAR(double(frames) / c.rate, 2.0, 0.1);
    EXPECT_EQ(decoded.description, QString::fromLatin1(c.description));

    const WavAudio audio = decoded.interleaved();
    // An empty kind compares unequal to any value, so the sines pass this test and the next and
    // reach the last branch.
    if (c.kind == MediaFixtures::Kind::aacSurround) {
        // Six channels mixed down: both sides carry sound.
        EXPECT_GT(audio.rms(0), 0.2);
        EXPECT_GT(audio.rms(1), 0.2);
    } else if (c.kind) {
        // Each channel keeps its own tone, at half of full scale.
        const QList<double> tones = MediaFixtures::toneFrequencies(*c.kind);
        // Two channels can be assumed here, as each shared file in the table other than the
        // surround one is stereo.
        for (quint32 channel = 0; channel < 2; ++channel) {
            EXPECT_NEAR(decoded.toneLevel(channel, tones[channel]), 0.5, 0.05) << "channel " << channel;
            // Catches channels that are swapped or mixed, which the level check further down would
            // let through.
            EXPECT_LT(decoded.toneLevel(channel, tones[1 - channel]), 0.02) << "channel " << channel;
            EXPECT_NEAR(audio.rms(int(channel)), 0.5 / std::sqrt(2.0), 0.03) << "channel " << channel;
        }
    } else {
        for (quint32 channel = 0; channel < c.channels; ++channel) {
            EXPECT_NEAR(decoded.toneLevel(channel, 1000), 0.125, 0.015) << "channel " << channel;
            // A sine's RMS is its amplitude over the root of two, here about 0.088. Noise or gaps
            // would move it even when the tone level looks right.
            EXPECT_NEAR(decoded.rms(channel), 0.125 / std::sqrt(2.0), 0.01) << "channel " << channel;
        }
    }
}

TEST_P(StreamDecoderFormats, ChunkSizesAndHintsDoNotChangeTheResult)
{
    // The whole file in one feed is the reference for the split runs.
    const Decoded whole = decode(GetParam().codec, bytes, bytes.size());
    // Single bytes split every header and frame, 7 falls out of step with any even layout, and
    // 16384 can put several frames in one feed.
    for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(1000), qsizetype(16384)}) {
        const Decoded pieces = decode(GetParam().codec, bytes, chunk);
        ASSERT_FALSE(pieces.failure);
        EXPECT_EQ(pieces.frames, whole.frames) << "chunk " << chunk;
    }
    // Without a hint the format has to be found from the bytes alone, and the outcome must be the
    // same.
    const Decoded guessed = decode(StreamCodec::unknown, bytes);
    ASSERT_FALSE(guessed.failure);
    EXPECT_EQ(guessed.frames, whole.frames);
    EXPECT_EQ(guessed.description, whole.description);
}

TEST_P(StreamDecoderFormats, GarbageBeforeTheAudioFailsAndKeepsFailing)
{
    // Longer than the limit by 4096 bytes, so one feed is enough to cross it. Plain garbage holds
    // nothing that could pass for the start of audio and end the search early.
    const QByteArray garbage = plainGarbage(AudioStreamParser::leadingJunkLimit + 4096, 7);
    auto made = StreamDecoder::make(GetParam().codec);
    ASSERT_TRUE(made);
    auto &decoder = **made;
    int buffers = 0;
    decoder.onPCM = [&](const PCMBufferRef &) { ++buffers; };
    auto first = decoder.feed(garbage);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), StreamDecoder::Failure::parse(AudioStreamParser::invalidFile));
    // This text holds only while Ukrainian is the installed language, which is why FailureTexts
    // puts "uk" back when it is done.
    EXPECT_EQ(first.error().description(), QStringLiteral("Потік пошкоджений"));
    // Good audio now follows, and each piece must still be refused with the first error: a failed
    // decoder does not recover, and its owner has to make a new one.
    for (qsizetype at = 0; at < bytes.size(); at += 4096) {
        auto again = decoder.feed(bytes.mid(at, 4096));
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), first.error());
    }
    EXPECT_EQ(buffers, 0);
}

TEST_P(StreamDecoderFormats, ALittleJunkBeforeTheAudioIsSkipped)
{
    // A stream joined in the middle of a frame starts with part of one.
    const Decoded clean = decode(GetParam().codec, bytes);
    const Decoded joined = decode(GetParam().codec, plainGarbage(1500, 3) + bytes);
    ASSERT_FALSE(joined.failure);
    // Exactly equal: the junk may neither cost a frame nor be taken for one.
    EXPECT_EQ(joined.frames, clean.frames);
}

TEST_P(StreamDecoderFormats, GarbageInTheMiddleIsSurvived)
{
    // In the middle; between two pages for Ogg, whose damaged pages are lost whole (the fixtures
    // with small pages also take damage inside one).
    qsizetype middle = bytes.size() / 2;
    // Moves the cut to the next page start. indexOf() gives -1 when no page follows, and max()
    // then keeps the plain middle.
    if (bytes.startsWith("OggS") && !QByteArray(GetParam().name).startsWith("small_pages"))
        middle = std::max<qsizetype>(bytes.indexOf("OggS", middle), middle);
    const Decoded clean = decode(GetParam().codec, bytes);
    auto made = StreamDecoder::make(GetParam().codec);
    ASSERT_TRUE(made);
    auto &decoder = **made;
    QList<PCMBufferRef> buffers;
    decoder.onPCM = [&](const PCMBufferRef &buffer) { buffers.append(buffer); };
    // Feeds one decoder in three parts so that its count can be read between them; decode() would
    // start a fresh decoder each time.
    const auto feedAll = [&](const QByteArray &part) {
        for (qsizetype at = 0; at < part.size(); at += 4096) {
            auto fed = decoder.feed(part.mid(at, 4096));
            if (!fed)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(feedAll(bytes.left(middle)));
    const qint64 before = decoder.decodedFrames();
    // A damaged stretch: noise with sync words in it, which may hide some audio after it.
    ASSERT_TRUE(feedAll(noisyGarbage(20000, 11)));
    // Taken after the noise, so frames that the noise itself produced or released are not credited
    // to the audio behind it.
    const qint64 during = decoder.decodedFrames();
    ASSERT_TRUE(feedAll(bytes.mid(middle)));
    decoder.flush();
    const qint64 after = decoder.decodedFrames() - during;
    // With 88200 frames in all and 44100 before the damage, more than 11025 must follow. The
    // margin allows for real audio lost while the parser finds its place again.
    EXPECT_GT(after, (clean.frames - before) / 4) << "audio after the damage";
    // A header misread from the noise must not switch the output to another rate or channel count.
    for (const auto &buffer : buffers)
        EXPECT_EQ(buffer->format(), buffers.first()->format());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StreamDecoderFormats, testing::ValuesIn(formatCases),
                         [](const testing::TestParamInfo<FormatCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, hence
                             // names such as mono22k_mp3.
                             return std::string(info.param.name);
                         });

TEST(StreamDecoder, FeedingNothingDoesNothing)
{
    auto made = StreamDecoder::make(StreamCodec::mp3);
    ASSERT_TRUE(made);
    int buffers = 0;
    (*made)->onPCM = [&](const PCMBufferRef &) { ++buffers; };
    // An empty feed counts as success and not as the end of the stream.
    EXPECT_TRUE((*made)->feed(QByteArray()));
    (*made)->flush();
    EXPECT_EQ(buffers, 0);
    EXPECT_EQ((*made)->decodedFrames(), 0);
    EXPECT_FALSE((*made)->formatDescription());
}

TEST(StreamDecoder, BytesBeforeTheFormatIsKnownGiveNothingAndNoError)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = readFixture(MediaFixtures::path(MediaFixtures::Kind::mp3));
    auto made = StreamDecoder::make(StreamCodec::mp3);
    ASSERT_TRUE(made);
    int buffers = 0;
    (*made)->onPCM = [&](const PCMBufferRef &) { ++buffers; };
    // An ID3 tag, then the first bytes of the first frame.
    qsizetype start = 0;
    // The tag size is four bytes of 7 bits each, highest first, and leaves out the 10-byte tag
    // header. Size bytes 0, 0, 2, 1 mean 257, so the audio would start at 267.
    if (mp3.startsWith("ID3"))
        start = 10 + ((mp3[6] & 0x7F) << 21 | (mp3[7] & 0x7F) << 14 | (mp3[8] & 0x7F) << 7 | (mp3[9] & 0x7F));
    // Three bytes are one short of an MPEG frame header, so the format cannot be known yet.
    EXPECT_TRUE((*made)->feed(mp3.left(start + 3)));
    EXPECT_EQ(buffers, 0);
    EXPECT_FALSE((*made)->formatDescription());
    // Flushing a decoder that never learned its format hands on nothing.
    (*made)->flush();
    EXPECT_EQ(buffers, 0);
}

TEST(StreamDecoder, ATagLargerThanTheJunkLimitIsSkippedAcrossChunks)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = readFixture(MediaFixtures::path(MediaFixtures::Kind::mp3));
    // Three times the limit, so the test passes only if a tag is not counted as leading junk.
    const qsizetype body = 3 * AudioStreamParser::leadingJunkLimit;
    QByteArray tag("ID3\x03\x00\x00", 6);
    // The reverse of the size reading in the test above: shifts of 21, 14, 7 and 0 give four bytes
    // of 7 bits, so 257 is written as 0, 0, 2, 1.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((body >> shift) & 0x7F));
    // Plain garbage, so no byte run inside the tag can be mistaken for a frame.
    tag.append(plainGarbage(body, 5));
    const Decoded plain = decode(StreamCodec::mp3, mp3);
    const Decoded tagged = decode(StreamCodec::mp3, tag + mp3, 4096);
    ASSERT_FALSE(tagged.failure);
    EXPECT_EQ(tagged.frames, plain.frames);
}

TEST(StreamDecoder, FlushHandsOnWhatTheParserAndConverterHold)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    // FFmpeg's FLAC parser holds frames back until it has seen the ones after them.
    const QByteArray flac = fixtureBytes(formatCases[8]);
    const Decoded unflushed = decode(StreamCodec::flac, flac, 4096, false);
    const Decoded flushed = decode(StreamCodec::flac, flac, 4096, true);
    EXPECT_GT(flushed.frames, unflushed.frames);
    // Closer than the 0.1 allowed elsewhere, as FLAC adds no priming or padding: 0.01 seconds is
    // 320 frames.
    EXPECT_NEAR(double(flushed.frames) / 32000, 2.0, 0.01);
}


TEST(StreamDecoder, AChainedOggStreamKeepsDecodingAcrossTheBoundary)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    // Icecast's Ogg radio starts a new link, with its own stream and headers, at every track.
    const QByteArray first = sineFixture("link1", "ogg", 44100, 2, toStereo + QStringList{"-c:a", "libvorbis", "-fflags", "+bitexact", "-serial_offset", "10"});
    // Differs from the first link in rate, channels and length, so each buffer can be traced to
    // its link. The serial offsets keep the two streams' serial numbers apart.
    const QByteArray second = sineFixture("link2", "ogg", 22050, 1, {"-ac", "1", "-c:a", "libvorbis", "-fflags", "+bitexact", "-serial_offset", "20"});
    const QByteArray opusFirst = sineFixture("link1", "opus", 48000, 1, {"-c:a", "libopus", "-fflags", "+bitexact", "-serial_offset", "30"});
    // Opus decodes at 48 kHz in both links, so here only the channel count tells them apart.
    const QByteArray opusSecond = sineFixture("link2", "opus", 48000, 1, {"-ac", "2", "-c:a", "libopus", "-fflags", "+bitexact", "-serial_offset", "40"});
    ASSERT_FALSE(first.isEmpty() || second.isEmpty() || opusFirst.isEmpty() || opusSecond.isEmpty());

    const Decoded vorbis = decode(StreamCodec::ogg, first + second, 3000);
    ASSERT_FALSE(vorbis.failure);
    ASSERT_FALSE(vorbis.buffers.isEmpty());
    EXPECT_EQ(vorbis.buffers.first()->format(), *AudioFormat::pcm(44100, 2));
    EXPECT_EQ(vorbis.buffers.last()->format(), *AudioFormat::pcm(22050, 1));
    qint64 firstFrames = 0;
    qint64 secondFrames = 0;
    // Sorts by rate, which differs between the links. The list holds two formats, so its frames
    // cannot be turned into seconds with a single division.
    for (const auto &buffer : vorbis.buffers)
        (buffer->format().sampleRate() == 44100 ? firstFrames : secondFrames) += buffer->frameLength();
    EXPECT_NEAR(double(firstFrames) / 44100, 2.0, 0.1);
    EXPECT_NEAR(double(secondFrames) / 22050, 1.0, 0.1);
    // The description follows the latest link, not the one the stream began with.
    EXPECT_EQ(vorbis.description, QStringLiteral("vorb, 22050 Hz, 1 ch"));

    const Decoded opus = decode(StreamCodec::opus, opusFirst + opusSecond, 3000);
    ASSERT_FALSE(opus.failure);
    // One second from each link, added together as they share a rate.
    EXPECT_NEAR(double(opus.frames) / 48000, 2.0, 0.1);
    EXPECT_EQ(opus.buffers.first()->format(), *AudioFormat::pcm(48000, 1));
    EXPECT_EQ(opus.buffers.last()->format(), *AudioFormat::pcm(48000, 2));
}

TEST(StreamDecoder, AnOggStreamOfAnotherCodecIsUnsupported)
{
    OggWriter writer(77);
    // Speex's 8-byte mark and a version, padded with zeros to 80 bytes, the size of a Speex
    // header. The container is valid and only the codec is foreign.
    QByteArray speex("Speex   1.2", 11);
    speex.append(QByteArray(69, 0));
    const QByteArray bytes = writer.page({speex}, true) + writer.page({QByteArray("comments")}) + writer.page({QByteArray(40, 1)});
    auto made = StreamDecoder::make(StreamCodec::ogg);
    ASSERT_TRUE(made);
    auto fed = (*made)->feed(bytes);
    ASSERT_FALSE(fed);
    EXPECT_EQ(fed.error(), StreamDecoder::Failure::unsupported());
    // A further page gets the same answer, so the failure stays after the feed that found it.
    auto again = (*made)->feed(writer.page({QByteArray(40, 2)}));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), StreamDecoder::Failure::unsupported());
}

TEST(StreamDecoder, AStreamThatNeverDecodesIsRejectedAfterTheSilentPacketLimit)
{
    // Headers the parser accepts, with a setup header no decoder can use: every packet is eaten
    // and none gives a frame.
    OggWriter writer(5);
    // A setup header by its type byte and mark, but with only zeros where the codebooks belong.
    QByteArray setup("\x05vorbis", 7);
    setup.append(QByteArray(64, 0));
    auto made = StreamDecoder::make(StreamCodec::ogg);
    ASSERT_TRUE(made);
    auto &decoder = **made;
    // Vorbis in Ogg wants the identification header alone on the first page; the comment and setup
    // headers come on the next.
    ASSERT_TRUE(decoder.feed(writer.page({vorbisIdentification()}, true)));
    // The comment header is as small as it can be: a vendor length of 0, a comment count of 0 and
    // the framing bit.
    ASSERT_TRUE(decoder.feed(writer.page({QByteArray("\x03vorbis", 7) + QByteArray(8, 0) + QByteArray(1, 1), setup})));
    const auto tenPackets = [&] {
        QList<QByteArray> packets;
        // The first byte is even (0, 2, up to 18) because a set lowest bit would mark a Vorbis
        // header instead of an audio packet.
        for (int i = 0; i < 10; ++i)
            packets.append(QByteArray(30, char(2 * i)));
        return writer.page(packets);
    };
    // Packets up to and including the limit must be accepted. With a limit of 100, ten pages pass
    // and the eleventh, which brings the count to 110, is refused.
    for (qint64 sent = 10; sent <= StreamDecoder::silentPacketLimit; sent += 10)
        ASSERT_TRUE(decoder.feed(tenPackets())) << sent << " packets";
    auto fed = decoder.feed(tenPackets());
    ASSERT_FALSE(fed);
    // Reported as a format that cannot be played, not as a damaged stream.
    EXPECT_EQ(fed.error(), StreamDecoder::Failure::unsupported());
    EXPECT_EQ(decoder.decodedFrames(), 0);
}

struct NameCase {
    quint32 formatID;
    const char *name;
};

TEST(StreamDecoder, DescribesFormatsByNameOrByTheirCode)
{
    // The last row's first byte, 0x80, is not a printable character, so the code is shown as a
    // decimal number. The codes just above it are printable and appear as text, spaces included.
    const NameCase cases[] = {
        {AudioFormatID::mpegLayer3, "MP3"},
        {AudioFormatID::aac, "AAC"},
        {AudioFormatID::heAAC, "HE-AAC"},
        {AudioFormatID::heAACv2, "HE-AAC v2"},
        {AudioFormatID::flac, "FLAC"},
        {AudioFormatID::opus, "Opus"},
        {AudioFormatID::vorbis, "vorb"},
        {AudioFormatID::fourCC("ab c"), "ab c"},
        {AudioFormatID::fourCC(".mp2"), ".mp2"},
        {0x80414243U, "2151760451"},
    };
    for (const NameCase &c : cases) {
        // The fraction shows that the rate is cut and not rounded: 44100.7 must read 44100, not
        // 44101.
        const auto format = AudioFormat::compressed({c.formatID, 44100.7, 2, 0});
        ASSERT_TRUE(format);
        EXPECT_EQ(StreamDecoder::describe(*format), QString::fromLatin1(c.name) + QStringLiteral(", 44100 Hz, 2 ch"));
    }
}

TEST(StreamDecoder, FailureTexts)
{
    // open and unsupported share one text, and the status code does not appear in it.
    EXPECT_EQ(StreamDecoder::Failure::open(1).description(), QStringLiteral("Формат потоку не підтримується"));
    EXPECT_EQ(StreamDecoder::Failure::unsupported().description(), QStringLiteral("Формат потоку не підтримується"));
    EXPECT_EQ(StreamDecoder::Failure::parse(1).description(), QStringLiteral("Потік пошкоджений"));
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    EXPECT_EQ(StreamDecoder::Failure::unsupported().description(), QStringLiteral("The stream format is not supported"));
    EXPECT_EQ(StreamDecoder::Failure::parse(1).description(), QStringLiteral("The stream is damaged"));
    // Puts back the language that other tests compare against. The checks in between are EXPECTs,
    // so this line is reached even when one of them fails.
    EXPECT_TRUE(Localization::install(QStringLiteral("uk")));
}

// The engine's view of the decoder: PCM goes straight to the output, the owner hears the sizes.
class CountingOutput final : public EngineParts::Output {
public:
    [[nodiscard]] Expected<Prepared, StreamError> enqueue(const PCMBufferRef &buffer) override
    {
        // Counted before the refusal, so buffers means attempts and includes those turned away.
        ++buffers;
        frames += buffer->frameLength();
        if (refuse)
            return Unexpected(StreamError{QStringLiteral("no sound server")});
        // Only the first buffer reports a renewed output, which lets a test count renewals
        // exactly.
        return buffers == 1 ? Prepared::renewed : Prepared::kept;
    }
    void play() override {}
    void pause() override {}
    void reset() override {}
    void stop() override {}
    [[nodiscard]] double queuedSeconds() const override { return 0; }
    void setDevice(const std::optional<OutputDevice> &) override {}

    int buffers = 0;
    qint64 frames = 0;
    bool refuse = false;
};

TEST(StreamDecoding, DecodedAudioGoesToTheOutputAndItsOwnerHearsTheSizes)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = readFixture(MediaFixtures::path(MediaFixtures::Kind::mp3));
    ASSERT_FALSE(mp3.isEmpty());
    // Declared before the decoder, which is given a bare pointer to it, so that it is destroyed
    // after the decoder.
    CountingOutput output;
    qint64 told = 0;
    int renewals = 0;
    auto decoder = StreamDecoding::makeDecoder(StreamCodec::mp3, &output, [&](const EngineParts::Decoded &decoded) {
        told += decoded.frames;
        renewals += decoded.renewed ? 1 : 0;
        EXPECT_EQ(decoded.sampleRate, 44100);
        EXPECT_FALSE(decoded.outputFailure);
    });
    ASSERT_TRUE(decoder);
    ASSERT_TRUE((*decoder)->feed(mp3));
    // Needs more than one buffer, or the single renewal checked below would prove little.
    EXPECT_GT(output.buffers, 1);
    EXPECT_EQ(told, output.frames);
    // Three counts of the same audio must agree: the owner's, the output's and the decoder's.
    EXPECT_EQ(told, (*decoder)->decodedFrames());
    EXPECT_EQ(renewals, 1);
}

TEST(StreamDecoding, AnOwnerThatLetsGoInsideTheCallbackGetsNothingMoreFromTheSameFeed)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = readFixture(MediaFixtures::path(MediaFixtures::Kind::mp3));
    ASSERT_FALSE(mp3.isEmpty());
    CountingOutput output;
    // Each enqueue now fails, so the first buffer already brings the owner a failure.
    output.refuse = true;
    int calls = 0;
    // Filled in after makeDecoder() returns and before the first feed. The callback dereferences
    // it, so it may not run any earlier.
    EngineParts::Decoder *held = nullptr;
    auto decoder = StreamDecoding::makeDecoder(StreamCodec::mp3, &output, [&](const EngineParts::Decoded &decoded) {
        ++calls;
        EXPECT_TRUE(decoded.outputFailure);
        // Runs while feed() is still at work on the same decoder, so it only detaches; the object
        // itself lives on in the test.
        held->detach(); // as the engine does when the output fails the stream
    });
    ASSERT_TRUE(decoder);
    held = decoder->get();
    // The feed succeeds all the same: a refusing output reaches the owner through the callback,
    // not through the result of feed().
    ASSERT_TRUE((*decoder)->feed(mp3)); // two seconds: many buffers in one feed
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(output.buffers, 1) << "no buffer reaches the output after the owner let go";
}

} // namespace
