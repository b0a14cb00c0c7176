#pragma once

// A list of stations as grids and shelves show them, one row per station: its identifier, its
// name, {id, name, tags} for the artwork, and its one-line subtitle. A new list of the same
// stations in the same order announces nothing, so the view keeps its cards and its place.

#include "VelumoraCore/Station.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class StationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists of stations come from the screens' models.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, StationRole, SubtitleRole };

    explicit StationListModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<Station> &stations() const { return m_stations; }
    void setStations(const QList<Station> &stations);
    [[nodiscard]] int count() const { return int(m_stations.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The texts made in C++ (the subtitles) read again.
    void retranslate();

Q_SIGNALS:
    void countChanged();

private:
    QList<Station> m_stations;
};
