/*
 * Keeps at most one waiting value beside a running number. schedule() raises the number and hands
 * it to a timed wait, which flushes only if it is still the latest: after two calls numbered 1 and
 * 2, wait 1 finds 2 and does nothing. Writing raises it too, which cancels the waits in flight.
 */
#include "Velumora/Model/DeferredSave.h"

#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Services/ServiceClock.h"

#include <optional>
#include <utility>

struct DeferredSave::Pending {
    quint64 number = 0;
    std::optional<Value> value;
};

DeferredSave::DeferredSave(LibraryStore *store, QString name, std::chrono::milliseconds delay, ServiceClock &clock, QObject *context)
    : m_store(store), m_name(std::move(name)), m_delay(delay), m_clock(&clock), m_context(context),
      m_pending(std::make_shared<Pending>())
{
}

DeferredSave::~DeferredSave() = default;

bool DeferredSave::isPending() const
{
    return m_pending->value.has_value();
}

void DeferredSave::schedule(Value value)
{
    if (!m_store)
        return;
    m_pending->value = std::move(value);
    const quint64 number = ++m_pending->number;
    const std::weak_ptr<Pending> pending = m_pending;
    m_clock->after(m_delay, m_context, [this, pending, number] {
        // The lock comes first: it succeeds only while this object lives, so no member is touched
        // before.
        const auto alive = pending.lock();
        if (alive && alive->number == number)
            flush();
    });
}

void DeferredSave::flush()
{
    if (!m_pending->value || !m_store)
        return;
    // Taken out and cleared before the write, so a value scheduled while it runs stays waiting.
    const Value value = std::move(*m_pending->value);
    m_pending->value.reset();
    // A wait still pending finds nothing left to write.
    ++m_pending->number;
    m_store->saveJSON(value(), m_name);
}

void DeferredSave::writeNow(const QJsonValue &value)
{
    m_pending->value.reset();
    ++m_pending->number;
    if (m_store)
        m_store->saveJSON(value, m_name);
}
