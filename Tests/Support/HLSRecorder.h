#pragma once

// Runs one HLS client on a queue of its own and keeps every event it delivers.
//
//     HLSRecorder recorder;
//     recorder.open(server.url("/live/index.m3u8"));
//     ASSERT_TRUE(recorder.waitForEnd());
//     EXPECT_EQ(recorder.titles(), QStringList{"Band - Song"});

#include "Platform/SerialQueue.h"
#include "Velumora/Audio/HLSConnection.h"

#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class HLSRecorder {
public:
    using Event = HLSConnection::Event;
    using Clock = std::chrono::steady_clock;

    HLSRecorder() : m_queue(QStringLiteral("org.velumora.Velumora.test")) {}
    ~HLSRecorder()
    {
        if (m_connection)
            m_connection->cancel();
        m_queue.sync([] {});
        m_connection.reset();
    }
    HLSRecorder(const HLSRecorder &) = delete;
    HLSRecorder &operator=(const HLSRecorder &) = delete;

    // Waits short enough for tests: targets may be a tenth of a second, a live stream that stops
    // changing ends after a second, a silent transfer after three.
    [[nodiscard]] static HLSConnection::Settings quick()
    {
        HLSConnection::Settings settings;
        settings.transferTimeout = std::chrono::milliseconds(3000);
        settings.minimumTargetDuration = std::chrono::milliseconds(100);
        settings.minimumStallLimit = std::chrono::milliseconds(1000);
        settings.stallTargetDurations = 4;
        return settings;
    }

    // Called on the queue after each event is recorded (for example to cancel from inside).
    void setOnEvent(std::function<void(HLSConnection &, const Event &)> hook) { m_hook = std::move(hook); }

    void open(const QUrl &url, std::optional<QString> text = std::nullopt, HLSConnection::Settings settings = quick(),
              const QString &userAgent = QStringLiteral("Velumora/test (Linux)"))
    {
        m_connection = std::make_unique<HLSConnection>(
            url, std::move(text), userAgent, m_queue,
            [this](const Event &event) {
                m_queue.assertCurrent();
                {
                    std::lock_guard lock(m_mutex);
                    m_events.push_back(event);
                    m_times.push_back(Clock::now());
                }
                if (m_hook)
                    m_hook(*m_connection, event);
            },
            std::move(settings));
        m_connection->start();
    }
    void cancel() { m_connection->cancel(); }
    [[nodiscard]] SerialQueue &queue() { return m_queue; }

    [[nodiscard]] bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const
    {
        return QTest::qWaitFor(condition, int(timeout.count()));
    }
    [[nodiscard]] bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(15)) const
    {
        return waitFor([this] { return end().has_value(); }, timeout);
    }

    [[nodiscard]] std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    [[nodiscard]] std::optional<Event::End> end() const
    {
        std::lock_guard lock(m_mutex);
        for (const Event &event : m_events)
            if (const auto *end = event.get<Event::End>())
                return *end;
        return std::nullopt;
    }
    [[nodiscard]] Clock::time_point endTime() const
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_events.size(); ++i)
            if (m_events[i].get<Event::End>())
                return m_times[i];
        return {};
    }
    // The end's error text, "" for an end without error, "(no end)" while there is none.
    [[nodiscard]] QString endText() const
    {
        const auto last = end();
        if (!last)
            return QStringLiteral("(no end)");
        return last->error ? last->error->description() : QString();
    }
    template <typename E>
    [[nodiscard]] std::optional<E> endError() const
    {
        const auto last = end();
        if (last && last->error)
            if (const E *error = last->error->template get<E>())
                return *error;
        return std::nullopt;
    }
    [[nodiscard]] std::optional<Event::Head> head() const
    {
        std::lock_guard lock(m_mutex);
        for (const Event &event : m_events)
            if (const auto *head = event.get<Event::Head>())
                return *head;
        return std::nullopt;
    }
    [[nodiscard]] QByteArray audio() const
    {
        std::lock_guard lock(m_mutex);
        QByteArray bytes;
        for (const Event &event : m_events)
            if (const auto *audio = event.get<Event::Audio>())
                bytes += audio->bytes;
        return bytes;
    }
    [[nodiscard]] QList<QByteArray> audioEvents() const
    {
        std::lock_guard lock(m_mutex);
        QList<QByteArray> list;
        for (const Event &event : m_events)
            if (const auto *audio = event.get<Event::Audio>())
                list.append(audio->bytes);
        return list;
    }
    [[nodiscard]] QStringList titles() const
    {
        std::lock_guard lock(m_mutex);
        QStringList list;
        for (const Event &event : m_events)
            if (const auto *metadata = event.get<Event::Metadata>())
                list.append(metadata->fields.value(QStringLiteral("StreamTitle")));
        return list;
    }
    // The kinds of the events in order: "head", "audio", "metadata", "end".
    [[nodiscard]] QStringList kinds() const
    {
        std::lock_guard lock(m_mutex);
        QStringList list;
        for (const Event &event : m_events) {
            if (event.get<Event::Head>())
                list.append(QStringLiteral("head"));
            else if (event.get<Event::Audio>())
                list.append(QStringLiteral("audio"));
            else if (event.get<Event::Metadata>())
                list.append(QStringLiteral("metadata"));
            else if (event.get<Event::End>())
                list.append(QStringLiteral("end"));
            else
                list.append(QStringLiteral("other"));
        }
        return list;
    }

    // What every source promises: a head once and before any audio, no empty audio, no playlist
    // or hls events, at most one end and nothing after it. Empty when kept; else what broke.
    [[nodiscard]] std::string brokenPromise() const
    {
        std::lock_guard lock(m_mutex);
        bool sawHead = false;
        for (size_t i = 0; i < m_events.size(); ++i) {
            const Event &event = m_events[i];
            if (event.get<Event::Head>()) {
                if (sawHead)
                    return "a second head";
                sawHead = true;
            } else if (const auto *audio = event.get<Event::Audio>()) {
                if (audio->bytes.isEmpty())
                    return "an empty audio event";
                if (!sawHead)
                    return "audio before the head";
            } else if (event.get<Event::Playlist>() || event.get<Event::Hls>()) {
                return "a playlist or hls event";
            }
            if (event.isTerminal() && i + 1 != m_events.size())
                return "an event after the end";
        }
        return {};
    }

private:
    SerialQueue m_queue;
    std::unique_ptr<HLSConnection> m_connection;
    std::function<void(HLSConnection &, const Event &)> m_hook;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events; // guarded by m_mutex
    std::vector<Clock::time_point> m_times; // guarded by m_mutex
};
