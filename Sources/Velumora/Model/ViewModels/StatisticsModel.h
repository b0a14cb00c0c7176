#pragma once

// The statistics screen over the model's listening time and history, for the chosen period: the
// subtitle with the period's first and last day, the three totals, the chart, the eight stations
// heard longest and the eight artists played most, and whether there is anything to show at all.
// Everything is worked out again when the period, the figures, the history or the library change.
//
//     StatisticsModel { id: stats; model: root.model }
//     Label { text: stats.total }  StatsChartItem { source: stats }

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/StatsChart.h"
#include "Velumora/Model/ViewModels/StatsRowsModel.h"
#include "VelumoraCore/Metadata/DateInterval.h"
#include "VelumoraCore/Metadata/StatsPeriod.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;

class StatisticsModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    // 0 week, 1 month, 2 year, 3 all time.
    Q_PROPERTY(int period READ periodIndex WRITE setPeriodIndex NOTIFY periodChanged)
    // The periods' titles in that order.
    Q_PROPERTY(QStringList periodTitles READ periodTitles CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Nothing heard (under a second) and no track in the period.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString stationCount READ stationCount NOTIFY changed)
    Q_PROPERTY(QString trackCount READ trackCount NOTIFY changed)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY changed)
    Q_PROPERTY(StatsRowsModel *stations READ stations CONSTANT)
    Q_PROPERTY(StatsRowsModel *artists READ artists CONSTANT)

public:
    static constexpr qsizetype topCount = 8;

    explicit StatisticsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] StatsPeriod period() const { return m_period; }
    void setPeriod(StatsPeriod period);
    [[nodiscard]] int periodIndex() const { return int(StatsPeriod::Case(m_period)); }
    void setPeriodIndex(int index);
    [[nodiscard]] static QStringList periodTitles();
    [[nodiscard]] const QString &subtitle() const { return m_subtitle; }
    [[nodiscard]] bool isEmpty() const { return m_isEmpty; }
    [[nodiscard]] const QString &total() const { return m_total; }
    [[nodiscard]] const QString &stationCount() const { return m_stationCount; }
    [[nodiscard]] const QString &trackCount() const { return m_trackCount; }
    [[nodiscard]] QString chartTitle() const;
    [[nodiscard]] StatsRowsModel *stations() { return &m_stations; }
    [[nodiscard]] StatsRowsModel *artists() { return &m_artists; }
    [[nodiscard]] const StatsChart &chart() const { return m_chart; }
    [[nodiscard]] const DateInterval &interval() const { return m_interval; }
    // The zone whose days the figures count; the system's by default.
    void setTimeZone(const QTimeZone &zone);

    // The screen appeared: the time heard since the last credit is added, the file left alone.
    Q_INVOKABLE void appear();
    // Empties the listening time (the history stays).
    Q_INVOKABLE void reset();
    // Plays the station of a top row when it has a stream.
    Q_INVOKABLE void playStation(const QString &id);

    // Below a minute in seconds alone, else in hours and minutes, zero units left out.
    [[nodiscard]] static QString duration(double seconds, const QLocale &locale);
    // The first and the last day of the interval, " – " between.
    [[nodiscard]] static QString periodText(const DateInterval &interval, const QTimeZone &zone, const QLocale &locale);

Q_SIGNALS:
    void modelChanged();
    void periodChanged();
    void changed();

private:
    void refresh();

    FollowedModel m_model;
    StatsPeriod m_period = StatsPeriod::week;
    std::optional<QTimeZone> m_zone;
    DateInterval m_interval;
    QString m_subtitle;
    bool m_isEmpty = true;
    QString m_total;
    QString m_stationCount;
    QString m_trackCount;
    StatsChart m_chart;
    StatsRowsModel m_stations;
    StatsRowsModel m_artists;
};
