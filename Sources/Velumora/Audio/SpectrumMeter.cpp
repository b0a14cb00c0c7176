/*
 * Works out which scheduled sample is being heard and hands out the spectrum or the plain audio
 * that ends there. write appends mono samples at growing positions, and played compares a finished
 * buffer's end with the player's clock and corrects m_offset. levels and recentAudio add that
 * offset to the clock to find their place in the ring. restart begins a new generation, so late
 * calls of played for dropped audio are ignored. heardPlayerSample and outputLatency take m_lock
 * themselves, and the mutex is not recursive, so neither may be called while it is held.
 */
#include "Velumora/Audio/SpectrumMeter.h"

#include "Platform/RealFFT.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double lowestRate = 8000;
constexpr double highestRate = 384000;
// Repeated draws of one frame share one analysis.
constexpr double sameFrame = 0.004;
constexpr double longestStep = 0.25;
constexpr double firstStep = 1.0 / 60;
// How far past the last render the position is moved on.
constexpr double renderCorrectionLimit = 0.05;
constexpr double latencyLifetime = 1.0;
constexpr double fallbackRate = 44100;

double uptime()
{
    return double(PlayerClock::hostTimeNow()) / 1e9;
}

constexpr float sampleScale = 32767;

// Clamping comes first, since a sample beyond full scale would not fit 16 bits. 1.0 becomes 32767,
// -1.0 becomes -32767 and 0.5 becomes 16384; copyFromRing divides by the same scale.
qint16 toRing(float sample)
{
    return qint16(std::lround(std::clamp(sample, -1.0F, 1.0F) * sampleScale));
}

// Copies a run that may wrap round the ring's end, in two pieces. In a ring of 10, start 17 and
// count 5 take slots 7 to 9, then 0 and 1. The start must not be negative nor the count exceed the
// ring, and callers hold m_lock.
void copyFromRing(const std::vector<qint16> &ring, qint64 start, qint64 count, float *target)
{
    if (count <= 0 || ring.empty())
        return;
    const auto fromRing = [](qint16 sample) { return float(sample) / sampleScale; };
    const auto size = qint64(ring.size());
    const qint64 first = start % size;
    const qint64 head = std::min(count, size - first);
    std::transform(ring.data() + first, ring.data() + first + head, target, fromRing);
    std::transform(ring.data(), ring.data() + (count - head), target + head, fromRing);
}
} // namespace

// Written so that NaN also falls to the lowest rate. 44100 Hz gives 1058400 samples, and a rate of
// 0 gives 192000.
qint64 SpectrumMeter::ringSizeFor(double sampleRate)
{
    const double rate = sampleRate >= lowestRate ? std::min(sampleRate, highestRate) : lowestRate;
    return qint64(std::ceil(rate * ringSeconds));
}

SpectrumMeter::SpectrumMeter()
    : m_analyzer(bandCount, windowSize, std::make_unique<RealFFT>(windowSize)),
      m_window(std::size_t(windowSize), 0.0F), m_current(bandCount, 0.0F)
{
}

SpectrumMeter::Position SpectrumMeter::write(const PCMBuffer &buffer)
{
    const std::lock_guard guard(m_lock);
    const qint64 frames = buffer.frameLength();
    const quint32 channels = buffer.format().channelCount();
    m_sampleRate = buffer.format().sampleRate();
    fitRing(m_sampleRate);
    if (frames > 0 && channels > 0 && buffer.floatChannelData(0)) {
        // The channels are averaged, not just added, so full scale in all of them still fits the
        // ring's range.
        const float share = 1.0F / float(channels);
        const quint32 stride = buffer.stride();
        // A single buffer with several channels holds them interleaved: with a stride of 2, the
        // second channel of frame 3 is at index 7.
        const bool interleaved = buffer.bufferCount() == 1 && channels > 1;
        const auto size = qint64(m_ring.size());
        for (qint64 frame = 0; frame < frames; ++frame) {
            float sum = 0;
            for (quint32 c = 0; c < channels; ++c)
                sum += interleaved ? buffer.floatChannelData(0)[frame * stride + c] : buffer.floatChannelData(c)[frame];
            m_ring[std::size_t((m_written + frame) % size)] = toRing(sum * share);
        }
    }
    // Advances even when the buffer had no float data to copy, so positions stay in step with the
    // frames scheduled.
    m_written += frames;
    m_held = std::min(m_held + frames, qint64(m_ring.size()));
    return {m_written, m_generation};
}

void SpectrumMeter::played(Position position)
{
    {
        const std::lock_guard guard(m_lock);
        if (position.generation != m_generation)
            return; // audio that a reset dropped
    }
    const auto heard = heardPlayerSample();
    if (!heard)
        return;
    // The lock was released while the clock was asked, and a restart may have come in between, so
    // the generation is checked again.
    const std::lock_guard guard(m_lock);
    if (position.generation != m_generation)
        return;
    // With the clock at 10000, an offset of 0 and a buffer that ended at 15000, the drift is
    // -5000. That is beyond the tolerance, so the offset becomes 5000 and the clock now points at
    // 15000.
    const qint64 drift = *heard + m_offset - position.end;
    if (std::abs(drift) > driftTolerance)
        m_offset -= drift;
}

QList<float> SpectrumMeter::levels(double time)
{
    double elapsed = firstStep;
    if (m_lastDraw > 0) {
        const double step = time - m_lastDraw;
        if (std::abs(step) < sameFrame)
            return m_current;
        // A clock that went back counts as no time passed, and a long gap between draws as a
        // quarter of a second at most.
        elapsed = std::clamp(step, 0.0, longestStep);
    }
    m_lastDraw = time;

    const auto heard = heardPlayerSample();
    std::shared_ptr<const PlayerClock> player;
    {
        const std::lock_guard guard(m_lock);
        player = m_player.lock();
    }
    double rate = player ? player->outputSampleRate() : fallbackRate;
    if (!(rate > 0))
        rate = fallbackRate;

    bool analyse = false;
    if (heard) {
        const std::lock_guard guard(m_lock);
        const qint64 end = std::min(*heard + m_offset, m_written);
        // The whole window must still be in the ring: with 100000 written and 60000 held, the
        // oldest position is 40000 and the end must be at least 42048. An unchanged end, as when
        // the player stands still, is not analysed again, so the levels decay.
        if (end >= windowSize && end - windowSize >= m_written - m_held && end != m_lastPosition) {
            copyFromRing(m_ring, end - windowSize, windowSize, m_window.data());
            m_lastPosition = end;
            analyse = true;
        }
    }
    m_current = analyse ? m_analyzer.levels(m_window.data(), windowSize, rate, elapsed) : m_analyzer.decay(elapsed);
    return m_current;
}

std::optional<SpectrumMeter::RecentAudio> SpectrumMeter::recentAudio(double seconds, double minimum)
{
    const auto heard = heardPlayerSample();
    const std::lock_guard guard(m_lock);
    if (!(m_sampleRate > 0))
        return std::nullopt;
    // Without a player's clock, everything written counts as heard.
    const qint64 end = heard ? std::min(m_written, *heard + m_offset) : m_written;
    // Samples written past the heard one have overwritten as many of the oldest: the ring holds
    // only held − (written − end) samples behind the heard position.
    const double count = std::min({seconds * m_sampleRate, double(end), double(m_held - (m_written - end))});
    const auto whole = qint64(count);
    // The count is negative when the heard position lies before the oldest sample held.
    if (count < 0 || double(whole) < minimum * m_sampleRate)
        return std::nullopt;
    RecentAudio audio;
    audio.samples.resize(whole);
    copyFromRing(m_ring, end - whole, whole, audio.samples.data());
    audio.sampleRate = m_sampleRate;
    return audio;
}

// A sample's slot is its position modulo the ring's size, so a new size means moving each one:
// position 25 is in slot 5 of a ring of 10 but in slot 1 of a ring of 8. The caller holds m_lock.
void SpectrumMeter::fitRing(double sampleRate)
{
    const qint64 size = ringSizeFor(sampleRate);
    const auto old = qint64(m_ring.size());
    if (size == old)
        return;
    std::vector<qint16> ring(std::size_t(size), 0);
    const qint64 kept = std::min({m_written, old, size});
    for (qint64 at = m_written - kept; at < m_written; ++at)
        ring[std::size_t(at % size)] = m_ring[std::size_t(at % old)];
    m_ring = std::move(ring);
    m_held = std::min(m_held, kept);
}

void SpectrumMeter::setPlayer(std::weak_ptr<const PlayerClock> player)
{
    const std::lock_guard guard(m_lock);
    m_player = std::move(player);
}

void SpectrumMeter::restart()
{
    const std::lock_guard guard(m_lock);
    ++m_generation;
    m_written = 0;
    // With nothing held, the old samples left in the ring are out of reach for levels and
    // recentAudio.
    m_held = 0;
    m_offset = 0;
}

// Counts in the player's own samples, so callers add m_offset to get a ring position. At 48000 Hz,
// a render at sample 96000 made 10 ms ago with 20 ms of latency gives 96000 + 480 - 960 = 95520.
std::optional<qint64> SpectrumMeter::heardPlayerSample()
{
    std::shared_ptr<const PlayerClock> player;
    {
        const std::lock_guard guard(m_lock);
        player = m_player.lock();
    }
    if (!player)
        return std::nullopt;
    const auto render = player->lastRenderTime();
    if (!render)
        return std::nullopt;
    const double rate = player->outputSampleRate();
    double position = double(render->sampleTime);
    if (render->hostTime) {
        const double since = double(PlayerClock::hostTimeNow() - *render->hostTime) / 1e9;
        // The limit keeps a player that has stopped rendering from seeming to play on: at 48000 Hz
        // the position moves at most 2400 samples past the last render.
        position += std::clamp(since, 0.0, renderCorrectionLimit) * rate;
    }
    position -= rate * outputLatency(*player);
    return qint64(position);
}

// Remembers the platform's answer for a second, as levels asks at each draw. A negative
// m_latencyAsked means it was never asked. Two threads may both find the answer too old and ask;
// the later one is kept.
double SpectrumMeter::outputLatency(const PlayerClock &player)
{
    const double now = uptime();
    {
        const std::lock_guard guard(m_lock);
        if (m_latencyAsked >= 0 && now - m_latencyAsked < latencyLifetime)
            return m_latencySeconds;
    }
    const double latency = player.presentationLatency();
    const std::lock_guard guard(m_lock);
    m_latencySeconds = latency;
    m_latencyAsked = now;
    return latency;
}
