#pragma once

// What the model uses of the image cache: a picture by address, from memory, disk or a download.
//
// This class itself loads nothing: every request answers a null image at once. The image cache is
// adapted to it.

#include <QImage>
#include <QUrl>

#include <functional>

class CoverImages {
public:
    using Done = std::function<void(const QImage &image)>;

    virtual ~CoverImages() = default;

    // The callback runs once, on the main thread; a null image on failure or when the picture is
    // smaller than minimumPixels on its shorter side.
    virtual void image(const QUrl &address, int minimumPixels, Done done)
    {
        (void)address, (void)minimumPixels;
        if (done)
            done(QImage());
    }
};
