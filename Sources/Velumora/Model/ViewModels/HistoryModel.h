#pragma once

// The history screen's list: the entries that pass the search, newest day first, at most
// HistoryDays::shownDays days, each row with its day's title for the list's sections. Changes of
// the history and of the search are announced row by row (an entry that arrives is an insert at
// the top), so that the list keeps its place. The rows' actions open the track's links, copy its
// name, play its station and remove it; links go to the desktop's browser.
//
//     HistoryModel { id: rows; model: root.model; filter: field.text }
//     ListView { model: rows; section.property: "dayTitle"; delegate: HistoryRow { … } }

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/Metadata/PlayedTrack.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;
struct Station;

class HistoryModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    // Every entry of the history, searched or not.
    Q_PROPERTY(int total READ total NOTIFY rowsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rowsChanged)
    // Days with passing entries beyond those listed.
    Q_PROPERTY(int hiddenDays READ hiddenDays NOTIFY rowsChanged)
    // The player plays (the on-air row's bars move only then).
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SecondLineRole,
        StationNameRole,
        TimeRole,
        CoverRole,
        RecognizedRole,
        OnAirRole,
        DayTitleRole,
        StationRole,
        CanPlayRole,
    };

    explicit HistoryModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] int total() const { return int(m_tracks.size()); }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] int hiddenDays() const { return int(m_hiddenDays); }
    [[nodiscard]] bool playing() const;
    // The zone whose days group the entries; the system's by default.
    void setTimeZone(const QTimeZone &zone);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The rows' track identifiers in order, for tests.
    [[nodiscard]] QList<QUuid> shownIDs() const;

    // The entry's actions, by its identifier as text.
    Q_INVOKABLE void openAppleMusic(const QString &id) const;
    Q_INVOKABLE void openSpotify(const QString &id) const;
    Q_INVOKABLE void openYouTube(const QString &id) const;
    Q_INVOKABLE void copyTitle(const QString &id) const;
    Q_INVOKABLE void playStation(const QString &id) const;
    Q_INVOKABLE void remove(const QString &id) const;
    Q_INVOKABLE void clearAll() const;

    // The station an entry names: the one the model knows, else a bare one from the entry.
    [[nodiscard]] static Station stationOf(const PlayedTrack &track, const AppModel *model);
    // The artist and the album, those present, joined by " · ".
    [[nodiscard]] static QString secondLine(const PlayedTrack &track);

Q_SIGNALS:
    void modelChanged();
    void filterChanged();
    void rowsChanged();
    void playingChanged();

private:
    struct Row {
        qsizetype entry = 0; // position in m_tracks
        QUuid id;
        QString dayTitle;
        bool operator==(const Row &) const = default;
    };

    void refresh(bool historyChanged);
    [[nodiscard]] const PlayedTrack *track(const QString &id) const;
    [[nodiscard]] const QString &folded(const PlayedTrack &track);
    void announce(QList<Row> rows, QList<PlayedTrack> tracks, bool contentChanged);

    FollowedModel m_model;
    QString m_filter;
    std::optional<QTimeZone> m_zone;
    // The zone and the locale of the rows shown.
    QTimeZone m_shownZone = QTimeZone::systemTimeZone();
    QLocale m_locale;
    QList<PlayedTrack> m_tracks;
    QList<Row> m_rows;
    qsizetype m_hiddenDays = 0;
    std::optional<QUuid> m_current;
    // The folded search text of each entry by id, with the text it was folded from.
    QHash<QUuid, std::pair<QString, QString>> m_folded;
};
