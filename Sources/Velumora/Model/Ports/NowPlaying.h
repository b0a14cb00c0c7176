#pragma once

// The desktop's "now playing" display and its remote commands (play, pause, stop, toggle, next,
// previous, volume, raise), which act on the model. The model hands it what to show and what to
// do with a command when it takes it (`shown`, `onCommand`) and calls update() whenever what is
// shown changes.
//
// This class itself publishes nothing; the desktop's adapter derives from it.

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class NowPlaying {
public:
    enum class Status { stopped, playing, paused };

    enum class Command { play, pause, stop, togglePlayPause, next, previous, raise };

    struct Shown {
        // Without a station nothing plays: the display is cleared and shows stopped.
        bool hasStation = false;
        QString stationId;
        // The track's title, else the station's name.
        QString title;
        // The station's name.
        QString album;
        // Only with a track: its artist, else the station's name.
        std::optional<QString> artist;
        Status status = Status::stopped;
        // 0…1.
        double volume = 1.0;
        // Names the picture: the same key, the same picture, so it is made once per key.
        QString pictureKey;
        // Makes the picture (a null image for none); called only for a new key.
        std::function<QImage()> picture;
    };

    virtual ~NowPlaying() = default;

    // Publishes what `shown` gives now.
    virtual void update() {}

    std::function<Shown()> shown;
    // Called on the main thread.
    std::function<void(Command)> onCommand;
    // Called on the main thread with a volume within 0…1.
    std::function<void(double volume)> onVolume;
};
