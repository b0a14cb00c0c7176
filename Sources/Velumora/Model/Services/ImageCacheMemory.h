#pragma once

// Pictures by key in memory, bounded by their bytes: when a new one would pass the bound, the
// least recently used go first; a picture larger than the whole bound is not kept. Looking a
// picture up makes it the most recently used. For one thread (its owner guards it otherwise).
//
//     ImageCacheMemory memory(8 * 1024 * 1024);
//     memory.insert(key, image);
//     if (std::optional<QImage> kept = memory.find(key)) ...

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <list>
#include <optional>
#include <utility>

class ImageCacheMemory {
public:
    explicit ImageCacheMemory(qint64 maximumBytes);

    // The picture kept under the key, now the most recently used; nothing when none is.
    [[nodiscard]] std::optional<QImage> find(const QString &key);
    // Whether a picture is kept under the key; its place in the order stays.
    [[nodiscard]] bool contains(const QString &key) const { return m_index.contains(key); }
    // Keeps the picture (replacing one under the same key) and lets the least recently used go
    // until all fit the bound. A null picture, or one above the bound, is not kept.
    void insert(const QString &key, const QImage &image);
    void remove(const QString &key);
    // Lets every picture go whose key the test holds for.
    void removeIf(const std::function<bool(const QString &key)> &test);
    void clear();

    [[nodiscard]] qint64 bytes() const { return m_bytes; }
    [[nodiscard]] qint64 maximumBytes() const { return m_maximumBytes; }
    [[nodiscard]] qsizetype count() const { return m_index.size(); }

    // What a picture costs: the bytes of its pixels.
    [[nodiscard]] static qint64 cost(const QImage &image) { return qint64(image.sizeInBytes()); }

private:
    using Entry = std::pair<QString, QImage>;
    void erase(std::list<Entry>::iterator entry);

    const qint64 m_maximumBytes;
    qint64 m_bytes = 0;
    std::list<Entry> m_order; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};
