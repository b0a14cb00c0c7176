#pragma once

// Carries one result of a service's queue back to the thread of the object that asked, as a queued
// signal: Qt drops it safely when that object is destroyed first, which a pointer check on the
// queue could not promise.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ServiceReply : public QObject {
    Q_OBJECT

public:
    // Made on the caller's thread. The function returned may be called once, from any thread;
    // the completion then runs on the receiver's thread, unless the receiver is gone.
    template <typename T>
    [[nodiscard]] static std::function<void(T)> to(QObject *receiver, std::function<void(T)> completion)
    {
        auto *relay = new ServiceReply;
        auto value = std::make_shared<std::optional<T>>();
        QObject::connect(
            relay, &ServiceReply::ready, receiver,
            [value, completion = std::move(completion)] {
                if (*value)
                    completion(std::move(**value));
            },
            Qt::QueuedConnection);
        // The relay goes when the last copy of the function does, on its own thread.
        std::shared_ptr<ServiceReply> holder(relay, [](ServiceReply *object) { object->deleteLater(); });
        return [holder, value](T result) {
            *value = std::move(result);
            Q_EMIT holder->ready();
        };
    }

Q_SIGNALS:
    void ready();

private:
    ServiceReply() = default;
};
