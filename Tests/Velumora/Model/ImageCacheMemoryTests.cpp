// The image cache's memory: bounded by bytes, least recently used out first.
#include "Velumora/Model/Services/ImageCacheMemory.h"

#include <gtest/gtest.h>

namespace {

// A picture of side × side pixels at four bytes a pixel.
QImage picture(int side, QColor colour = Qt::red)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

constexpr qint64 tenByTen = 10 * 10 * 4;

TEST(ImageCacheMemory, KeepsPicturesUpToItsBytesAndLetsTheLeastRecentlyUsedGoFirst)
{
    ImageCacheMemory memory(3 * tenByTen);
    memory.insert(QStringLiteral("a"), picture(10));
    memory.insert(QStringLiteral("b"), picture(10));
    memory.insert(QStringLiteral("c"), picture(10));
    EXPECT_EQ(memory.count(), 3);
    EXPECT_EQ(memory.bytes(), 3 * tenByTen);

    // "a" is used again: "b" is now the least recently used, and goes for "d".
    EXPECT_TRUE(memory.find(QStringLiteral("a")));
    memory.insert(QStringLiteral("d"), picture(10));
    EXPECT_TRUE(memory.contains(QStringLiteral("a")));
    EXPECT_FALSE(memory.contains(QStringLiteral("b")));
    EXPECT_TRUE(memory.contains(QStringLiteral("c")));
    EXPECT_TRUE(memory.contains(QStringLiteral("d")));
    EXPECT_EQ(memory.bytes(), 3 * tenByTen);

    // A picture of two places' bytes lets the two least recently used go ("c", then "a").
    memory.insert(QStringLiteral("e"), picture(14)); // 784 bytes: more than one place, at most two
    EXPECT_FALSE(memory.contains(QStringLiteral("c")));
    EXPECT_FALSE(memory.contains(QStringLiteral("a")));
    EXPECT_TRUE(memory.contains(QStringLiteral("d")));
    EXPECT_TRUE(memory.contains(QStringLiteral("e")));
    EXPECT_LE(memory.bytes(), memory.maximumBytes());
}

TEST(ImageCacheMemory, CountsBytesNotPictures)
{
    // Ten small pictures fit where one large one does.
    ImageCacheMemory memory(100 * 100 * 4);
    for (int i = 0; i < 10; ++i)
        memory.insert(QString::number(i), picture(30));
    EXPECT_EQ(memory.count(), 10);
    memory.insert(QStringLiteral("large"), picture(100));
    EXPECT_EQ(memory.count(), 1) << "the large one needs all the room";
    EXPECT_EQ(memory.bytes(), 100 * 100 * 4);
}

TEST(ImageCacheMemory, ReplacesRemovesAndRefusesWhatCannotFit)
{
    ImageCacheMemory memory(2 * tenByTen);
    memory.insert(QStringLiteral("a"), picture(10, Qt::red));
    memory.insert(QStringLiteral("a"), picture(10, Qt::blue));
    EXPECT_EQ(memory.count(), 1);
    EXPECT_EQ(memory.bytes(), tenByTen);
    EXPECT_EQ(memory.find(QStringLiteral("a"))->pixelColor(0, 0), QColor(Qt::blue));

    // Larger than the whole bound: not kept, and nothing else is let go for it.
    memory.insert(QStringLiteral("huge"), picture(20));
    EXPECT_FALSE(memory.contains(QStringLiteral("huge")));
    EXPECT_TRUE(memory.contains(QStringLiteral("a")));
    memory.insert(QStringLiteral("null"), QImage());
    EXPECT_FALSE(memory.contains(QStringLiteral("null")));

    memory.insert(QStringLiteral("station-1/40"), picture(5));
    memory.insert(QStringLiteral("station-1/80"), picture(5));
    memory.removeIf([](const QString &key) { return key.startsWith(QStringLiteral("station-1/")); });
    EXPECT_EQ(memory.count(), 1);
    EXPECT_EQ(memory.bytes(), tenByTen);
    memory.remove(QStringLiteral("a"));
    memory.remove(QStringLiteral("none"));
    EXPECT_EQ(memory.count(), 0);
    EXPECT_EQ(memory.bytes(), 0);
    EXPECT_FALSE(memory.find(QStringLiteral("a")));

    memory.insert(QStringLiteral("b"), picture(10));
    memory.clear();
    EXPECT_EQ(memory.count(), 0);
    EXPECT_EQ(memory.bytes(), 0);
}

} // namespace
