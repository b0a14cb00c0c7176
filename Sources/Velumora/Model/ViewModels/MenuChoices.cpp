/*
 * Serves a choice menu's entries to QML and keeps them in step with the model. The signals a
 * subclass names in watched() lead to refresh(), which has build() make the whole list anew and
 * leaves it to update() to find what differs. Choosing goes the other way: the entry's tag is
 * handed to take(). The checked title and row are worked out from the entries at each call.
 */
#include "Velumora/Model/ViewModels/MenuChoices.h"

#include "Velumora/Model/AppModel.h"

#include <QTimer>

MenuChoices::MenuChoices(QObject *parent) : QAbstractListModel(parent) {}

void MenuChoices::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The language is added for every menu here, so subclasses list only their own signals.
    m_model.connect(watched() << &AppModel::languageChanged, this, &MenuChoices::refresh);
    // The first build happens here and not in the constructor, where the subclass's build() could
    // not be called yet.
    refresh();
    Q_EMIT modelChanged();
}

int MenuChoices::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_choices.size());
}

QVariant MenuChoices::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Choice &choice = m_choices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return choice.title;
    case TagRole: return choice.tag;
    case IsSeparatorRole: return choice.isSeparator;
    case EnabledRole: return choice.enabled;
    case CheckableRole: return choice.checkable;
    case CheckedRole: return choice.checked;
    case SymbolRole: return choice.symbol;
    default: return {};
    }
}

QHash<int, QByteArray> MenuChoices::roleNames() const
{
    return {{TitleRole, "title"},       {TagRole, "tag"},         {IsSeparatorRole, "isSeparator"}, {EnabledRole, "enabled"},
            {CheckableRole, "checkable"}, {CheckedRole, "checked"}, {SymbolRole, "symbol"}};
}

bool MenuChoices::isChoosable(int row) const
{
    return row >= 0 && row < m_choices.size() && !m_choices.at(row).isSeparator && m_choices.at(row).enabled;
}

void MenuChoices::choose(int row)
{
    if (!m_model || !isChoosable(row))
        return;
    // Only the tag travels into the delayed call, since the row may mean another entry by then.
    const Choice choice = m_choices.at(row);
    // Once the event loop is back: the change rebuilds the entries, the menu's items with them,
    // and the item that was chosen is still handling its click now.
    QTimer::singleShot(0, this, [this, tag = choice.tag] {
        // The model is checked again, as it may have gone in the meantime. With this object as the
        // timer's context, the call is dropped if the menu is destroyed first.
        if (m_model)
            take(*m_model, tag);
    });
}

QString MenuChoices::checkedTitle() const
{
    const int row = checkedRow();
    return row >= 0 ? m_choices.at(row).title : QString();
}

int MenuChoices::checkedRow() const
{
    for (int row = 0; row < m_choices.size(); ++row)
        if (m_choices.at(row).checked && !m_choices.at(row).isSeparator)
            return row;
    return -1;
}

void MenuChoices::refresh()
{
    // Read before update(), which replaces the entries these values are computed from.
    const int countBefore = count();
    const QString checkedBefore = checkedTitle();
    const int checkedRowBefore = checkedRow();
    update(m_model ? build(*m_model) : QList<Choice>());
    if (count() != countBefore)
        Q_EMIT countChanged();
    // The signal serves checkedRow too: an entry inserted above the checked one moves it from row
    // 1 to 2 under the same title, and that must be announced.
    if (checkedTitle() != checkedBefore || checkedRow() != checkedRowBefore)
        Q_EMIT checkedTitleChanged();
}

void MenuChoices::update(const QList<Choice> &next)
{
    // Same entries in the same places: announce only the rows that changed, so an open menu keeps
    // its items.
    bool sameShape = next.size() == m_choices.size();
    // A difference in size ends the loop before it starts, so m_choices[i] stays in range. Titles
    // and marks are not part of the shape: a check moving from row 0 to row 2 changes just those
    // two rows.
    for (qsizetype i = 0; sameShape && i < next.size(); ++i)
        sameShape = next[i].isSeparator == m_choices[i].isSeparator && next[i].tag == m_choices[i].tag;
    if (!sameShape) {
        beginResetModel();
        m_choices = next;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < next.size(); ++i)
        if (next[i] != m_choices[i]) {
            m_choices[i] = next[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
}
