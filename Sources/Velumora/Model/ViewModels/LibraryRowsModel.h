#pragma once

// The rows of the sidebar's library section, flattened: first the catalog's featured stations
// that the library does not hold, then the library tree in order, a folder's content under it
// unless the folder is collapsed. Station nodes that no source knows show no row. Every change of
// the library, the collapsed folders, the rename, the selection, the search or the station on air
// is announced as
// the rows it touches (inserted, removed, moved or changed), so the section keeps its scroll
// position and its delegates.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class AppModel;
class LibraryNode;
struct Station;

class LibraryRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    enum Kind { station, folder };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        IsFolderRole,
        // 0 at the top level.
        DepthRole,
        // The UUID text of the folder that holds the node; "" at the top level.
        ParentRole,
        // The node's position among its parent's items; -1 for a featured station.
        NodeIndexRole,
        // The folder's UUID text; "" for a station.
        FolderRole,
        StationIDRole,
        // The station as views take it: {id, name, tags}; empty for a folder.
        StationRole,
        NameRole,
        // Stations in the folder and all folders inside it.
        CountRole,
        ExpandedRole,
        SelectedRole,
        RenamingRole,
        // The drag text of the row.
        PayloadRole,
        // The station on air (level bars beside it), and whether it plays now (moving bars).
        CurrentRole,
        PlayingRole,
    };

    struct Row {
        // Unique among the rows: the kind, the identity and its occurrence.
        QString key;
        Kind kind = LibraryRowsModel::station;
        int depth = 0;
        QString parent;
        int nodeIndex = -1;
        QString folder;
        QString stationID;
        QVariantMap station;
        QString name;
        qint64 count = 0;
        bool expanded = false;
        bool selected = false;
        bool renaming = false;
        bool current = false;
        bool playing = false;
        bool operator==(const Row &) const = default;
    };

    explicit LibraryRowsModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    // The row of the folder being renamed, which the list brings into sight; -1 for none.
    Q_INVOKABLE [[nodiscard]] int renamingRow() const;
    // The rows the model's state gives now.
    [[nodiscard]] QList<Row> computeRows() const;

Q_SIGNALS:
    void modelChanged();

private:
    void refresh();
    void appendNodes(QList<Row> &rows, const QList<LibraryNode> &nodes, const QString &parent, int depth,
                     QHash<QString, int> &seen) const;
    void markCurrent(Row &row, const Station &station) const;
    static QString uniqueKey(const QString &identity, QHash<QString, int> &seen);

    FollowedModel m_model;
    QList<Row> m_rows;
};
