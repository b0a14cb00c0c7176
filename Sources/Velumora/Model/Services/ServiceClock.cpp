#include "Velumora/Model/Services/ServiceClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

namespace {

class SystemClock final : public ServiceClock {
public:
    SystemClock() { m_started.start(); }

    std::chrono::milliseconds monotonic() const override { return std::chrono::milliseconds(m_started.elapsed()); }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override
    {
        // A precise timer: the spacing of requests is a promise to the service.
        QTimer::singleShot(std::max(delay, std::chrono::milliseconds(0)), Qt::PreciseTimer, context, std::move(work));
    }

private:
    QElapsedTimer m_started; // monotonic where the system has such a clock
};

} // namespace

ServiceClock &ServiceClock::system()
{
    static SystemClock clock;
    return clock;
}
