#pragma once

// The periods the statistics screen offers, the interval each covers and the unit its chart
// counts by.

#include "VelumoraCore/Metadata/CalendarUnit.h"
#include "VelumoraCore/Metadata/DateInterval.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

class StatsPeriod {
public:
    enum Case : quint8 { week, month, year, all };

    constexpr StatsPeriod(Case value = week) : m_case(value) {}
    // Compares and switches as its case.
    constexpr operator Case() const { return m_case; }

    // week, month, year, all.
    [[nodiscard]] static QList<StatsPeriod> allCases();
    // "week", "month", "year", "all"; anything else gives none.
    [[nodiscard]] static std::optional<StatsPeriod> fromRawValue(const QString &text);
    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString id() const { return rawValue(); }

    // Ends at the start of the day after now. Week: the last 7 days; month: the last 30 days;
    // year: the 11 months before the current one and the current one; all: from the first day
    // with statistics (now when none), but never less than the last 7 days.
    [[nodiscard]] DateInterval interval(const QDateTime &now, const std::optional<QDateTime> &first, const QTimeZone &zone) const;
    // Days for week and month, months for year and all.
    [[nodiscard]] CalendarUnit bucket() const;

private:
    Case m_case;
};

[[nodiscard]] size_t qHash(StatsPeriod period, size_t seed = 0);
