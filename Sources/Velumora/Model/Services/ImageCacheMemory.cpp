/*
 * Keeps a list ordered by use and a hash of iterators into it, so lookup, reordering and eviction
 * need no search through the list. Every removal of a single entry goes through erase(), which
 * keeps list, index and byte count in step.
 */
#include "Velumora/Model/Services/ImageCacheMemory.h"

#include <algorithm>

ImageCacheMemory::ImageCacheMemory(qint64 maximumBytes) : m_maximumBytes(std::max<qint64>(0, maximumBytes)) {}

std::optional<QImage> ImageCacheMemory::find(const QString &key)
{
    const auto found = m_index.constFind(key);
    if (found == m_index.cend())
        return std::nullopt;
    // Splicing moves the node without copying, and the iterator in the index stays valid.
    m_order.splice(m_order.begin(), m_order, *found);
    return m_order.front().second;
}

void ImageCacheMemory::insert(const QString &key, const QImage &image)
{
    remove(key);
    const qint64 bytes = cost(image);
    if (image.isNull() || bytes > m_maximumBytes)
        return;
    while (!m_order.empty() && m_bytes + bytes > m_maximumBytes)
        erase(std::prev(m_order.end()));
    m_order.emplace_front(key, image);
    m_index.insert(key, m_order.begin());
    m_bytes += bytes;
}

void ImageCacheMemory::remove(const QString &key)
{
    if (const auto found = m_index.constFind(key); found != m_index.cend())
        erase(*found);
}

void ImageCacheMemory::removeIf(const std::function<bool(const QString &key)> &test)
{
    for (auto entry = m_order.begin(); entry != m_order.end();) {
        // Taken first, because erase() invalidates the current iterator.
        const auto next = std::next(entry);
        if (test(entry->first))
            erase(entry);
        entry = next;
    }
}

void ImageCacheMemory::clear()
{
    m_order.clear();
    m_index.clear();
    m_bytes = 0;
}

void ImageCacheMemory::erase(std::list<Entry>::iterator entry)
{
    // The list entry goes last: its image and key are still needed here.
    m_bytes -= cost(entry->second);
    m_index.remove(entry->first);
    m_order.erase(entry);
}
