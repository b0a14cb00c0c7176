/*
 * Holds the tags and counts taken from the followed model's catalog and turns them into names,
 * colours and symbols only when a view asks for a role. A new model, a new limit or a language
 * change all end in refresh(), which rebuilds the rows in one reset. Choosing a tile only changes
 * the navigation's selection.
 */
#include "Velumora/Model/ViewModels/GenreTilesModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/SidebarItem.h"
#include "VelumoraCore/StationPalette.h"

#include <QCoreApplication>

GenreTilesModel::GenreTilesModel(QObject *parent) : QAbstractListModel(parent) {}

QList<StationCatalog::GenreCount> GenreTilesModel::tiles(const StationCatalog &catalog, int limit)
{
    QList<StationCatalog::GenreCount> genres = catalog.genres(2);
    // The size check keeps resize() from growing the list: a limit of 10 on 4 genres would
    // otherwise add 6 empty tiles. A limit of 0 leaves none.
    if (limit >= 0 && genres.size() > limit)
        genres.resize(limit);
    return genres;
}

void GenreTilesModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The stored tiles hold no translated text, but views keep what data() gave them, so a
    // language change needs a reset to make them ask again.
    m_model.connect({&AppModel::languageChanged}, this, &GenreTilesModel::refresh);
    refresh();
    Q_EMIT modelChanged();
}

void GenreTilesModel::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    refresh();
    Q_EMIT limitChanged();
}

void GenreTilesModel::refresh()
{
    // Taken before the reset because count() reads m_tiles; the signal waits until
    // endResetModel(), so its listeners see the new rows.
    const int before = count();
    beginResetModel();
    m_tiles = m_model ? tiles(m_model->catalog(), m_limit) : QList<StationCatalog::GenreCount>();
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
}

int GenreTilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GenreTilesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StationCatalog::GenreCount &tile = m_tiles.at(index.row());
    switch (role) {
    case TagRole: return tile.tag;
    case Qt::DisplayRole:
    case NameRole: return Genre::name(tile.tag);
    case CountTextRole: return QCoreApplication::translate("Velumora", "%n станцій", nullptr, int(tile.count));
    case HueRole: return StationPalette(QStringLiteral("genre:") + tile.tag).hue;
    case SecondHueRole: return StationPalette(QStringLiteral("genre:") + tile.tag).secondHue;
    case SymbolRole: return Genre::symbol(tile.tag);
    default: return {};
    }
}

QHash<int, QByteArray> GenreTilesModel::roleNames() const
{
    return {{TagRole, "tag"}, {NameRole, "name"}, {CountTextRole, "countText"}, {HueRole, "hue"}, {SecondHueRole, "secondHue"}, {SymbolRole, "symbol"}};
}

void GenreTilesModel::open(const QString &tag)
{
    if (m_model && !tag.isEmpty())
        m_model->navigation()->setSelection(SidebarItem::genreItem(tag));
}

void GenreTilesModel::openAll()
{
    if (m_model)
        m_model->navigation()->setSelection(SidebarItem(SidebarItem::genres));
}
