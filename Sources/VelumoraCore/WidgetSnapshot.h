#pragma once

// The picture of the program's state that it keeps in the widget's shared folder and the widget
// shows. Compact JSON with sorted member names; optional members left out when absent.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct WidgetSnapshot {
    // Buffering is reported as connecting.
    enum class State { stopped, connecting, playing, paused, failed };

    // One station as the widget shows it.
    struct Item {
        QString id;
        QString name;
        // A picture name in the Artwork folder.
        std::optional<QString> artwork;

        bool operator==(const Item &) const = default;
    };

    int version = 1;
    bool appRunning = false;
    State state = State::stopped;
    // The current or last played station.
    std::optional<Item> station;
    std::optional<QString> title;
    std::optional<QString> artist;
    // The track's cover, a picture name in the Artwork folder.
    std::optional<QString> cover;
    bool isRecording = false;
    // At most WidgetShared::stationLimit.
    QList<Item> stations;
    // The listener's favourites, or else the catalog's featured stations.
    bool stationsAreFavorites = false;

    [[nodiscard]] static QString stateName(State state);
    [[nodiscard]] static std::optional<State> stateNamed(const QString &name);
    // Connecting and playing.
    [[nodiscard]] static bool isActive(State state);

    // The program's last word as it quits: not running, stopped, nothing on air, recorded or
    // covered; the station and the list kept.
    [[nodiscard]] WidgetSnapshot ended() const;

    // Every picture name the snapshot refers to.
    [[nodiscard]] QSet<QString> files() const;

    [[nodiscard]] std::optional<QByteArray> encoded() const;
    // None for text that is no JSON object, a required member missing, null or of the wrong type,
    // a state that is none of the five, or a version other than 1. Unknown members are ignored.
    // With a station limit, the stations past it are checked but not kept (a reader that shows
    // only a few makes nothing for a list of thousands).
    [[nodiscard]] static std::optional<WidgetSnapshot> decode(const QByteArray &bytes, qsizetype stationLimit = -1);

    bool operator==(const WidgetSnapshot &) const = default;
};
