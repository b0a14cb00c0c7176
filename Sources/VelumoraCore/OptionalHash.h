#pragma once

// Folds an optional member into a record's hash: an absent value and a present default value
// hash apart.

#include <QHashFunctions>

#include <optional>

template <typename T>
size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}
