#include "Platform/NetworkWatcher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

// Lives on the application's thread beside the system's information and hands each reachability
// to the watcher's receiver through a queued connection, which stays safe while the receiver is
// destroyed on its own thread.
class ReachabilityRelay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void reachability(QNetworkInformation::Reachability reachability);
};

class SystemNetworkWatcher final : public NetworkWatcher {
public:
    ~SystemNetworkWatcher() override { delete m_receiver.data(); }

    void start(QObject *context, Update onUpdate) override
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!context || !application)
            return;
        // The receiver lives on the caller's thread, so updates arrive there; it dies with the
        // context or with this watcher, and the updates end with it.
        auto *receiver = new QObject(context);
        m_receiver = receiver;
        auto *relay = new ReachabilityRelay;
        relay->moveToThread(application->thread());
        QObject::connect(relay, &ReachabilityRelay::reachability, receiver,
                         [onUpdate = std::move(onUpdate)](QNetworkInformation::Reachability reachability) {
                             if (const auto usable = isUsable(reachability))
                                 onUpdate(*usable);
                         });
        QObject::connect(receiver, &QObject::destroyed, relay, &QObject::deleteLater);
        // The system's information belongs to the application's thread, so it is loaded there.
        QPointer<ReachabilityRelay> guard(relay);
        auto load = [guard] {
            if (!guard)
                return;
            if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
                return;
            QNetworkInformation *information = QNetworkInformation::instance();
            if (!information)
                return;
            // Connected before the first read, so no change falls between the two.
            QObject::connect(information, &QNetworkInformation::reachabilityChanged, guard.data(),
                             &ReachabilityRelay::reachability);
            Q_EMIT guard->reachability(information->reachability());
        };
        if (QThread::currentThread() == application->thread())
            load();
        else
            QMetaObject::invokeMethod(relay, load, Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_receiver; // lives on the thread that started the watcher
};

} // namespace

std::unique_ptr<NetworkWatcher> NetworkWatcher::system()
{
    return std::make_unique<SystemNetworkWatcher>();
}

std::optional<bool> NetworkWatcher::isUsable(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return false;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        return true;
    }
    return std::nullopt;
}

#include "NetworkWatcher.moc"
