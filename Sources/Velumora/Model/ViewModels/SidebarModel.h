#pragma once

// The sidebar's fixed rows above the library: five places, the "Каталог" header and four catalog
// rows. A row is highlighted while it is the selection (home when there is none) and no search is
// typed; a click clears the search and selects the row's item.

#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

class AppModel;

class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, SymbolRole, FlagRole, IsHeaderRole, SelectedRole };
    Q_ENUM(Role)

    struct Row {
        bool isHeader = false;
        SidebarItem item;
        const char *title = ""; // a key of the "Velumora" context
        QString symbol;
        QString flag;
    };

    explicit SidebarModel(QObject *parent = nullptr);

    [[nodiscard]] static const QList<Row> &rows();
    // Whether the row of this item is highlighted for that selection and search text.
    [[nodiscard]] static bool isSelected(const SidebarItem &item, const std::optional<SidebarItem> &selection, const QString &searchText);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The row's click: the search text becomes empty, then the selection the row's item.
    Q_INVOKABLE void activate(int row);

Q_SIGNALS:
    void modelChanged();

private:
    void refreshSelection();

    FollowedModel m_model;
    QList<bool> m_selected;
};
