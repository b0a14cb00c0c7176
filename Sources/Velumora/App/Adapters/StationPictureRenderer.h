#pragma once

// A station's square picture as the desktop is handed it (the widget's tiles, the title
// notification, the media controls): the listener's own picture, else its downloaded logo while
// logos are shown, else its generated tile; drawn at twice the size in points.

#include <QImage>

class AppModel;
struct Station;

struct StationPictureRenderer {
    [[nodiscard]] static QImage render(AppModel &model, const Station &station, int size);
};
