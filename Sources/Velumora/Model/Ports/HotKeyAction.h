#pragma once

// The actions a global key combination can start. Their stored names are the case names.

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

enum class HotKeyAction : quint8 { playPause, nextStation, previousStation, saveSong, recognize, record, showWindow };

namespace HotKeyActions {

// Every action, in declaration order.
[[nodiscard]] const QList<HotKeyAction> &all();
// "playPause", "nextStation", …
[[nodiscard]] QString rawValue(HotKeyAction action);
// What the user reads for it, in the interface language.
[[nodiscard]] QString title(HotKeyAction action);
// The action of a stored name, compared exactly.
[[nodiscard]] std::optional<HotKeyAction> fromRawValue(const QString &text);

} // namespace HotKeyActions

[[nodiscard]] inline size_t qHash(HotKeyAction action, size_t seed = 0)
{
    return ::qHash(static_cast<int>(action), seed);
}
