#include "Platform/AudioGraph.h"

#include "Platform/PulseConnection.h"
#include "Platform/SerialQueue.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace {
constexpr int blockFrames = 4096;
constexpr std::chrono::milliseconds moveTimeout{2000};
} // namespace

struct AudioGraph::Private {
    explicit Private(Options settings)
        : options(std::move(settings)), events(options.eventQueueLabel), equalizer(equalizerBands),
          connection(options.clientName, QStringLiteral("pulse-output"))
    {
    }

    struct Entry {
        PCMBufferRef buffer;
        std::function<void()> playedBack;
        qint64 start = 0; // player frames
        qint64 frames = 0;
    };

    Options options;
    SerialQueue events;
    ParametricEqualizer equalizer;
    std::atomic<float> volume{1.0F};

    // guarded by the loop's lock
    std::function<void()> onConfigurationChange;
    // Shut down: the clock no longer ticks and a loss is no longer told.
    bool ended = false;
    bool running = false;
    // The server or the stream went away while running; told again until started or stopped.
    bool lost = false;
    std::optional<AudioFormat> format;
    std::optional<quint32> device;
    pa_stream *stream = nullptr;
    bool playing = false;
    std::deque<Entry> queue;
    qint64 scheduledEnd = 0;
    // The next player frame to write, the player frame the stream began with, the frames written
    // to the stream, and the player frame the listener hears.
    qint64 writeCursor = 0;
    qint64 streamBase = 0;
    qint64 streamWritten = 0;
    qint64 heard = 0;
    bool ticking = false;
    float appliedGain = 1.0F;
    std::vector<float> planes[2];
    std::vector<float> interleaved;

    // the clock, read from any thread
    mutable std::mutex clockLock;
    std::optional<RenderTime> render; // guarded by clockLock
    double latency = 0;               // guarded by clockLock
    double rate = 0;                  // guarded by clockLock

    // Last, so it goes first: its loop thread, which reads every member above, is joined before
    // any of them is destroyed.
    PulseConnection connection;

    // --- with the loop's lock held ---

    void closeStream()
    {
        if (!stream)
            return;
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    // What the stream held and nobody heard is written again to the next one.
    void rewindToHeard()
    {
        const qint64 first = queue.empty() ? scheduledEnd : queue.front().start;
        writeCursor = std::clamp(heard, first, scheduledEnd);
        streamBase = writeCursor;
        streamWritten = 0;
    }

    [[nodiscard]] bool streamReady() const { return stream && pa_stream_get_state(stream) == PA_STREAM_READY; }

    void ensureStream()
    {
        if (stream || !running || !format || !connection.isReady())
            return;
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(format->sampleRate()), uint8_t(format->channelCount())};
        pa_channel_map map;
        pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
        pa_proplist *properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
        stream = pa_stream_new_with_proplist(connection.context(), "Radio", &spec, &map, properties);
        pa_proplist_free(properties);
        if (!stream)
            return;
        pa_stream_set_state_callback(stream, &Private::streamStateChanged, this);
        pa_stream_set_write_callback(stream, &Private::writeRequested, this);
        const auto target = uint32_t(pa_usec_to_bytes(pa_usec_t(options.bufferDuration.count()) * 1000, &spec));
        // The server asks for more when half the target has played, not at every period of the
        // device: each request wakes this loop, and at a quarter the wake-ups took a quarter of
        // the engine's CPU. Half the target still stands between a late answer and a gap.
        const pa_buffer_attr attributes{uint32_t(-1), target, uint32_t(-1), target / 2, uint32_t(-1)};
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY
                                             | (playing ? 0 : PA_STREAM_START_CORKED));
        const QByteArray sink = device ? QByteArray::number(*device) : QByteArray();
        streamBase = writeCursor;
        streamWritten = 0;
        if (pa_stream_connect_playback(stream, device ? sink.constData() : nullptr, &attributes, flags, nullptr, nullptr) < 0)
            closeStream();
    }

    void cork(bool corked)
    {
        if (stream)
            if (pa_operation *operation = pa_stream_cork(stream, corked ? 1 : 0, nullptr, nullptr))
                pa_operation_unref(operation);
    }

    void fill(std::size_t bytes)
    {
        if (!streamReady() || !playing || !format)
            return;
        const int channels = int(format->channelCount());
        const double sampleRate = format->sampleRate();
        const std::size_t frameBytes = sizeof(float) * std::size_t(channels);
        qint64 wanted = qint64(bytes / frameBytes);
        bool wrote = false;
        auto entry = queue.begin();
        while (wanted > 0) {
            while (entry != queue.end() && entry->start + entry->frames <= writeCursor)
                ++entry;
            if (entry == queue.end())
                break;
            const qint64 offset = writeCursor - entry->start;
            const int frames = int(std::min({wanted, entry->frames - offset, qint64(blockFrames)}));
            float *work[2] = {nullptr, nullptr};
            const PCMBuffer &buffer = *entry->buffer;
            for (int c = 0; c < channels; ++c) {
                planes[c].resize(blockFrames);
                work[c] = planes[c].data();
                const float *source = buffer.floatChannelData(quint32(std::min(c, int(buffer.bufferCount()) - 1)));
                std::copy_n(source + offset, frames, work[c]);
            }
            equalizer.process(work, channels, frames, sampleRate);
            // The volume glides to a new value over one block instead of jumping.
            const float target = volume.load();
            const float step = (target - appliedGain) / float(frames);
            interleaved.resize(std::size_t(frames) * std::size_t(channels));
            for (int i = 0; i < frames; ++i) {
                const float gain = appliedGain + step * float(i + 1);
                for (int c = 0; c < channels; ++c)
                    interleaved[std::size_t(i * channels + c)] = work[c][i] * gain;
            }
            appliedGain = target;
            if (pa_stream_write(stream, interleaved.data(), std::size_t(frames) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            writeCursor += frames;
            streamWritten += frames;
            wanted -= frames;
            wrote = true;
        }
        // Everything scheduled is written: play it out even if it is less than the stream
        // waits for before it starts.
        if (wrote && writeCursor >= scheduledEnd)
            if (pa_operation *operation = pa_stream_trigger(stream, nullptr, nullptr))
                pa_operation_unref(operation);
    }

    void fillAll()
    {
        if (streamReady()) {
            const std::size_t writable = pa_stream_writable_size(stream);
            if (writable != std::size_t(-1) && writable > 0)
                fill(writable);
        }
    }

    void startTicking()
    {
        if (ticking || ended)
            return;
        ticking = true;
        connection.after(options.clockInterval, [this] { tick(); });
    }

    // Reads the server's clock and hands out the completions of what has been heard.
    void tick()
    {
        ticking = false;
        if (ended)
            return;
        readClock();
        std::vector<std::function<void()>> done;
        while (!queue.empty() && queue.front().start + queue.front().frames <= heard) {
            done.push_back(std::move(queue.front().playedBack));
            queue.pop_front();
        }
        // One wake of the event thread for all of a tick's completions.
        if (!done.empty())
            events.async([done = std::move(done)] {
                for (const auto &playedBack : done)
                    if (playedBack)
                        playedBack();
            });
        if (playing && stream)
            startTicking();
    }

    void readClock()
    {
        if (!streamReady() || !format)
            return;
        pa_usec_t time = 0;
        if (pa_stream_get_time(stream, &time) < 0)
            return;
        const pa_timing_info *timing = pa_stream_get_timing_info(stream);
        const double sinkSeconds = timing ? double(timing->sink_usec) / 1e6 : 0.0;
        const double sampleRate = format->sampleRate();
        qint64 streamHeard = std::min(qint64(double(time) * sampleRate / 1e6), streamWritten);
        // Run dry: the server has taken all there was, and its clock stops short of the end by the
        // device's latency. What was written has been handed to the device, so it counts as heard.
        if (timing && !timing->playing && !timing->read_index_corrupt && !timing->write_index_corrupt
            && timing->read_index >= timing->write_index)
            streamHeard = streamWritten;
        heard = streamBase + streamHeard;
        const std::lock_guard guard(clockLock);
        render = RenderTime{heard + qint64(sinkSeconds * sampleRate),
                            playing ? std::optional<qint64>(PlayerClock::hostTimeNow()) : std::nullopt};
        latency = sinkSeconds;
    }

    void freezeClock()
    {
        const std::lock_guard guard(clockLock);
        if (render)
            render->hostTime.reset();
    }

    // The server or the stream went away: the engine has stopped and the owner is told.
    void handleLoss()
    {
        if (!running || ended)
            return;
        readClock();
        closeStream();
        rewindToHeard();
        running = false;
        playing = false;
        lost = true;
        freezeClock();
        events.async([this] { configurationChanged(); });
    }

    // --- on the event thread ---

    void configurationChanged()
    {
        std::function<void()> handler;
        {
            const PulseConnection::Locker locker(connection);
            handler = onConfigurationChange;
        }
        if (handler)
            handler();
        const PulseConnection::Locker locker(connection);
        if (lost && !running)
            events.asyncAfter(options.reconnectInterval, [this] { configurationChanged(); });
    }

    // --- callbacks on the loop's thread ---

    static void streamStateChanged(pa_stream *stream, void *data)
    {
        auto *self = static_cast<Private *>(data);
        if (stream != self->stream)
            return;
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            self->fillAll();
            if (self->playing)
                self->startTicking();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            self->handleLoss();
            break;
        default:
            break;
        }
    }

    static void writeRequested(pa_stream *stream, std::size_t bytes, void *data)
    {
        auto *self = static_cast<Private *>(data);
        if (stream == self->stream)
            self->fill(bytes);
    }
};

AudioGraph::AudioGraph() : AudioGraph(Options{}) {}

AudioGraph::AudioGraph(Options options) : d(std::make_unique<Private>(std::move(options)))
{
    const PulseConnection::Locker locker(d->connection);
    d->connection.setFailureHandler([this] { d->handleLoss(); });
}

void AudioGraph::shutdown()
{
    {
        // First the loop stops handing work to the event thread, then that thread ends.
        const PulseConnection::Locker locker(d->connection);
        d->ended = true;
    }
    d->events.stop();
    const PulseConnection::Locker locker(d->connection);
    d->running = false;
    d->lost = false;
    d->closeStream();
}

AudioGraph::~AudioGraph()
{
    shutdown();
}

Expected<void, AudioGraph::StartFailure> AudioGraph::start()
{
    if (d->options.willStart)
        d->options.willStart();
    const PulseConnection::Locker locker(d->connection);
    if (!d->connection.isReady() && !d->connection.connect(d->options.connectTimeout))
        return Unexpected(StartFailure{QStringLiteral("The sound server cannot be reached")});
    d->running = true;
    d->lost = false;
    if (d->playing || d->writeCursor < d->scheduledEnd)
        d->ensureStream();
    return {};
}

void AudioGraph::stop()
{
    const PulseConnection::Locker locker(d->connection);
    d->running = false;
    d->lost = false;
    d->playing = false;
    d->readClock();
    d->cork(true);
    d->freezeClock();
}

bool AudioGraph::isRunning() const
{
    const PulseConnection::Locker locker(d->connection);
    return d->running;
}

void AudioGraph::connect(const AudioFormat &format)
{
    const PulseConnection::Locker locker(d->connection);
    if (d->format == format)
        return;
    d->readClock();
    d->closeStream();
    d->rewindToHeard();
    d->format = format;
    const std::lock_guard guard(d->clockLock);
    d->rate = format.sampleRate();
}

std::optional<AudioFormat> AudioGraph::connectedFormat() const
{
    const PulseConnection::Locker locker(d->connection);
    return d->format;
}

void AudioGraph::setOutputDevice(quint32 deviceIndex)
{
    const PulseConnection::Locker locker(d->connection);
    d->device = deviceIndex;
    if (d->streamReady() && pa_stream_get_device_index(d->stream) != deviceIndex)
        (void)d->connection.await(pa_context_move_sink_input_by_index(d->connection.context(), pa_stream_get_index(d->stream),
                                                                      deviceIndex, nullptr, nullptr),
                                  moveTimeout);
}

std::optional<quint32> AudioGraph::currentDevice() const
{
    const PulseConnection::Locker locker(d->connection);
    if (!d->streamReady())
        return std::nullopt;
    const uint32_t index = pa_stream_get_device_index(d->stream);
    return index == PA_INVALID_INDEX ? std::nullopt : std::optional<quint32>(index);
}

void AudioGraph::setConfigurationChangeHandler(std::function<void()> handler)
{
    const PulseConnection::Locker locker(d->connection);
    d->onConfigurationChange = std::move(handler);
}

void AudioGraph::scheduleBuffer(PCMBufferRef buffer, std::function<void()> playedBack)
{
    const PulseConnection::Locker locker(d->connection);
    if (!buffer || !d->format || buffer->format() != *d->format) {
        // Audio of another format than the graph's is not played; it counts as done.
        if (playedBack)
            d->events.async(std::move(playedBack));
        return;
    }
    const qint64 frames = buffer->frameLength();
    d->queue.push_back({std::move(buffer), std::move(playedBack), d->scheduledEnd, frames});
    d->scheduledEnd += frames;
    if (d->running && d->playing) {
        d->ensureStream();
        d->fillAll();
    }
}

void AudioGraph::play()
{
    const PulseConnection::Locker locker(d->connection);
    d->playing = true;
    if (!d->running)
        return;
    d->ensureStream();
    d->cork(false);
    d->fillAll();
    d->startTicking();
}

void AudioGraph::pause()
{
    const PulseConnection::Locker locker(d->connection);
    d->playing = false;
    d->readClock();
    d->cork(true);
    d->freezeClock();
}

void AudioGraph::stopPlayer()
{
    const PulseConnection::Locker locker(d->connection);
    d->closeStream();
    d->queue.clear();
    d->playing = false;
    d->scheduledEnd = d->writeCursor = d->streamBase = d->streamWritten = d->heard = 0;
    const std::lock_guard guard(d->clockLock);
    d->render.reset();
}

qint64 AudioGraph::queuedFrames() const
{
    const PulseConnection::Locker locker(d->connection);
    return std::max<qint64>(0, d->scheduledEnd - d->heard);
}

bool AudioGraph::isPlaying() const
{
    const PulseConnection::Locker locker(d->connection);
    return d->playing;
}

ParametricEqualizer &AudioGraph::equalizer()
{
    return d->equalizer;
}

void AudioGraph::setOutputVolume(float volume)
{
    d->volume = std::clamp(volume, 0.0F, 1.0F);
}

float AudioGraph::outputVolume() const
{
    return d->volume.load();
}

std::optional<PlayerClock::RenderTime> AudioGraph::lastRenderTime() const
{
    const std::lock_guard guard(d->clockLock);
    return d->render;
}

double AudioGraph::outputSampleRate() const
{
    const std::lock_guard guard(d->clockLock);
    return d->rate;
}

double AudioGraph::presentationLatency() const
{
    const std::lock_guard guard(d->clockLock);
    return d->latency;
}
