#pragma once

// Runs one stream source on a queue of its own and keeps every event it delivers, with the time
// it came. The recorders of the concrete sources add how to open them and what they promise.

#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StreamConnection.h"

#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

template <typename Source>
class SourceRecorder {
public:
    using Event = StreamConnection::Event;
    using Clock = std::chrono::steady_clock;

    SourceRecorder() : m_queue(QStringLiteral("org.velumora.Velumora.test")) {}
    ~SourceRecorder()
    {
        if (m_source)
            m_source->cancel();
        m_queue.sync([] {});
        m_source.reset();
    }
    SourceRecorder(const SourceRecorder &) = delete;
    SourceRecorder &operator=(const SourceRecorder &) = delete;

    // Called on the queue after each event is recorded (for example to cancel from inside).
    void setOnEvent(std::function<void(Source &, const Event &)> hook) { m_hook = std::move(hook); }
    void cancel() { m_source->cancel(); }
    [[nodiscard]] Source &source() { return *m_source; }
    [[nodiscard]] SerialQueue &queue() { return m_queue; }

    [[nodiscard]] bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const
    {
        return QTest::qWaitFor(condition, int(timeout.count()));
    }

    [[nodiscard]] std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    [[nodiscard]] std::optional<Event::Head> head() const
    {
        return first<Event::Head>();
    }
    [[nodiscard]] QByteArray audio() const
    {
        QByteArray bytes;
        for (const QByteArray &piece : audioEvents())
            bytes += piece;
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
    [[nodiscard]] QList<QHash<QString, QString>> metadata() const
    {
        std::lock_guard lock(m_mutex);
        QList<QHash<QString, QString>> blocks;
        for (const Event &event : m_events)
            if (const auto *metadata = event.get<Event::Metadata>())
                blocks.append(metadata->fields);
        return blocks;
    }
    [[nodiscard]] QStringList titles() const
    {
        QStringList list;
        for (const auto &fields : metadata())
            list.append(fields.value(QStringLiteral("StreamTitle")));
        return list;
    }

protected:
    // Starts the source, built by the caller with the handler that records into this recorder.
    void begin(const std::function<std::unique_ptr<Source>(StreamConnection::EventHandler)> &make)
    {
        m_source = make([this](const Event &event) {
            m_queue.assertCurrent();
            {
                std::lock_guard lock(m_mutex);
                m_events.push_back(event);
                m_times.push_back(Clock::now());
            }
            if (m_hook)
                m_hook(*m_source, event);
        });
        m_source->start();
    }
    // The first event of a kind, with the time it came.
    template <typename Kind>
    [[nodiscard]] std::optional<Kind> first(Clock::time_point *at = nullptr) const
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_events.size(); ++i)
            if (const auto *found = m_events[i].template get<Kind>()) {
                if (at)
                    *at = m_times[i];
                return *found;
            }
        return std::nullopt;
    }

private:
    SerialQueue m_queue;
    std::unique_ptr<Source> m_source;
    std::function<void(Source &, const Event &)> m_hook;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events; // guarded by m_mutex
    std::vector<Clock::time_point> m_times; // guarded by m_mutex
};
