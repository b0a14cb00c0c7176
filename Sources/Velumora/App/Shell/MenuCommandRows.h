#pragma once

// The rows of one menu of the command list, in order, for a menu that makes an item per row: each
// menu of the bar makes only its own items instead of one for every command of every menu.

#include "Velumora/App/Shell/MenuCommands.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSortFilterProxyModel>

class MenuCommandRows : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MenuCommands *commands READ commands WRITE setCommands NOTIFY commandsChanged)
    // A MenuCommands::Menu; QML hands it over as int.
    Q_PROPERTY(int menu READ menu WRITE setMenu NOTIFY menuChanged)

public:
    explicit MenuCommandRows(QObject *parent = nullptr);

    [[nodiscard]] MenuCommands *commands() const { return m_commands; }
    void setCommands(MenuCommands *commands);
    [[nodiscard]] int menu() const { return m_menu; }
    void setMenu(int menu);

Q_SIGNALS:
    void commandsChanged();
    void menuChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<MenuCommands> m_commands;
    int m_menu = -1;
};
