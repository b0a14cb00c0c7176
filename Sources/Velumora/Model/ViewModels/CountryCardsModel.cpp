#include "Velumora/Model/ViewModels/CountryCardsModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/ViewModels/CountryLabels.h"

#include <QCoreApplication>

CountryCardsModel::CountryCardsModel(QObject *parent) : QAbstractListModel(parent) {}

void CountryCardsModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&AppModel::languageChanged}, this, &CountryCardsModel::refresh);
    refresh();
}

void CountryCardsModel::refresh()
{
    beginResetModel();
    m_countries = m_model ? m_model->catalog().countries() : QList<StationCatalog::CountryCount>();
    endResetModel();
    Q_EMIT modelChanged();
}

int CountryCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CountryCardsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StationCatalog::CountryCount &country = m_countries.at(index.row());
    switch (role) {
    case CodeRole: return country.code;
    case FlagRole: return CountryLabels::flag(country.code);
    case Qt::DisplayRole:
    case NameRole: return CountryLabels::name(country.code);
    case CountTextRole: return QCoreApplication::translate("Velumora", "%n станцій", nullptr, int(country.count));
    default: return {};
    }
}

QHash<int, QByteArray> CountryCardsModel::roleNames() const
{
    return {{CodeRole, "code"}, {FlagRole, "flag"}, {NameRole, "name"}, {CountTextRole, "countText"}};
}

void CountryCardsModel::open(const QString &code)
{
    if (m_model && !code.isEmpty())
        m_model->navigation()->setSelection(SidebarItem::countryItem(code));
}
