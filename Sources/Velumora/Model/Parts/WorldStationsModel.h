#pragma once

// The world search's result grid: one row per found station, in the directory's order. A list
// that continues the shown one (a further page) only inserts the new rows.

#include "VelumoraCore/Station.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class WorldStationsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The world search owns its result grid.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, StationRole, SubtitleRole, HomepageRole };

    explicit WorldStationsModel(QObject *parent = nullptr);

    [[nodiscard]] const QList<Station> &stations() const { return m_stations; }
    void setStations(const QList<Station> &stations);
    [[nodiscard]] int count() const { return int(m_stations.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Station> m_stations;
};
