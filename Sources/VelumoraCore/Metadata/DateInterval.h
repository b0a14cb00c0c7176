#pragma once

// A stretch of time from one moment to another (start not after end). Each query says whether
// its end belongs to it.

#include <QDateTime>

struct DateInterval {
    QDateTime start;
    QDateTime end;

    bool operator==(const DateInterval &) const = default;
};
