/*
 * Looks up the current identifier's place in the list and moves one place round it by remainder.
 */
#include "VelumoraCore/StationStep.h"

namespace StationStep {

std::optional<QString> neighbour(const std::optional<QString> &current, const QStringList &ids, bool forward)
{
    if (ids.isEmpty())
        return std::nullopt;
    const qsizetype index = current ? ids.indexOf(*current) : -1;
    if (index < 0)
        return ids.first();
    const qsizetype count = ids.size();
    // Adding count keeps the backward index from going negative: in a list of 3, stepping back
    // from 0 gives 2.
    return ids.at(forward ? (index + 1) % count : (index - 1 + count) % count);
}

} // namespace StationStep
