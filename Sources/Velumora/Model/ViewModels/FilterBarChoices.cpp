/*
 * Turns a station list and the criteria in force into value and label pairs for each menu, the
 * flags that show the menus, and the count text. Both functions are static and keep no state, so a
 * result goes stale once the list or the criteria change.
 */
#include "Velumora/Model/ViewModels/FilterBarChoices.h"

#include "Velumora/Model/Genre.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"

#include <QCoreApplication>

FilterBarChoices FilterBarChoices::make(const QList<Station> &stations, qsizetype shown, const StationFilter &filter, const QLocale &locale)
{
    FilterBarChoices bar;
    const QStringList countries = CountryLabels::sortedByName(StationFilter::countries(stations), locale);
    for (const QString &code : countries)
        bar.countries.append({code, CountryLabels::flag(code) + QLatin1Char(' ') + CountryLabels::name(code, locale)});
    for (const QString &tag : StationFilter::genres(stations))
        bar.genres.append({tag, Genre::name(tag)});
    for (qint64 step : StationFilter::bitrateSteps(stations, qualitySteps))
        bar.qualities.append({QString::number(step), QCoreApplication::translate("Velumora", "Від %1 кбіт/с").arg(step)});
    // One country leaves nothing to choose between, so it takes two, or a set criterion even with
    // none.
    bar.showsCountries = bar.countries.size() >= 2 || filter.countryCode.has_value();
    bar.showsGenres = bar.genres.size() >= 2 || filter.genre.has_value();
    // One step is enough here, since it already differs from no minimum.
    bar.showsQualities = !bar.qualities.isEmpty() || filter.minimumBitrate.has_value();
    bar.hasCriteria = filter.isActive();
    if (bar.hasCriteria)
        bar.shownText = QCoreApplication::translate("Velumora", "Показано %1 з %2").arg(shown).arg(stations.size());
    return bar;
}

bool FilterBarChoices::showsBar(qsizetype stations, const StationFilter &filter)
{
    return stations >= barMinimum || filter.isActive();
}
