#pragma once

// The model's cover pictures through the program's image cache.

#include "Velumora/Model/Ports/CoverImages.h"

#include <QObject>

class ImageCache;

class ImageCacheCovers final : public CoverImages {
public:
    // The process's one cache by default.
    explicit ImageCacheCovers(ImageCache *cache = nullptr);

    void image(const QUrl &address, int minimumPixels, Done done) override;

private:
    ImageCache &m_cache;
    // Answers arrive on this object's thread, and none after it is gone.
    QObject m_receiver;
};
