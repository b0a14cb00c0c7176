/*
 * Asks logind over D-Bus to block sleep and keeps the descriptor it answers with in a Lock shared
 * by all holders. hold() hands out shared pointers to that one Lock while m_lock watches it
 * weakly, so dropping the last pointer closes the descriptor and ends the block. A refused request
 * still yields a Lock, without a descriptor, and leaves the reason in m_lastError.
 */
#include "Platform/SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

struct SleepInhibitor::Lock {
    int descriptor = -1;
    ~Lock()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

SleepInhibitor::SleepInhibitor(std::function<QDBusConnection()> bus, QString who, QString why)
    : m_bus(std::move(bus)), m_who(std::move(who)), m_why(std::move(why))
{
}

SleepInhibitor::~SleepInhibitor() = default;

SleepInhibitor &SleepInhibitor::forRecording()
{
    // The lambda puts off asking for the system bus until take() runs.
    static SleepInhibitor inhibitor([] { return QDBusConnection::systemBus(); }, QStringLiteral("Velumora"),
                                    QStringLiteral("Recording a radio stream"));
    return inhibitor;
}

// The mutex stays locked through take(), so two first holders cannot both ask logind; isLocked()
// and lastError() on other threads wait for that call too. A Lock that got no descriptor is shared
// like a good one, so logind is asked again only after its holders are gone.
std::shared_ptr<void> SleepInhibitor::hold()
{
    std::lock_guard lock(m_mutex);
    if (auto held = m_lock.lock())
        return held;
    auto made = take();
    m_lock = made;
    return made;
}

bool SleepInhibitor::isLocked() const
{
    std::lock_guard lock(m_mutex);
    const auto held = m_lock.lock();
    return held && held->descriptor >= 0;
}

QString SleepInhibitor::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

std::shared_ptr<SleepInhibitor::Lock> SleepInhibitor::take()
{
    auto made = std::make_shared<Lock>();
    QDBusConnection bus = m_bus();
    if (!bus.isConnected()) {
        m_lastError = QStringLiteral("no bus to ask logind on");
        return made;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << m_who << m_why << QStringLiteral("block");
    // Recording goes on whatever logind answers; it need not wait long for that answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_lastError = reply.errorMessage().isEmpty() ? QStringLiteral("logind gave no lock") : reply.errorMessage();
        return made;
    }
    const auto descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) {
        m_lastError = QStringLiteral("logind gave no lock");
        return made;
    }
    // The message's copy closes with it; ours lives as long as the lock.
    made->descriptor = ::dup(descriptor.fileDescriptor());
    m_lastError.clear();
    return made;
}
