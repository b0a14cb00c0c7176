/*
 * Filters played tracks by words and groups them by calendar day, newest day first. A filter goes
 * through words(), a track's text through searchText(), and matches() compares the two once the
 * text is folded like the filter. group() takes that test as a callback and returns positions in
 * the given list, so they hold only while that list is unchanged.
 */
#include "Velumora/Model/ViewModels/HistoryDays.h"

#include "Velumora/Model/ViewModels/LocaleFormats.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"
#include "VelumoraCore/TextFolding.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace HistoryDays {

QStringList words(const QString &filter)
{
    QStringList out;
    const QString folded = TextFolding::fold(filter);
    qsizetype start = -1;
    // Runs one step past the end, where the end counts as a blank, so a last word is closed too.
    // For "ab  c", "ab" is added at 2, the second blank at 3 adds nothing, and "c" is added at 5.
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool blank = i == folded.size() || folded.at(i).isSpace();
        if (blank && start >= 0) {
            out.append(folded.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return out;
}

QString searchText(const PlayedTrack &track)
{
    QString text = track.display();
    text += u' ';
    text += track.stationName;
    text += u' ';
    if (track.details && track.details->album)
        text += *track.details->album;
    return text;
}

bool matches(const QString &foldedText, const QStringList &words)
{
    // True for an empty word list, so a blank filter lets every track through.
    return std::all_of(words.cbegin(), words.cend(), [&](const QString &word) { return foldedText.contains(word); });
}

Grouping group(const QList<PlayedTrack> &tracks, const std::function<bool(qsizetype)> &passes, const QTimeZone &zone)
{
    QList<Day> days;
    QHash<QDate, qsizetype> indexOf;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        if (passes && !passes(i))
            continue;
        const QDate date = LocalCalendar::dateOf(tracks.at(i).started, zone);
        auto found = indexOf.constFind(date);
        if (found == indexOf.cend()) {
            // The size before the append is the index the new day is about to get.
            found = indexOf.insert(date, days.size());
            days.append(Day{date, {}});
        }
        days[*found].entries.append(i);
    }
    // Stable: the history's order within a day stays.
    std::stable_sort(days.begin(), days.end(), [](const Day &a, const Day &b) { return a.date > b.date; });
    Grouping grouping;
    // Counted before the cut below; afterwards the surplus would be lost.
    grouping.hiddenDays = std::max<qsizetype>(0, days.size() - shownDays);
    if (days.size() > shownDays)
        days.resize(shownDays);
    grouping.days = std::move(days);
    return grouping;
}

QString dayTitle(const QDate &day, const QDate &today, const QLocale &locale)
{
    if (day == today)
        return QCoreApplication::translate("Velumora", "Сьогодні");
    if (day == today.addDays(-1))
        return QCoreApplication::translate("Velumora", "Учора");
    return LocaleFormats::date(day, QStringLiteral("dMMMMy"), locale);
}

} // namespace HistoryDays
