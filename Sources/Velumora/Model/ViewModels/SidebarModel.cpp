/*
 * Serves a fixed table of rows to QML as a flat list, with the highlight of each row cached beside
 * it. The table is static and shared, while the cached flags belong to the instance and line up
 * with the table by index. Navigation's signals lead to refreshSelection, which recomputes the
 * flags and announces the rows that differ; data then reads the flags. A click goes the other way:
 * activate writes into Navigation and leaves the highlight to those signals.
 */
#include "Velumora/Model/ViewModels/SidebarModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/SidebarItem.h"

#include <QCoreApplication>

// One flag per table row from the start, since data and refreshSelection index m_selected by table
// row without a size check of their own.
SidebarModel::SidebarModel(QObject *parent) : QAbstractListModel(parent), m_selected(rows().size(), false) {}

const QList<SidebarModel::Row> &SidebarModel::rows()
{
    // Built on the first call and kept for the life of the program. The titles stay untranslated
    // keys here, so a language change needs no rebuild.
    static const QList<Row> table = {
        {false, SidebarItem::home, QT_TRANSLATE_NOOP("Velumora", "Головна"), QStringLiteral("house"), {}},
        {false, SidebarItem::favorites, QT_TRANSLATE_NOOP("Velumora", "Улюблені"), QStringLiteral("star"), {}},
        {false, SidebarItem::history, QT_TRANSLATE_NOOP("Velumora", "Історія"), QStringLiteral("clock.arrow.circlepath"), {}},
        {false, SidebarItem::statistics, QT_TRANSLATE_NOOP("Velumora", "Статистика"), QStringLiteral("chart.bar"), {}},
        {false, SidebarItem::recordings, QT_TRANSLATE_NOOP("Velumora", "Записи"), QStringLiteral("waveform.circle"), {}},
        {true, SidebarItem::home, QT_TRANSLATE_NOOP("Velumora", "Каталог"), {}, {}},
        {false, SidebarItem::countryItem(QStringLiteral("UA")), QT_TRANSLATE_NOOP("Velumora", "Україна"), {}, QStringLiteral("🇺🇦")},
        {false, SidebarItem::genres, QT_TRANSLATE_NOOP("Velumora", "Жанри"), QStringLiteral("square.grid.2x2"), {}},
        {false, SidebarItem::countries, QT_TRANSLATE_NOOP("Velumora", "Країни"), QStringLiteral("globe.europe.africa"), {}},
        {false, SidebarItem::worldSearch, QT_TRANSLATE_NOOP("Velumora", "Увесь світ"), QStringLiteral("network"), {}},
    };
    return table;
}

bool SidebarModel::isSelected(const SidebarItem &item, const std::optional<SidebarItem> &selection, const QString &searchText)
{
    // Not trimmed: a search of blanks is still a search.
    return searchText.isEmpty() && selection.value_or(SidebarItem::home) == item;
}

void SidebarModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Navigation::selectionChanged, &Navigation::searchTextChanged}, this, &SidebarModel::refreshSelection);
    // The titles are translated as they are read.
    m_model.connect({&AppModel::languageChanged}, this, [this] {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {TitleRole, Qt::DisplayRole});
    });
    // The flags are brought up to the new model before modelChanged, so its listeners already read
    // the right highlight.
    refreshSelection();
    Q_EMIT modelChanged();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return QCoreApplication::translate("Velumora", row.title);
    case SymbolRole:
        return row.symbol;
    case FlagRole:
        return row.flag;
    case IsHeaderRole:
        return row.isHeader;
    case SelectedRole:
        return m_selected.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {{TitleRole, "title"}, {SymbolRole, "symbol"}, {FlagRole, "flag"}, {IsHeaderRole, "isHeader"}, {SelectedRole, "selected"}};
}

void SidebarModel::activate(int row)
{
    // The header row carries home as its item, so without the isHeader test a click on it would
    // open home.
    if (!m_model || row < 0 || row >= rows().size() || rows().at(row).isHeader)
        return;
    m_model->navigation()->setSearchText(QString());
    m_model->navigation()->setSelection(rows().at(row).item);
}

void SidebarModel::refreshSelection()
{
    // Going from home to history with no search typed announces two rows, 0 and 2; the others keep
    // their flag and are skipped. Without a model each flag becomes false.
    for (qsizetype i = 0; i < rows().size(); ++i) {
        const Row &row = rows().at(i);
        const bool selected = m_model && !row.isHeader && isSelected(row.item, m_model->navigation()->selection(), m_model->navigation()->searchText());
        if (m_selected[i] == selected)
            continue;
        // Stored before the signal, because a view may call data while dataChanged is being
        // delivered.
        m_selected[i] = selected;
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, {SelectedRole});
    }
}
