/*
 * Turns heard float samples into a 16-bit mono WAV in memory. make() first has buffer() copy the
 * samples into a one-channel buffer, converting the rate where needed, then has wav() write that
 * buffer out behind a 44-byte header. The rate and frame count of the clip are read from the
 * prepared buffer, so after a conversion they describe the converted audio and agree with the
 * header. Input that cannot be prepared ends as null or nullopt, with no file written.
 */
#include "Velumora/System/RecognitionClip.h"

#include "Platform/AudioResampler.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

void appendLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

std::optional<quint32> RecognitionClip::convertedCapacity(qsizetype sampleCount, double sampleRate)
{
    // Written as a negation so that a NaN rate is turned away too.
    if (!(sampleRate > 0) || sampleCount < 0)
        return std::nullopt;
    // 22050 samples at 22050 Hz give 44100 + 1024 = 45124 frames.
    const double frames = std::trunc(double(sampleCount) * convertedRate / sampleRate) + conversionSlack;
    if (frames > double(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(frames);
}

PCMBufferRef RecognitionClip::buffer(const QList<float> &samples, double sampleRate)
{
    if (samples.isEmpty() || samples.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return nullptr;
    const std::optional<AudioFormat> format = AudioFormat::pcm(sampleRate, 1);
    if (!format)
        return nullptr;
    PCMBufferRef input = PCMBuffer::make(*format, quint32(samples.size()));
    if (!input)
        return nullptr;
    std::memcpy(input->floatChannelData(0), samples.constData(), std::size_t(samples.size()) * sizeof(float));
    input->setFrameLength(quint32(samples.size()));
    // The comparison is exact: a rate of 44099.5 is not in the list and is converted.
    if (std::find(std::begin(passedRates), std::end(passedRates), sampleRate) != std::end(passedRates))
        return input;
    const std::optional<quint32> capacity = convertedCapacity(samples.size(), sampleRate);
    if (!capacity)
        return nullptr;
    return AudioResampler::convert(*input, convertedRate, *capacity);
}

QByteArray RecognitionClip::wav(const PCMBuffer &buffer)
{
    const quint32 frames = buffer.frameLength();
    const quint32 rate = quint32(std::lround(buffer.format().sampleRate()));
    const quint32 dataBytes = frames * 2;
    QByteArray out;
    out.reserve(qsizetype(44 + dataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36, plus the samples.
    appendLE32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    appendLE32(out, 16);
    appendLE16(out, 1); // PCM
    appendLE16(out, 1); // one channel
    appendLE32(out, rate);
    appendLE32(out, rate * 2);
    appendLE16(out, 2);
    appendLE16(out, 16);
    out.append("data", 4);
    appendLE32(out, dataBytes);
    const float *samples = buffer.floatChannelData(0);
    const quint32 stride = buffer.stride();
    for (quint32 i = 0; i < frames; ++i) {
        const float heard = samples[std::size_t(i) * stride];
        // std::clamp lets NaN through and lround has no defined result for it, so NaN and both
        // infinities become silence.
        const float value = std::isfinite(heard) ? std::clamp(heard, -1.0F, 1.0F) : 0.0F;
        // Scaling by 32767 keeps both ends inside qint16: 1.0 gives 32767, -1.0 gives -32767, and
        // 0.5 rounds to 16384.
        appendLE16(out, quint16(qint16(std::lround(value * 32767.0F))));
    }
    return out;
}

std::optional<RecognitionClip> RecognitionClip::make(const QList<float> &samples, double sampleRate)
{
    const PCMBufferRef prepared = buffer(samples, sampleRate);
    if (!prepared)
        return std::nullopt;
    return RecognitionClip{wav(*prepared), prepared->format().sampleRate(), prepared->frameLength()};
}
