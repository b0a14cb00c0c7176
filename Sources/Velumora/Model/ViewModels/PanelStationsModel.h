#pragma once

// The tray panel's station rows: the first stations of "my stations" (the catalog's featured
// stations, then the library's, each once), at most eight.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/Library.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationCatalog.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class AppModel;

class PanelStationsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int limit = 8;
    enum Role { IdRole = Qt::UserRole + 1, NameRole, StationRole };

    explicit PanelStationsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int count() const { return int(m_stations.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Featured catalog stations in catalog order, then the library's stations in library order,
    // each identifier once (the first wins).
    [[nodiscard]] static QList<Station> myStations(const StationCatalog &catalog, const Library &library);

    // A click on a row: plays that row's station; an identifier of no row does nothing.
    Q_INVOKABLE void play(const QString &stationID);

Q_SIGNALS:
    void modelChanged();
    void countChanged();

private:
    void refresh();

    FollowedModel m_model;
    QList<Station> m_stations;
};
