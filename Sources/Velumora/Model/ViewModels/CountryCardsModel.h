#pragma once

// The countries page: one card per country code of the catalog, the most stations first (ties by
// code), each with its flag, its name in the interface's language and its station count.
// Choosing a card shows that country's stations.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/StationCatalog.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class AppModel;

class CountryCardsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int count READ count NOTIFY modelChanged)

public:
    enum Role { CodeRole = Qt::UserRole + 1, FlagRole, NameRole, CountTextRole };

    explicit CountryCardsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] int count() const { return int(m_countries.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void open(const QString &code);

Q_SIGNALS:
    void modelChanged();

private:
    void refresh();

    FollowedModel m_model;
    QList<StationCatalog::CountryCount> m_countries;
};
