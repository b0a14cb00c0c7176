#pragma once

// One data file of the store, written once a burst of changes has settled: each schedule()
// replaces the value waiting and starts the quiet period again, so a burst writes once, the
// last value. The value is made only when it is written. flush() writes a waiting value at
// once (the program's end calls it); writeNow() writes at once and drops what waits. Writes go
// through the store, which logs a failed write once. Without a store nothing is written.
//
// Main thread only. A save that is destroyed, or whose context is, writes nothing more.

#include <QJsonValue>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class LibraryStore;
class QObject;
class ServiceClock;

class DeferredSave final {
public:
    using Value = std::function<QJsonValue()>;

    DeferredSave(LibraryStore *store, QString name, std::chrono::milliseconds delay, ServiceClock &clock, QObject *context);
    ~DeferredSave();
    DeferredSave(const DeferredSave &) = delete;
    DeferredSave &operator=(const DeferredSave &) = delete;

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] bool isPending() const;
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void setClock(ServiceClock &clock) { m_clock = &clock; }

    void schedule(Value value);
    void flush();
    void writeNow(const QJsonValue &value);

private:
    struct Pending;

    LibraryStore *m_store;
    QString m_name;
    std::chrono::milliseconds m_delay;
    ServiceClock *m_clock;
    QObject *m_context;
    // Shared with the waits in flight, which hold it weakly: a wait that finds a newer number,
    // or no save at all, was cancelled.
    std::shared_ptr<Pending> m_pending;
};
