#pragma once

// Tells whether the network is usable, and when that changes. The program's watcher reads the
// system's reachability through QNetworkInformation; where no backend loads (no NetworkManager,
// as on build machines) it reports nothing, so the network never seems to go away.

#include <QNetworkInformation>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class NetworkWatcher {
public:
    // Called with true when the network can be used, false when it cannot.
    using Update = std::function<void(bool usable)>;

    virtual ~NetworkWatcher() = default;

    // Starts watching. The first update tells the state at the start; later ones follow every
    // change. Updates run on `context`'s thread and stop when `context` is destroyed or the
    // watcher is.
    virtual void start(QObject *context, Update onUpdate) = 0;

    // The watcher over the system's network information.
    [[nodiscard]] static std::unique_ptr<NetworkWatcher> system();

    // Whether a reachability means a usable network; none when the system does not know.
    [[nodiscard]] static std::optional<bool> isUsable(QNetworkInformation::Reachability reachability);
};
