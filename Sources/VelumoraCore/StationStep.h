#pragma once

// Which station comes next or before when the listener steps through a list of stations.

#include <QString>
#include <QStringList>

#include <optional>

namespace StationStep {

// The identifier after (forward) or before the current one, wrapping at both ends; the list's
// first identifier when there is no current one or it is not in the list; absent for an empty
// list. A current identifier listed twice steps from its first place.
[[nodiscard]] std::optional<QString> neighbour(const std::optional<QString> &current, const QStringList &ids, bool forward);

} // namespace StationStep
