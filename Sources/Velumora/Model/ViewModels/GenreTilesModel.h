#pragma once

// The catalog's genre tiles: one per tag that at least two catalog stations carry, the most used
// first (ties by tag), the first `limit` of them when a limit is set. Each tile's colours come
// from the palette of "genre:" and its tag. Choosing a tile shows that genre's stations.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/StationCatalog.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class AppModel;

class GenreTilesModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Below 0: every genre.
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TagRole = Qt::UserRole + 1, NameRole, CountTextRole, HueRole, SecondHueRole, SymbolRole };

    explicit GenreTilesModel(QObject *parent = nullptr);

    [[nodiscard]] static QList<StationCatalog::GenreCount> tiles(const StationCatalog &catalog, int limit);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int limit() const { return m_limit; }
    void setLimit(int limit);
    [[nodiscard]] int count() const { return int(m_tiles.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Shows the genre's stations.
    Q_INVOKABLE void open(const QString &tag);
    // Shows the page of every genre.
    Q_INVOKABLE void openAll();

Q_SIGNALS:
    void modelChanged();
    void limitChanged();
    void countChanged();

private:
    void refresh();

    FollowedModel m_model;
    int m_limit = -1;
    QList<StationCatalog::GenreCount> m_tiles;
};
