/*
 * Turns the listening statistics and track history of one period into texts, a chart and two
 * ranked lists of rows. refresh() does all of it in one pass and stores the results; changes of
 * model, period, time zone, statistics, history or library tree lead there. The user's actions,
 * appear(), reset() and playStation(), only pass requests to the model's parts, and new figures
 * come back through the signals connected in setModel().
 */
#include "Velumora/Model/ViewModels/StatisticsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/ViewModels/LocaleFormats.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"
#include "VelumoraCore/StationPalette.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

StatisticsModel::StatisticsModel(QObject *parent) : QObject(parent), m_stations(this), m_artists(this) {}

void StatisticsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Listening::statsChanged, &Listening::historyChanged, &StationLibrary::treeChanged}, this, &StatisticsModel::refresh);
    // Comes before modelChanged(), so handlers of that signal read figures of the new model;
    // setPeriod() keeps the same order.
    refresh();
    Q_EMIT modelChanged();
}

void StatisticsModel::setPeriod(StatsPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    refresh();
    Q_EMIT periodChanged();
}

void StatisticsModel::setPeriodIndex(int index)
{
    const QList<StatsPeriod> all = StatsPeriod::allCases();
    // An index outside the list, such as -1 for no selection, leaves the period alone.
    if (index >= 0 && index < all.size())
        setPeriod(all.at(index));
}

// setPeriodIndex() picks from StatsPeriod::allCases() by position, so these titles have to keep
// that order for an index chosen among them to mean the same period.
QStringList StatisticsModel::periodTitles()
{
    return {QCoreApplication::translate("Velumora", "Тиждень"), QCoreApplication::translate("Velumora", "Місяць"),
            QCoreApplication::translate("Velumora", "Рік"), QCoreApplication::translate("Velumora", "Увесь час")};
}

QString StatisticsModel::chartTitle() const
{
    // Day buckets are titled in minutes, any other bucket in hours per month.
    return m_period.bucket() == CalendarUnit::day ? QCoreApplication::translate("Velumora", "Хвилин на день")
                                                  : QCoreApplication::translate("Velumora", "Годин на місяць");
}

void StatisticsModel::setTimeZone(const QTimeZone &zone)
{
    // From here on this zone replaces the system's in refresh().
    m_zone = zone;
    refresh();
}

QString StatisticsModel::duration(double seconds, const QLocale &locale)
{
    // NaN, infinities and negative values become 0 before the cast, since converting a non-finite
    // double to an integer is undefined. Fractions are cut, not rounded: 59.9 shows as 59 seconds,
    // and from 60 on the text is in hours and minutes.
    const double heard = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const qint64 whole = qint64(std::trunc(heard));
    return heard >= 60 ? LocaleFormats::hoursAndMinutes(whole, locale) : LocaleFormats::seconds(whole, locale);
}

QString StatisticsModel::periodText(const DateInterval &interval, const QTimeZone &zone, const QLocale &locale)
{
    const QString skeleton = QStringLiteral("dMMMy");
    // The end is the first moment after the period, so one second is taken off to name its last
    // day: 1 May 00:00 to 8 May 00:00 reads as 1 to 7 May.
    return LocaleFormats::date(LocalCalendar::dateOf(interval.start, zone), skeleton, locale) + QStringLiteral(" – ") +
           LocaleFormats::date(LocalCalendar::dateOf(interval.end.addSecs(-1), zone), skeleton, locale);
}

void StatisticsModel::refresh()
{
    AppModel *model = m_model;
    // Without a model these empty objects feed the same steps, giving zeros and empty lists. They
    // are named locals because the references below have to stay valid to the end of the method.
    const ListeningStats noStats;
    const TrackHistory noHistory;
    const ListeningStats &stats = model ? model->listening()->stats() : noStats;
    const TrackHistory &history = model ? model->listening()->history() : noHistory;
    const QTimeZone zone = m_zone.value_or(QTimeZone::systemTimeZone());
    const QLocale locale = model ? model->locale() : QLocale();
    const QDateTime now = model ? model->now() : QDateTime::currentDateTimeUtc();

    m_interval = m_period.interval(now, stats.firstDay(zone), zone);
    const QList<ListeningStats::StationTime> times = stats.stations(m_interval, zone);
    const qsizetype tracks = history.tracksIn(m_interval).size();
    double total = 0;
    for (const ListeningStats::StationTime &time : times)
        total += time.seconds;

    m_subtitle = periodText(m_interval, zone, locale);
    // Less than a second heard counts as nothing, but a single track in the period is enough to
    // show the screen.
    m_isEmpty = total < 1 && tracks == 0;
    m_total = duration(total, locale);
    // Counts every station of the period, not just the topCount rows listed below.
    m_stationCount = locale.toString(qint64(times.size()));
    m_trackCount = locale.toString(qint64(tracks));
    m_chart = StatsChart::make(stats.series(m_interval, m_period.bucket(), zone), m_period, zone, locale);

    QList<StatsRowsModel::Row> stations;
    // The first entry is taken as the longest and sets the scale: with 7200 and 1800 seconds the
    // shares are 1.0 and 0.25. The floor of 1 keeps the division from meeting zero.
    const double longest = times.isEmpty() ? 1 : std::max(1.0, times.first().seconds);
    for (const ListeningStats::StationTime &time : times.mid(0, topCount)) {
        // The library's current name wins over the one in the statistics. A station it can't find
        // keeps its row under the recorded name, without tags and not playable.
        const std::optional<Station> known = model ? model->library()->station(time.id) : std::nullopt;
        stations.append(StatsRowsModel::Row{time.id, known ? known->name : time.name, duration(time.seconds, locale),
                                            std::clamp(time.seconds / longest, 0.0, 1.0), StationPalette(time.id).hue,
                                            known ? known->tags : QStringList(), known && !known->streams.isEmpty()});
    }
    m_stations.setRows(stations);

    QList<StatsRowsModel::Row> artists;
    // Artists have no station behind them, so the identifier, share and hue stay blank or zero and
    // the row isn't playable; %n lets the translation choose the plural form.
    for (const TrackHistory::ArtistRow &artist : history.topArtists(m_interval, topCount))
        artists.append(StatsRowsModel::Row{QString(), artist.name,
                                           QCoreApplication::translate("Velumora", "%n разів", nullptr, int(artist.plays)), 0, 0, {}, false});
    m_artists.setRows(artists);
    // Last, when every stored figure and both row lists belong to the same period.
    Q_EMIT changed();
}

void StatisticsModel::appear()
{
    if (AppModel *model = m_model)
        model->listening()->flushListening(false);
}

void StatisticsModel::reset()
{
    if (AppModel *model = m_model)
        model->listening()->clearStatistics();
}

void StatisticsModel::playStation(const QString &id)
{
    AppModel *model = m_model;
    if (!model)
        return;
    // Looked up anew, as the station may have gone or lost its streams since the rows were made;
    // then nothing plays.
    if (const std::optional<Station> station = model->library()->station(id); station && !station->streams.isEmpty())
        model->player()->play(*station);
}
