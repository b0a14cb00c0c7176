#pragma once

// What the filter bar above a station grid offers for the grid's full list and its criteria:
// the country menu (by name in the locale), the genre menu (most used first), the quality steps,
// which menus show, and the count of the stations shown. The menus come from the full list, so
// they stay the same while criteria change; a menu whose criterion is set always shows, so it can
// be set back.

#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationFilter.h"

#include <QList>
#include <QLocale>
#include <QString>

struct FilterBarChoices {
    struct Choice {
        // The country code, the tag, or the step as text.
        QString value;
        QString label;
        bool operator==(const Choice &) const = default;
    };

    // The steps of the quality menu, in kbit/s.
    static inline const QList<qint64> qualitySteps {128, 256};
    // The least list that shows the bar without a criterion set.
    static constexpr qsizetype barMinimum = 20;

    QList<Choice> countries;
    QList<Choice> genres;
    QList<Choice> qualities;
    bool showsCountries = false;
    bool showsGenres = false;
    bool showsQualities = false;
    bool hasCriteria = false;
    // "Показано 12 з 240" while a criterion is set; else empty.
    QString shownText;

    [[nodiscard]] static FilterBarChoices make(const QList<Station> &stations, qsizetype shown, const StationFilter &filter,
                                               const QLocale &locale = QLocale());
    // From barMinimum stations on, and whenever a criterion is set: a filter in force is never hidden.
    [[nodiscard]] static bool showsBar(qsizetype stations, const StationFilter &filter);
};
