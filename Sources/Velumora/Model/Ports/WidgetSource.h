#pragma once

// What the desktop widget's link reads of the model and asks of it: the state its snapshot
// shows, the pictures it draws for it, and the commands of the widget's buttons.

#include "VelumoraCore/WidgetCommand.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class WidgetSource {
public:
    struct Station {
        QString id;
        QString name;
        // The file name of the picture the listener set for it in the library; empty when none.
        QString artworkFile;
        // Its logo has been loaded, so its picture shows the logo.
        bool logoLoaded = false;

        bool operator==(const Station &) const = default;
    };

    struct State {
        WidgetSnapshot::State state = WidgetSnapshot::State::stopped;
        // The current or last played station.
        std::optional<Station> station;
        std::optional<QString> title;
        std::optional<QString> artist;
        // The address of the track's cover, when it has one and it has been loaded.
        std::optional<QString> coverAddress;
        bool isRecording = false;
        // In library order.
        QList<Station> favorites;
        // The catalog's featured stations, in catalog order: the list when there are no favourites.
        QList<Station> featured;

        bool operator==(const State &) const = default;
    };

    virtual ~WidgetSource() = default;

    [[nodiscard]] virtual State widgetState() = 0;
    // The station's picture as the program draws it, about 160 pixels square; null when none.
    [[nodiscard]] virtual QImage stationPicture(const QString &stationID) = 0;
    // The loaded track cover; null when none.
    [[nodiscard]] virtual QImage coverPicture() = 0;
    // Carries out a widget command (logged by the model).
    virtual void handle(const WidgetCommand &command) = 0;
    virtual void log(const QString &line) = 0;

    // Set by the link: called whenever anything widgetState() reads may have changed.
    std::function<void()> onChange;
};
