#pragma once

// The statistics chart as numbers and texts: one bar per day (minutes) or per month (hours), the
// marks of the date axis at the period's stride with their labels, and the marks of the value
// axis at a round step above the tallest bar. The chart item only draws them.

#include "VelumoraCore/Metadata/ListeningStats.h"
#include "VelumoraCore/Metadata/StatsPeriod.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

struct StatsChart {
    struct Bar {
        QDateTime start;
        double value = 0; // minutes of a day, hours of a month
        bool operator==(const Bar &) const = default;
    };
    struct Mark {
        qsizetype bar = 0; // the bar the mark stands under
        QString label;
        bool operator==(const Mark &) const = default;
    };
    struct Level {
        double value = 0;
        QString label;
        bool operator==(const Level &) const = default;
    };

    QList<Bar> bars;
    QList<Mark> marks;
    // From 0 up to top, evenly.
    QList<Level> levels;
    double top = 1;

    bool operator==(const StatsChart &) const = default;

    // Bars apart between two marks: every day of a week, every fifth of a month, every month of a
    // year, every third month of all time.
    [[nodiscard]] static qsizetype stride(StatsPeriod period);
    // A round step (1, 2 or 5 times a power of ten) that reaches the tallest value in at most
    // five levels; 1 for nothing.
    [[nodiscard]] static double step(double tallest);

    [[nodiscard]] static StatsChart make(const QList<ListeningStats::Bucket> &series, StatsPeriod period, const QTimeZone &zone,
                                         const QLocale &locale);
};
