#pragma once

// The history screen's rules as plain functions: the words of its search, the text an entry is
// searched in, the grouping of the passing entries by local day (newest day first, at most
// shownDays days) and the titles of the days.

#include "VelumoraCore/Metadata/PlayedTrack.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>

namespace HistoryDays {

// The most days listed; older days with passing entries are left to a narrower search.
inline constexpr qsizetype shownDays = 60;

struct Day {
    QDate date;
    QList<qsizetype> entries; // positions in the history, in its order
    bool operator==(const Day &) const = default;
};

struct Grouping {
    QList<Day> days;
    // Days with passing entries beyond the shown ones.
    qsizetype hiddenDays = 0;
    bool operator==(const Grouping &) const = default;
};

// The folded filter split at blanks; none when it holds only blanks.
[[nodiscard]] QStringList words(const QString &filter);
// "Artist — Title", the station's name and the album, joined by blanks, not folded.
[[nodiscard]] QString searchText(const PlayedTrack &track);
// Every word occurs in the folded text.
[[nodiscard]] bool matches(const QString &foldedText, const QStringList &words);

// The entries that pass, grouped by the local date of their start, newest date first.
[[nodiscard]] Grouping group(const QList<PlayedTrack> &tracks, const std::function<bool(qsizetype)> &passes, const QTimeZone &zone);

// "Сьогодні", "Учора", or the date with day, full month and year as the locale writes it.
[[nodiscard]] QString dayTitle(const QDate &day, const QDate &today, const QLocale &locale);

} // namespace HistoryDays
