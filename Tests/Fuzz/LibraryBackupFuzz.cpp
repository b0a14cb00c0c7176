// Backup files as arbitrary bytes: what decodes must carry only plain picture names and encode again.
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    auto backup = LibraryBackup::decode(bytes);
    if (!backup)
        return 0;
    // Picture names occur in two places, as the keys of the pictures carried and in the library's
    // own list, so both are checked.
    for (auto it = backup->artwork.cbegin(); it != backup->artwork.cend(); ++it)
        if (!LibraryBackup::isArtworkName(it.key()))
            std::abort();
    for (const QString &name : backup->library.artwork)
        if (!LibraryBackup::isArtworkName(name))
            std::abort();
    // Encoding what was decoded must give a backup that decodes again with equal pictures and
    // items. The input bytes are not compared, so the encoding may differ from them.
    auto again = LibraryBackup::decode(backup->encoded());
    if (!again || again->artwork != backup->artwork || again->library.items != backup->library.items)
        std::abort();
    return 0;
}
