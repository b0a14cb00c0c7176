// Playlist detection and stream lists on arbitrary bodies, as the stream connection collects them.
#include "VelumoraCore/Stream/Playlist.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the base the body came from.
    static const char *const bases[] = {nullptr, "http://h/dir/list.pls", "file:///tmp/list.m3u", "icy://h:8000/x.asx"};
    const char *baseText = bases[data[0] % 4];
    std::optional<QUrl> base;
    if (baseText)
        base = QUrl(QString::fromLatin1(baseText), QUrl::StrictMode);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    (void)Playlist::looksLikePlaylist(base.value_or(QUrl()), text.left(64));
    (void)Playlist::kind(text, base);
    (void)Playlist::kind(text);
    const QList<QUrl> streams = Playlist::streams(text, base);
    QSet<QString> seen;
    for (const QUrl &url : streams) {
        if (!Playlist::isStreamScheme(url.scheme()))
            std::abort();
        const QString key = url.toString(QUrl::FullyEncoded);
        if (seen.contains(key))
            std::abort();
        seen.insert(key);
    }
    return 0;
}
