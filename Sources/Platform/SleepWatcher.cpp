/*
 * Subscribes to logind's sleep signal for as long as the object lives and turns its false argument
 * into a call of the callback.
 */
#include "Platform/SleepWatcher.h"

SleepWatcher::SleepWatcher(const QDBusConnection &bus, std::function<void()> onWake, QObject *parent)
    : QObject(parent), m_bus(bus), m_onWake(std::move(onWake))
{
    // QtDBus only offers slot names here; the slot is ours and private.
    if (m_bus.isConnected())
        m_watching = m_bus.connect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                   QLatin1String(member), this, SLOT(prepareForSleep(bool)));
}

SleepWatcher::~SleepWatcher()
{
    // Repeats the arguments of the constructor's connect, as QtDBus finds the subscription to
    // remove by them.
    if (m_watching)
        m_bus.disconnect(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                         QLatin1String(member), this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    if (!sleeping && m_onWake)
        m_onWake();
}
