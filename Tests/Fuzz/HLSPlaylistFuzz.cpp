// Playlists from arbitrary text: parsing never fails unpredictably, every number that comes out is
// finite, addresses are valid, and the choice rules accept whatever the parser gives.
#include "VelumoraCore/Stream/HLS.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("http://127.0.0.1:8080/live/index.m3u8"));
    (void)HLS::attributes(text);
    const auto document = HLS::parse(text, base);
    if (!document)
        return 0;
    if (const auto *master = std::get_if<HLS::MasterPlaylist>(&*document)) {
        if (master->variants.isEmpty() && master->audio.isEmpty())
            std::abort();
        const auto chosen = HLS::preferredStream(master->variants, master->audio);
        if (!chosen)
            std::abort();
        for (const HLS::Variant &variant : master->variants) {
            (void)HLS::kilobits(variant.bandwidth);
            (void)HLS::codec(variant.codecs);
            (void)variant.isAudioOnly();
        }
        return 0;
    }
    const auto &media = std::get<HLS::MediaPlaylist>(*document);
    if (!std::isfinite(media.targetDuration))
        std::abort();
    for (qsizetype i = 0; i < media.segments.size(); ++i) {
        const HLS::Segment &segment = media.segments[i];
        if (!std::isfinite(segment.duration) || !segment.url.isValid())
            std::abort();
        // The client steps sequences by one either way; the parser keeps them off the range's ends.
        if (segment.sequence == std::numeric_limits<qint64>::min() || segment.sequence == std::numeric_limits<qint64>::max())
            std::abort();
    }
    const qsizetype start = HLS::startIndex(media);
    if (start < 0 || (start > 0 && start >= media.segments.size()))
        std::abort();
    return 0;
}
