#pragma once

// Runs one stream source on a queue of its own and keeps every event it delivers, for tests of
// stream connections (and of other sources that report StreamConnection events).
//
//     StreamRecorder recorder;
//     recorder.open(server.url("/live"));
//     ASSERT_TRUE(recorder.waitForEnd());
//     EXPECT_EQ(recorder.audio(), expectedAudio);

#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StreamConnection.h"

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class StreamRecorder {
public:
    using Event = StreamConnection::Event;

    StreamRecorder() : m_queue(QStringLiteral("org.velumora.Velumora.test")) {}
    ~StreamRecorder()
    {
        if (m_connection)
            m_connection->cancel();
        m_queue.sync([] {});
        m_connection.reset();
    }
    StreamRecorder(const StreamRecorder &) = delete;
    StreamRecorder &operator=(const StreamRecorder &) = delete;

    // Short time constants so that tests of stalls run in a fraction of a second.
    [[nodiscard]] static StreamConnection::Settings quick(std::chrono::milliseconds stall = std::chrono::milliseconds(3000))
    {
        StreamConnection::Settings settings;
        settings.connectTimeout = std::chrono::milliseconds(3000);
        settings.stallTimeout = stall;
        return settings;
    }

    // Called on the queue after each event is recorded (for example to cancel from inside).
    void setOnEvent(std::function<void(StreamConnection &, const Event &)> hook) { m_hook = std::move(hook); }

    void open(const QUrl &url, StreamConnection::Settings settings = quick(), const QString &userAgent = QStringLiteral("Velumora/test (Linux)"))
    {
        m_connection = std::make_unique<StreamConnection>(
            url, userAgent, m_queue,
            [this](const Event &event) {
                m_queue.assertCurrent();
                {
                    std::lock_guard lock(m_mutex);
                    m_events.push_back(event);
                }
                if (m_hook)
                    m_hook(*m_connection, event);
            },
            std::move(settings));
        m_connection->start();
    }
    void cancel() { m_connection->cancel(); }
    [[nodiscard]] SerialQueue &queue() { return m_queue; }

    [[nodiscard]] bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return QTest::qWaitFor(condition, int(timeout.count()));
    }
    // Until a terminal event arrived.
    [[nodiscard]] bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return waitFor([this] { return terminal().has_value(); }, timeout);
    }

    [[nodiscard]] std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    [[nodiscard]] std::optional<Event> terminal() const
    {
        std::lock_guard lock(m_mutex);
        for (const Event &event : m_events)
            if (event.isTerminal())
                return event;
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
    [[nodiscard]] qsizetype audioSize() const { return audio().size(); }
    [[nodiscard]] QList<QHash<QString, QString>> metadata() const
    {
        std::lock_guard lock(m_mutex);
        QList<QHash<QString, QString>> blocks;
        for (const Event &event : m_events)
            if (const auto *metadata = event.get<Event::Metadata>())
                blocks.append(metadata->fields);
        return blocks;
    }
    // For each metadata event, the number of audio bytes delivered before it.
    [[nodiscard]] QList<qsizetype> metadataPositions() const
    {
        std::lock_guard lock(m_mutex);
        QList<qsizetype> positions;
        qsizetype audio = 0;
        for (const Event &event : m_events) {
            if (const auto *bytes = event.get<Event::Audio>())
                audio += bytes->bytes.size();
            else if (event.get<Event::Metadata>())
                positions.append(audio);
        }
        return positions;
    }
    // The error of the end event; none when there is none or the end had no error.
    [[nodiscard]] std::optional<StreamConnection::Error> endError() const
    {
        const std::optional<Event> last = terminal();
        if (!last)
            return std::nullopt;
        if (const auto *end = last->get<Event::End>())
            return end->error;
        return std::nullopt;
    }
    [[nodiscard]] std::optional<StreamConnection::Failure> failure() const
    {
        const std::optional<StreamConnection::Error> error = endError();
        if (error)
            if (const auto *failure = error->get<StreamConnection::Failure>())
                return *failure;
        return std::nullopt;
    }

    // What every source promises: a head at most once and before any audio or metadata, no empty
    // audio, at most one terminal event and nothing after it. Empty when kept; else what broke.
    [[nodiscard]] std::string brokenPromise() const
    {
        std::lock_guard lock(m_mutex);
        bool sawHead = false;
        bool sawBody = false;
        for (size_t i = 0; i < m_events.size(); ++i) {
            const Event &event = m_events[i];
            if (event.get<Event::Head>()) {
                if (sawHead || sawBody)
                    return "a head after the first event of the body or a second head";
                sawHead = true;
            } else if (const auto *audio = event.get<Event::Audio>()) {
                if (audio->bytes.isEmpty())
                    return "an empty audio event";
                sawBody = true;
            } else if (event.get<Event::Metadata>()) {
                sawBody = true;
            }
            if ((event.get<Event::Audio>() || event.get<Event::Metadata>()) && !sawHead)
                return "audio or metadata before the head";
            if (event.isTerminal() && i + 1 != m_events.size())
                return "an event after the terminal one";
        }
        return {};
    }

private:
    SerialQueue m_queue;
    std::unique_ptr<StreamConnection> m_connection;
    std::function<void(StreamConnection &, const Event &)> m_hook;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events; // guarded by m_mutex
};
