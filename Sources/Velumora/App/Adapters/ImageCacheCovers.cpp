/*
 * Fetches cover pictures from an image cache and turns its optional answer into a plain QImage,
 * null when there is no picture.
 */
#include "Velumora/App/Adapters/ImageCacheCovers.h"

#include "Velumora/Model/Services/ImageCache.h"

ImageCacheCovers::ImageCacheCovers(ImageCache *cache) : m_cache(cache ? *cache : ImageCache::shared()) {}

void ImageCacheCovers::image(const QUrl &address, int minimumPixels, Done done)
{
    m_cache.image(address, minimumPixels, &m_receiver, [done = std::move(done)](std::optional<QImage> image) {
        if (done)
            done(image.value_or(QImage()));
    });
}
