// The notification pictures' folder: private to the user, one file at a time, nothing left behind,
// and no picture at all where the folder is not the user's own.

#include "Support/QtPrinters.h"
#include "Velumora/Model/Services/NotificationPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage picture(QColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class NotificationPicturesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }
    [[nodiscard]] QString programFolder() const { return QDir(m_runtime.path()).filePath(QStringLiteral("velumora")); }
    [[nodiscard]] QString folder() const { return QDir(programFolder()).filePath(QStringLiteral("pictures")); }
    [[nodiscard]] QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir m_runtime;
};

TEST_F(NotificationPicturesTest, OneFileAtATimeInAPrivateFolder)
{
    NotificationPictures pictures(m_runtime.path());
    const auto first = pictures.write(picture(Qt::red));
    ASSERT_TRUE(first);
    EXPECT_EQ(QFileInfo(*first).absolutePath(), folder());
    EXPECT_EQ(QImage(*first).pixelColor(0, 0), QColor(Qt::red));
    for (const QString &path : {programFolder(), folder()}) {
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << path.toStdString();
    }
    const auto second = pictures.write(picture(Qt::green));
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(files(), QStringList{QFileInfo(*second).fileName()});
    EXPECT_FALSE(pictures.write(QImage()));
}

TEST_F(NotificationPicturesTest, LeftoversGoAtStartAndEverythingGoesAtTheEnd)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile leftover(QDir(folder()).filePath(QStringLiteral("track-old.png")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    {
        NotificationPictures pictures(m_runtime.path());
        EXPECT_TRUE(files().isEmpty());
        ASSERT_TRUE(pictures.write(picture(Qt::red)));
        pictures.clear();
        EXPECT_TRUE(files().isEmpty());
        ASSERT_TRUE(pictures.write(picture(Qt::red)));
        EXPECT_EQ(files().size(), 1);
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(NotificationPicturesTest, ALinkedFolderIsNeverWrittenInto)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), programFolder()));
    QFile kept(QDir(elsewhere.path()).filePath(QStringLiteral("kept.png")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    QStringList log;
    NotificationPictures pictures(m_runtime.path());
    pictures.onLog = [&](const QString &line) { log.append(line); };
    EXPECT_FALSE(pictures.write(picture(Qt::red)));
    EXPECT_FALSE(pictures.write(picture(Qt::red)));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.png")});
    ASSERT_EQ(log.size(), 1) << "one line, not one a title";
    EXPECT_TRUE(log.first().contains(QStringLiteral("is not a folder of this user")));
}

TEST_F(NotificationPicturesTest, AnotherUsersFolderIsNeverWrittenInto)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a folder of another user";
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), 65534, 65534), 0);
    NotificationPictures pictures(m_runtime.path());
    EXPECT_FALSE(pictures.write(picture(Qt::red)));
    EXPECT_FALSE(pictures.folder());
}

TEST_F(NotificationPicturesTest, WithoutARuntimeFolderThereAreNoPictures)
{
    NotificationPictures pictures{QString()};
    EXPECT_FALSE(pictures.write(picture(Qt::red)));
}

} // namespace
