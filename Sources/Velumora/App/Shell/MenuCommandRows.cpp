/*
 * Narrows the command list to one menu by comparing each source row's MenuRole with the chosen
 * number, so changing that number must run the filter again.
 */
#include "Velumora/App/Shell/MenuCommandRows.h"

MenuCommandRows::MenuCommandRows(QObject *parent) : QSortFilterProxyModel(parent) {}

void MenuCommandRows::setCommands(MenuCommands *commands)
{
    if (m_commands == commands)
        return;
    m_commands = commands;
    setSourceModel(commands);
    Q_EMIT commandsChanged();
}

void MenuCommandRows::setMenu(int menu)
{
    if (m_menu == menu)
        return;
    m_menu = menu;
    invalidateRowsFilter();
    Q_EMIT menuChanged();
}

bool MenuCommandRows::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    // The initial menu of -1 equals no Menu value, so no row passes until one is set.
    return source && source->index(sourceRow, 0, sourceParent).data(MenuCommands::MenuRole).toInt() == m_menu;
}
