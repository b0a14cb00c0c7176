// Playlist file import on arbitrary file bytes: decoding, every reader, merging.
#include "VelumoraCore/LibraryExchange/PlaylistFile.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char *const bases[] = {nullptr, "https://h/live/index.m3u8", "file:///tmp/list.pls", "http://h/list.wax"};
    // The first byte modulo 4 picks the base, so 5 picks the https one and 4 picks none.
    const char *baseText = bases[data[0] % 4];
    std::optional<QUrl> base;
    if (baseText)
        base = QUrl(QString::fromLatin1(baseText), QUrl::StrictMode);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    const QString text = Playlist::fileText(bytes);
    // Valid UTF-8 without a byte-order mark is always read as UTF-8.
    if (!QStringConverter::encodingForData(bytes)) {
        // Stateless makes a sequence cut off at the end an error instead of holding it back for a
        // next call.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The conversion runs when the result becomes a QString, so hasError() is meaningful only
        // after this line.
        const QString decoded = utf8.decode(bytes);
        if (!utf8.hasError() && text != decoded)
            std::abort();
    }

    const QList<PlaylistEntry> entries = Playlist::entries(text, base);
    for (const PlaylistEntry &entry : entries) {
        if (entry.urls.isEmpty() || (entry.title && entry.title->isEmpty()))
            std::abort();
        for (const QUrl &url : entry.urls) {
            // An entry whose only address is the base itself is exempt from the scheme and host
            // checks: with the file base, that address has no host.
            const bool hlsEntry = base && url == *base && entry.urls.size() == 1;
            if (!hlsEntry && (!Playlist::isStreamScheme(url.scheme()) || url.host().isEmpty()))
                std::abort();
        }
    }
    return 0;
}
