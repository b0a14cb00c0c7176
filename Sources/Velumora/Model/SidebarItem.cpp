/*
 * Builds the sidebar items that carry a payload, and hashes an item by its kind and that payload.
 */
#include "Velumora/Model/SidebarItem.h"

#include <QHashFunctions>

SidebarItem SidebarItem::countryItem(const QString &code)
{
    SidebarItem item(country);
    item.m_text = code;
    return item;
}

SidebarItem SidebarItem::genreItem(const QString &tag)
{
    SidebarItem item(genre);
    item.m_text = tag;
    return item;
}

SidebarItem SidebarItem::folderItem(const QUuid &id)
{
    SidebarItem item(folder);
    item.m_folder = id;
    return item;
}

size_t qHash(const SidebarItem &item, size_t seed)
{
    seed = qHashMulti(seed, static_cast<int>(item.kind()));
    // The kind is already in the seed, so a country and a genre with equal text feed the hash
    // differently.
    switch (item.kind()) {
    case SidebarItem::country:
    case SidebarItem::genre:
        return qHashMulti(seed, item.text());
    case SidebarItem::folder:
        return qHashMulti(seed, item.folderID());
    default:
        return seed;
    }
}
