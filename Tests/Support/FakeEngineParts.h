/*
 * Lets a test run a real RadioEngine without network or sound. Harness builds the engine over
 * Parts, which hands it sources, decoders, an output and watchers and keeps hold of them for the
 * test. When the engine starts a source, Parts posts that address's script to the engine's queue;
 * audio bytes then pass through Decoder into Output, and Listener records what the engine reports.
 * A script has to be set before its source starts, because it is looked up at that moment. Mutexes
 * and atomics guard much of the state that the test and the engine's queue share.
 */
#pragma once

// Scripted stand-ins for what the engine drives: sources that say what a test tells them to, a
// decoder that turns every byte into one frame at 44100 Hz, and an output whose queue the test
// can fill and drain. Everything the engine does to them is recorded.

#include "Platform/NetworkWatcher.h"
#include "Platform/SerialQueue.h"
#include "Velumora/Audio/EngineParts.h"
#include "Velumora/Audio/RadioEngine.h"
#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace fake {

inline constexpr double rate = 44100;

// The queue's delayed work runs on coarse timers, which may fire up to 5% early.
inline std::chrono::microseconds waited(std::chrono::milliseconds wait)
{
    // Converting to microseconds first keeps the fraction: 10 ms becomes 9500 µs, where whole
    // milliseconds would round down to 9.
    return std::chrono::duration_cast<std::chrono::microseconds>(wait) * 95 / 100;
}

// The defaults describe an ordinary MP3 station; pass std::nullopt to leave out the type, the
// bitrate or the metadata interval.
inline SourceEvent head(const QUrl &url, std::optional<QString> type = QStringLiteral("audio/mpeg"),
                        std::optional<qint64> bitrate = 128, std::optional<qint64> metaInterval = 16000)
{
    SourceEvent::Head h;
    h.protocolName = QStringLiteral("ICY");
    h.statusCode = 200;
    h.contentType = std::move(type);
    h.bitrate = bitrate;
    h.stationName = QStringLiteral("Server Name");
    h.icyName = h.stationName;
    h.metaInterval = metaInterval;
    h.url = url;
    return SourceEvent{h};
}
// One byte stands for one frame, so audio(44100) is one second of sound.
inline SourceEvent audio(qsizetype frames) { return SourceEvent{SourceEvent::Audio{QByteArray(frames, 'a')}}; }
// Audio whose frames decode at 48000 Hz, as after a chained stream's change of format.
inline SourceEvent otherFormatAudio(qsizetype frames) { return SourceEvent{SourceEvent::Audio{QByteArray(frames, 'b')}}; }
inline SourceEvent title(const QString &text)
{
    return SourceEvent{SourceEvent::Metadata{{{QStringLiteral("StreamTitle"), text}}}};
}
inline SourceEvent streams(const QList<QUrl> &urls) { return SourceEvent{SourceEvent::Streams{urls}}; }
inline SourceEvent end(std::optional<QString> error = std::nullopt)
{
    // Without a text the stream ends with no error; with one it ends in a NetworkError of code 0
    // that carries the text.
    return SourceEvent{SourceEvent::End{error ? std::optional<SourceError>(NetworkError{0, *error}) : std::nullopt}};
}
inline const QString refused = QStringLiteral("Connection refused");

// One source the engine opened.
class Source final : public AudioSource {
public:
    Source(QUrl url, bool hls, QString text, SerialQueue &queue, EngineParts::SourceCallback onEvent)
        : url(std::move(url)), isHLS(hls), hlsText(std::move(text)), m_queue(queue), m_onEvent(std::move(onEvent))
    {
    }
    // Empty because the engine starts the Holder around this source, and Parts::started() then
    // does the work.
    void start() override {}
    void cancel() override { cancelled = true; }
    void setReadingPaused(bool paused) override
    {
        readingPaused = paused;
        // Counts calls, not changes of state, so pausing twice in a row adds two.
        ++pauseChanges;
    }

    // Delivers events on the engine queue, as a real source does, unless it has been cancelled.
    void say(std::vector<SourceEvent> events)
    {
        m_queue.async([this, events = std::move(events)] {
            for (const SourceEvent &event : events) {
                // Checked before each event rather than once, so a callback that cancels the
                // source while handling the first event keeps the rest from arriving.
                if (cancelled)
                    return;
                m_onEvent(event);
            }
        });
    }
    // An event that was on its way before the source was cancelled.
    void sayLate(const SourceEvent &event)
    {
        // The callback is copied so that the posted work needs nothing from this object and does
        // not look at the cancelled flag.
        auto onEvent = m_onEvent;
        m_queue.async([onEvent, event] { onEvent(event); });
    }

    const QUrl url;
    const bool isHLS;
    const QString hlsText;
    // Set by Parts::started(), after openedAt has been written; a test that sees true here can
    // read the time.
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> readingPaused{false};
    std::atomic<int> pauseChanges{0};
    std::chrono::steady_clock::time_point openedAt; // set when started, on the engine queue

private:
    // Held by reference, so the queue must still exist whenever say() or sayLate() is called.
    SerialQueue &m_queue;
    EngineParts::SourceCallback m_onEvent;
};

// Each byte decodes to one frame, at 48000 Hz for bytes "b" and 44100 Hz for the rest; bytes "!"
// are rejected as damaged. The frames go to the output, as the program's decoder's do.
class Decoder final : public EngineParts::Decoder {
public:
    Decoder(EngineParts::Output *output, EngineParts::DecodedCallback onDecoded)
        : m_output(output), m_onDecoded(std::move(onDecoded))
    {
    }
    [[nodiscard]] Expected<void, StreamError> feed(const QByteArray &bytes) override
    {
        // Only the first byte is looked at, here and for the rate below. Damaged input returns
        // before the count, the output and the callback are touched.
        if (bytes.startsWith('!'))
            return Unexpected(StreamError{QStringLiteral("Потік пошкоджений")});
        m_frames += bytes.size();
        const double sampleRate = bytes.startsWith('b') ? 48000 : fake::rate;
        // The frame count equals the byte count: 480 bytes of "b" are reported as 480 frames at
        // 48000 Hz.
        EngineParts::Decoded decoded{bytes.size(), sampleRate, false, std::nullopt};
        if (m_output) {
            // Only the size and the rate matter to the fake output: the samples stay unwritten.
            auto pcm = PCMBuffer::make(*AudioFormat::pcm(sampleRate, 1), quint32(bytes.size()));
            pcm->setFrameLength(quint32(bytes.size()));
            const auto queued = m_output->enqueue(pcm);
            // A failing output does not make feed() fail. The error travels in the report to the
            // callback, so the engine can tell it from damaged audio.
            if (queued)
                decoded.renewed = *queued == EngineParts::Output::Prepared::renewed;
            else
                decoded.outputFailure = queued.error();
        }
        // Runs inside feed(), after the buffer was queued, so the callback already sees the longer
        // queue.
        if (m_onDecoded)
            m_onDecoded(decoded);
        return {};
    }
    void detach() override
    {
        // Bytes fed after this still add to decodedFrames(), but nothing is queued or reported.
        m_output = nullptr;
        m_onDecoded = nullptr;
    }
    [[nodiscard]] std::optional<QString> formatDescription() const override { return QStringLiteral("MP3, 44100 Hz, 2 ch"); }
    [[nodiscard]] qint64 decodedFrames() const override { return m_frames; }

private:
    EngineParts::Output *m_output;
    EngineParts::DecodedCallback m_onDecoded;
    qint64 m_frames = 0;
};

// Plays nothing: it keeps a frame count for the queue and a log of the calls. The test drains or
// fills the queue by writing to the count directly, and queuedSeconds() turns it into time for the
// engine.
class Output final : public EngineParts::Output {
public:
    // A buffer of another rate than the last renews the graph: the queue is dropped.
    [[nodiscard]] Expected<Prepared, StreamError> enqueue(const PCMBufferRef &buffer) override
    {
        // Noted before the failure check, so refused buffers show up in the log as well.
        note(QStringLiteral("prepare"));
        if (failPrepare)
            return Unexpected(StreamError{QStringLiteral("no sound server")});
        Prepared prepared = Prepared::kept;
        // The rate starts at 0, so the first buffer also counts as a renewal. If 44100 frames at
        // 44100 Hz are followed by 480 at 48000 Hz, the queue holds 480 frames afterwards and the
        // log reads prepare, renew, prepare, renew.
        if (m_rate != buffer->format().sampleRate()) {
            m_rate = buffer->format().sampleRate();
            queued = 0;
            note(QStringLiteral("renew"));
            prepared = Prepared::renewed;
        }
        queued += buffer->frameLength();
        return prepared;
    }
    void play() override { note(QStringLiteral("play")); }
    void pause() override { note(QStringLiteral("pause")); }
    void reset() override
    {
        // The rate is kept, here and in stop(), so the next buffer of the same rate is reported as
        // kept and not as renewed.
        queued = 0;
        note(QStringLiteral("reset"));
    }
    void stop() override
    {
        queued = 0;
        note(QStringLiteral("stop"));
    }
    void setDevice(const std::optional<OutputDevice> &device) override
    {
        note(QStringLiteral("device ") + (device ? device->id : QStringLiteral("default")));
    }
    [[nodiscard]] double queuedSeconds() const override
    {
        ++reads;
        // The division uses 44100 whatever the buffers' rate: 22050 queued frames read as 0.5 s.
        return double(queued.load()) / fake::rate;
    }

    [[nodiscard]] QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Compares whole entries, so a device change is counted with its id, as in "device default".
    [[nodiscard]] int count(const QString &call) const { return int(calls().count(call)); }

    std::atomic<qint64> queued{0}; // frames scheduled and not yet heard
    // Counts calls of queuedSeconds(), which shows a test whether the engine is still polling the
    // queue; mutable because that method is const.
    mutable std::atomic<int> reads{0};
    std::atomic<bool> failPrepare{false};

private:
    void note(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }
    mutable std::mutex m_mutex;
    QStringList m_calls;
    double m_rate = 0; // engine queue only
};

// Passes start() on to a function given by Parts, which thereby gets hold of the engine's callback
// and can play the system's side.
class NetworkWatcher final : public ::NetworkWatcher {
public:
    explicit NetworkWatcher(std::function<void(QObject *, Update)> started) : m_started(std::move(started)) {}
    void start(QObject *context, Update onUpdate) override { m_started(context, std::move(onUpdate)); }

private:
    std::function<void(QObject *, Update)> m_started;
};

// Makes the engine's parts and remembers them for the test. Calls come from the engine's side as
// well as from the test, so the lists, scripts and watcher callbacks are guarded by one mutex. It
// is not recursive: methods here release it before they call another one that locks.
class Parts final : public EngineParts {
    // What the engine holds: cancelling reaches the source the test keeps.
    class Holder final : public AudioSource {
    public:
        // The source is shared with Parts, so the engine can drop its Holder and the test can
        // still inspect the source. Dropping it does not set the cancelled flag; only cancel()
        // does.
        Holder(Parts &parts, std::shared_ptr<Source> s) : source(std::move(s)), m_parts(parts) {}
        void start() override { m_parts.started(*source); }
        void cancel() override { source->cancel(); }
        void setReadingPaused(bool paused) override { source->setReadingPaused(paused); }
        std::shared_ptr<Source> source;

    private:
        Parts &m_parts;
    };

public:
    // What a source for an address says as soon as it starts; unscripted sources say nothing.
    void script(const QUrl &url, std::vector<SourceEvent> events)
    {
        std::lock_guard lock(m_mutex);
        // A second script for the same address replaces the first.
        m_scripts[url.toString()] = std::move(events);
    }
    void refuse(const QUrl &url) { script(url, {end(refused)}); }

    [[nodiscard]] std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                                          SourceCallback onEvent, LogCallback) override
    {
        {
            // The inner block ends the lock before open() takes the same mutex; holding it across
            // the call would deadlock.
            std::lock_guard lock(m_mutex);
            userAgents << userAgent;
            threadNames << QThread::currentThread()->objectName();
        }
        return open(url, false, {}, queue, std::move(onEvent));
    }
    [[nodiscard]] std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                                       SerialQueue &queue, SourceCallback onEvent) override
    {
        {
            std::lock_guard lock(m_mutex);
            userAgents << userAgent;
        }
        return open(url, true, text, queue, std::move(onEvent));
    }
    // A source the engine started says its script.
    void started(Source &fakeSource)
    {
        {
            std::lock_guard lock(m_mutex);
            fakeSource.openedAt = std::chrono::steady_clock::now();
        }
        fakeSource.started = true;
        std::vector<SourceEvent> events;
        {
            std::lock_guard lock(m_mutex);
            // HLS sources are looked up under "hls:" plus the address, so one address can have a
            // script as a stream and another as HLS. The HLS script has to be set with that prefix
            // in the URL given to script().
            const QString key = (fakeSource.isHLS ? QStringLiteral("hls:") : QString()) + fakeSource.url.toString();
            // The events are copied and the script stays, so a reconnect to the same address hears
            // it again.
            if (auto found = m_scripts.find(key); found != m_scripts.end())
                events = found->second;
        }
        // Called without the lock; say() only posts, and the events reach the engine later on its
        // queue.
        if (!events.empty())
            fakeSource.say(std::move(events));
    }
    [[nodiscard]] Expected<std::unique_ptr<EngineParts::Decoder>, StreamError> makeDecoder(StreamCodec codec, Output *output,
                                                                                          DecodedCallback onDecoded) override
    {
        // Counted before the codec is checked, so refused attempts are included.
        ++decodersMade;
        if (codec == refusedCodec)
            return Unexpected(StreamError{QStringLiteral("Формат потоку не підтримується")});
        return std::unique_ptr<EngineParts::Decoder>(std::make_unique<fake::Decoder>(output, std::move(onDecoded)));
    }
    [[nodiscard]] std::unique_ptr<EngineParts::Output> makeOutput() override
    {
        ++outputsMade;
        auto made = std::make_unique<fake::Output>();
        // The engine owns the output; this plain pointer leads to the latest one and is valid only
        // as long as the engine keeps it.
        output = made.get();
        return made;
    }
    [[nodiscard]] std::unique_ptr<QObject> watchWake(QObject *context, std::function<void()> onWake) override
    {
        // The returned object doubles as the context for wake(). Once the engine destroys it, the
        // guarded pointer turns null and calls still waiting for it are dropped by Qt.
        auto watcher = std::make_unique<QObject>(context);
        std::lock_guard lock(m_mutex);
        m_wakeContext = watcher.get();
        m_onWake = std::move(onWake);
        return watcher;
    }
    [[nodiscard]] std::unique_ptr<::NetworkWatcher> watchNetwork() override
    {
        // This runs when the engine starts the watcher, not when it is made. Until then network()
        // stores its updates, and they are delivered here in the order they were given.
        return std::make_unique<NetworkWatcher>([this](QObject *context, ::NetworkWatcher::Update update) {
            std::lock_guard lock(m_mutex);
            m_networkContext = context;
            m_onNetwork = std::move(update);
            for (bool usable : m_pendingNetwork)
                QMetaObject::invokeMethod(context, [update = m_onNetwork, usable] { update(usable); }, Qt::QueuedConnection);
            m_pendingNetwork.clear();
        });
    }

    // The system side of the watchers.
    void wake()
    {
        std::lock_guard lock(m_mutex);
        // Queued, so the callback runs on the context's thread and after the lock is gone; called
        // directly, it could come back into Parts and deadlock. watchWake() must have run before,
        // which watching() can tell.
        QMetaObject::invokeMethod(m_wakeContext.data(), m_onWake, Qt::QueuedConnection);
    }
    void network(bool usable)
    {
        std::lock_guard lock(m_mutex);
        if (!m_onNetwork) {
            m_pendingNetwork.push_back(usable); // the first update, at the watcher's start
            return;
        }
        // The callback is copied into the posted call, so a later watcher that replaces
        // m_onNetwork does not change an update already on its way.
        QMetaObject::invokeMethod(m_networkContext.data(), [update = m_onNetwork, usable] { update(usable); },
                                  Qt::QueuedConnection);
    }
    [[nodiscard]] bool watching()
    {
        std::lock_guard lock(m_mutex);
        // True once the wake watcher exists and the network watcher has been started; a test can
        // wait for this before it plays system events.
        return m_wakeContext && m_onNetwork;
    }

    [[nodiscard]] std::vector<Source *> sources()
    {
        std::lock_guard lock(m_mutex);
        return m_sources;
    }
    [[nodiscard]] Source *source(size_t index)
    {
        std::lock_guard lock(m_mutex);
        // Index 0 is the first source opened; an index past the end gives nullptr, so a test can
        // ask before the source exists.
        return index < m_sources.size() ? m_sources[index] : nullptr;
    }
    [[nodiscard]] size_t sourceCount()
    {
        std::lock_guard lock(m_mutex);
        return m_sources.size();
    }

    fake::Output *output = nullptr;
    std::atomic<int> outputsMade{0};
    std::atomic<int> decodersMade{0};
    // Set this to a codec to make makeDecoder() fail for it; as it stands, only the unknown codec
    // is refused.
    StreamCodec refusedCodec = StreamCodec::unknown;
    QStringList userAgents; // guarded by m_mutex while the engine runs
    QStringList threadNames;

private:
    std::unique_ptr<AudioSource> open(const QUrl &url, bool hls, const QString &text, SerialQueue &queue,
                                      SourceCallback onEvent)
    {
        // Sources stay alive for the test, so late events can still be said through them.
        auto source = std::make_unique<Holder>(*this, std::make_shared<Source>(url, hls, text, queue, std::move(onEvent)));
        // Taken here, so callers must not hold the mutex.
        std::lock_guard lock(m_mutex);
        m_kept.push_back(source->source);
        m_sources.push_back(source->source.get());
        return source;
    }
    std::mutex m_mutex;
    std::map<QString, std::vector<SourceEvent>> m_scripts;
    // Owns the sources for as long as Parts lives, which keeps the plain pointers in m_sources
    // valid.
    std::vector<std::shared_ptr<Source>> m_kept;
    std::vector<Source *> m_sources;
    QPointer<QObject> m_wakeContext;
    std::function<void()> m_onWake;
    QPointer<QObject> m_networkContext;
    ::NetworkWatcher::Update m_onNetwork;
    std::vector<bool> m_pendingNetwork;
};

} // namespace fake

namespace fake {

// Collects what an engine reports: the main-thread callbacks in one sequence, raw events apart.
class Listener {
public:
    // Status, log, track and info reports go into plain fields without a lock, on the
    // understanding that they come on the main thread; noteThread() counts those that do not. Raw
    // events come on the engine's queue and therefore go through the mutex.
    void attach(RadioEngine &engine)
    {
        engine.setOnStatus([this](const RadioEngine::Status &status) {
            noteThread();
            statuses.push_back(status);
            sequence << QStringLiteral("status ") + status.name();
        });
        engine.setOnLog([this](const QString &line) {
            noteThread();
            logs << line;
            sequence << QStringLiteral("log ") + line;
        });
        engine.setOnTrack([this](const std::optional<TrackInfo> &track) {
            noteThread();
            tracks.push_back(track);
            sequence << QStringLiteral("track ") + (track ? track->display() : QStringLiteral("none"));
        });
        engine.setOnStreamInfo([this](const RadioEngine::StreamInfo &info) {
            noteThread();
            infos.push_back(info);
            sequence << QStringLiteral("info ") + info.summary();
        });
        engine.setOnRaw([this](const RadioEngine::RawEvent &event) {
            std::lock_guard lock(m_mutex);
            m_raws.push_back(event);
            m_rawThreads.insert(QThread::currentThread()->objectName());
        });
    }

    void clear()
    {
        statuses.clear();
        logs.clear();
        tracks.clear();
        infos.clear();
        sequence.clear();
        offMainThread = 0;
        // Only the raw events need the lock; the fields above belong to the main thread.
        std::lock_guard lock(m_mutex);
        m_raws.clear();
        m_rawThreads.clear();
    }

    [[nodiscard]] bool has(RadioEngine::Status::Case kind, int times = 1) const
    {
        // Asks for at least this many since the last clear(), so further reports do not turn the
        // answer back to false.
        return std::count_if(statuses.begin(), statuses.end(), [&](const auto &s) { return s.kind() == kind; }) >= times;
    }
    [[nodiscard]] bool waitFor(RadioEngine::Status::Case kind, int times = 1, int ms = 5000) const
    {
        // qWaitFor runs the event loop while it waits, which lets the engine's posted reports in;
        // a plain sleep on the main thread would hold them back. Reports already collected count
        // too, so this may return at once.
        return QTest::qWaitFor([&] { return has(kind, times); }, ms);
    }
    [[nodiscard]] bool waitForLog(const QString &prefix, int times = 1, int ms = 5000) const
    {
        return QTest::qWaitFor([&] { return logsStartingWith(prefix).size() >= times; }, ms);
    }
    [[nodiscard]] QStringList logsStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : logs)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }
    [[nodiscard]] QStringList statusNames() const
    {
        QStringList names;
        for (const auto &status : statuses)
            names << status.name();
        return names;
    }
    [[nodiscard]] std::vector<RadioEngine::RawEvent> raws() const
    {
        // Returns a copy made under the lock, so the caller can walk through it while more events
        // arrive.
        std::lock_guard lock(m_mutex);
        return m_raws;
    }
    template <typename Case>
    [[nodiscard]] std::vector<Case> raws() const
    {
        std::vector<Case> found;
        // The plain overload is called once, and its copy lives until the loop ends, so the
        // pointers from get_if stay valid.
        for (const auto &event : raws())
            if (const auto *value = std::get_if<Case>(&event))
                found.push_back(*value);
        return found;
    }

    // The threads raw events arrived on.
    [[nodiscard]] QSet<QString> rawThreads() const
    {
        std::lock_guard lock(m_mutex);
        return m_rawThreads;
    }

    // Main thread.
    int offMainThread = 0; // reports that arrived on another thread
    std::vector<RadioEngine::Status> statuses;
    QStringList logs;
    std::vector<std::optional<TrackInfo>> tracks;
    std::vector<RadioEngine::StreamInfo> infos;
    QStringList sequence;

private:
    void noteThread()
    {
        // The main thread is taken to be the one the application object lives in, so a
        // QCoreApplication must exist.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offMainThread;
    }

    mutable std::mutex m_mutex;
    std::vector<RadioEngine::RawEvent> m_raws; // engine queue
    QSet<QString> m_rawThreads;
};

// An engine over fake parts, made anew for each step of a test.
struct Harness {
    // Reports an earlier engine posted before it went are not the new one's.
    void make(bool silent = false)
    {
        // The order matters: destroying the engine first stops new reports, sending the posted
        // events then delivers the leftovers to the listener, and clearing last throws them away.
        // Clearing earlier would let old reports appear among the new engine's.
        engine.reset();
        QCoreApplication::sendPostedEvents();
        listener.clear();
        engine = std::make_unique<RadioEngine>(silent, settings, parts);
        listener.attach(*engine);
    }

    // Kept across make(), so scripts, opened sources and counters carry over from step to step
    // while the listener starts empty. If one source was opened before, the new engine's first is
    // source(1).
    std::shared_ptr<Parts> parts = std::make_shared<Parts>();
    RadioEngine::Settings settings;
    std::unique_ptr<RadioEngine> engine;
    Listener listener;
};

} // namespace fake
