// The widget's link from arbitrary bytes, read as a snapshot, as a command file and as an address
// of the program's scheme: what reads writes back to what reads the same, and an address gives no
// command but the five, with a station only for play.
#include "VelumoraCore/WidgetCommand.h"
#include "VelumoraCore/WidgetSnapshot.h"

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<WidgetSnapshot> snapshot = WidgetSnapshot::decode(bytes)) {
        const std::optional<QByteArray> written = snapshot->encoded();
        if (!written || WidgetSnapshot::decode(*written) != snapshot)
            std::abort();
        (void)snapshot->files();
    }

    if (const std::optional<WidgetCommand> command = WidgetCommand::decode(bytes)) {
        const std::optional<WidgetCommand> again = WidgetCommand::decode(command->encoded());
        // The date is kept to the millisecond: written once, it reads back as it was.
        if (!again || again->id != command->id || again->action != command->action || again->station != command->station)
            std::abort();
        if (WidgetCommand::decode(again->encoded()) != again)
            std::abort();
    }

    for (const QUrl &address : {QUrl(QString::fromUtf8(bytes)), QUrl(QString::fromUtf8(bytes), QUrl::StrictMode),
                                QUrl::fromEncoded(bytes)}) {
        const std::optional<WidgetCommand> command = WidgetCommand::fromUrl(address);
        if (!command)
            continue;
        if (command->station && command->action != WidgetCommand::Action::play)
            std::abort();
        // The command's own address reads back as the same request.
        const std::optional<WidgetCommand> again = WidgetCommand::fromUrl(command->url());
        if (!again || again->action != command->action || again->station != command->station)
            std::abort();
    }
    return 0;
}
