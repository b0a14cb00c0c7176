/*
 * Turns RIFF WAVE bytes into interleaved floats and back, and measures level and pitch on those
 * floats. parse() walks the chunks, remembers the format and returns as soon as it has converted a
 * data chunk; read() wraps it with file access. In the other direction toWav() builds a complete
 * 16-bit file in memory, which write() stores. Integer samples are scaled by half their range, so
 * the lowest value is exactly -1 and the highest falls one step short of 1.
 */
#include "Support/WavAudio.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstring>

namespace {

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    // Each byte is widened to 32 bits before its shift, as a top byte of 0x80 or more shifted by
    // 24 would not fit a signed int. The unsigned char view keeps such bytes from being
    // sign-extended.
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

void put32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out += char(value >> (8 * i) & 0xff);
}

void put16(QByteArray &out, quint16 value)
{
    out += char(value & 0xff);
    out += char(value >> 8);
}

constexpr quint16 formatPcm = 1;
constexpr quint16 formatFloat = 3;
constexpr quint16 formatExtensible = 0xfffe;

} // namespace

Expected<WavAudio, PeerError> WavAudio::parse(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return peerFailure(QStringLiteral("not a RIFF WAVE file"));

    quint16 format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    int blockAlign = 0;
    bool haveFormat = false;
    qsizetype pos = 12;
    // Runs only while a full 8-byte chunk header is left. A data chunk returns from inside the
    // loop, so leaving it means that none was found.
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const qint64 size = le32(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt ") {
            // Both the declared size and the bytes really present are checked, as the fields below
            // are read straight from the buffer.
            if (size < 16 || body + 16 > bytes.size())
                return peerFailure(QStringLiteral("format chunk too short"));
            const char *f = bytes.constData() + body;
            format = le16(f);
            channels = le16(f + 2);
            sampleRate = int(le32(f + 4));
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            if (format == formatExtensible) {
                if (size < 40 || body + 40 > bytes.size())
                    return peerFailure(QStringLiteral("extensible format chunk too short"));
                format = le16(f + 24); // the sub-format GUID starts with the plain format tag
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return peerFailure(QStringLiteral("data chunk before the format chunk"));
            if (channels <= 0 || sampleRate <= 0)
                return peerFailure(QStringLiteral("no channels or no sample rate"));
            const bool integer = format == formatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floating = format == formatFloat && bits == 32;
            if (!integer && !floating)
                return peerFailure(QStringLiteral("unsupported sample format %1 with %2 bits").arg(format).arg(bits));
            const int width = bits / 8;
            // The conversion loop steps by the sample width alone, so samples must be packed
            // without padding: 16-bit stereo needs an alignment of exactly 4.
            if (blockAlign != width * channels)
                return peerFailure(QStringLiteral("block alignment %1 does not fit %2 channels of %3 bits")
                                      .arg(blockAlign)
                                      .arg(channels)
                                      .arg(bits));
            // Writers that stream (and never finish the header) leave the size too large.
            const qint64 available = qMin<qint64>(size, bytes.size() - body);
            // Rounds down to whole frames. Five bytes of 16-bit stereo give 5 / 2 = 2 samples, 2 /
            // 2 = 1 frame, so 2 samples; the fifth byte is dropped.
            const qint64 count = available / width / channels * channels;
            WavAudio audio;
            audio.sampleRate = sampleRate;
            audio.channels = channels;
            audio.samples.resize(count);
            const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData() + body);
            for (qint64 i = 0; i < count; ++i) {
                const unsigned char *s = data + i * width;
                float value = 0;
                if (floating) {
                    const quint32 raw = le32(reinterpret_cast<const char *>(s));
                    std::memcpy(&value, &raw, sizeof value);
                } else if (width == 1) {
                    // Eight-bit samples are unsigned with silence at 128: 0 becomes -1, and 255
                    // becomes 127/128.
                    value = (int(s[0]) - 128) / 128.0f;
                } else if (width == 2) {
                    value = qint16(s[0] | s[1] << 8) / 32768.0f;
                } else if (width == 3) {
                    // The three bytes go into the top of a 32-bit word, and the signed shift back
                    // down extends the sign: 00 00 80 becomes 0x80000000, then -8388608, then -1.
                    const qint32 v = qint32(quint32(s[0]) << 8 | quint32(s[1]) << 16 | quint32(s[2]) << 24) >> 8;
                    value = float(v / 8388608.0);
                } else {
                    value = float(qint32(le32(reinterpret_cast<const char *>(s))) / 2147483648.0);
                }
                audio.samples[i] = value;
            }
            return audio;
        }
        // Chunks start at even offsets, and the pad byte is not part of the size. A 3-byte body at
        // offset 44 puts the next header at 44 + 3 + 1 = 48.
        pos = body + size + (size & 1);
    }
    return peerFailure(haveFormat ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
}

Expected<WavAudio, PeerError> WavAudio::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return peerFailure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    auto audio = parse(file.readAll());
    if (!audio)
        return peerFailure(path + QStringLiteral(": ") + audio.error().message);
    return audio;
}

WavAudio WavAudio::fromS16le(const QByteArray &bytes, int sampleRate, int channels)
{
    WavAudio audio;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    // Keeps whole frames only: 9 bytes of stereo give 4 samples. With no channels the result is
    // empty, which also avoids dividing by zero.
    const qsizetype count = channels > 0 ? bytes.size() / 2 / channels * channels : 0;
    audio.samples.resize(count);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < count; ++i)
        audio.samples[i] = qint16(data[2 * i] | data[2 * i + 1] << 8) / 32768.0f;
    return audio;
}

QByteArray WavAudio::toWav() const
{
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray out;
    out.reserve(44 + dataSize);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, formatPcm);
    put16(out, quint16(channels));
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate * channels * 2));
    put16(out, quint16(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataSize);
    // The upper bound is 32767/32768 because 1.0 would scale to 32768, which a signed 16-bit value
    // cannot hold. So 1.7 is stored as 32767 and -3.0 as -32768.
    for (const float sample : samples)
        put16(out, quint16(qint16(std::lround(qBound(-1.0f, sample, 32767.0f / 32768.0f) * 32768.0f))));
    return out;
}

Expected<void, PeerError> WavAudio::write(const QString &path) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(), so a failure at an earlier step leaves an
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toWav()) < 0 || !file.commit())
        return peerFailure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

double WavAudio::rms(int channel) const
{
    double sum = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (channel >= 0 && i % channels != channel)
            continue;
        sum += double(samples[i]) * samples[i];
        ++count;
    }
    // With no samples to measure the level is 0, not a division by zero.
    return count ? std::sqrt(sum / double(count)) : 0;
}

double WavAudio::peak(int channel) const
{
    double peak = 0;
    for (qsizetype i = 0; i < samples.size(); ++i)
        if (channel < 0 || i % channels == channel)
            peak = qMax(peak, std::fabs(double(samples[i])));
    return peak;
}

double WavAudio::toneFrequency(int channel) const
{
    if (channels <= 0 || channel < 0 || channel >= channels || frames() < 2 || sampleRate <= 0)
        return 0;
    qsizetype first = -1;
    qsizetype last = -1;
    qsizetype crossings = 0;
    for (qsizetype frame = 1; frame < frames(); ++frame) {
        const float before = samples[(frame - 1) * channels + channel];
        const float now = samples[frame * channels + channel];
        // Only one side of the comparison includes zero, so a wave that passes through a sample of
        // exactly 0 is counted once.
        if (before < 0 && now >= 0) {
            if (first < 0)
                first = frame;
            else
                ++crossings;
            last = frame;
        }
    }
    // A single crossing spans no full period, and first would equal last in the division below.
    if (crossings == 0)
        return 0;
    // The first crossing only starts the measurement, so crossings counts full periods. At 48000
    // Hz, crossings at frames 48, 96 and 144 give 2 periods over 96 frames: 2 * 48000 / 96 = 1000
    // Hz.
    return double(crossings) * sampleRate / double(last - first);
}
