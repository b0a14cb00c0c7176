#pragma once

// The library's rows for the sidebar's stand-in section until the library section lands: folders
// and their stations flattened in display order, rebuilt on every library change.

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

class AppModel;

class LibraryRowsStandIn : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    enum Role { IsFolderRole = Qt::UserRole + 1, StationIDRole, NameRole, TagsRole, DepthRole, ParentRole, PositionRole };

    explicit LibraryRowsStandIn(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void modelChanged();

private:
    struct Row {
        bool isFolder = false;
        QString stationID;
        QString name;
        QStringList tags;
        int depth = 0;
        QString parent; // the folder's UUID, empty at the top level
        int position = 0;
    };
    void rebuild();

    QPointer<AppModel> m_model;
    QList<Row> m_rows;
};
