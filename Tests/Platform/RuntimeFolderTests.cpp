// The program's private folders in the runtime folder: made closed to others, and never taken
// when a link, a file or another user's folder stands in their place.

#include "Platform/RuntimeFolder.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat judges the entry itself and not what a link points to. A missing entry gives 0, which
// matches none of the modes expected here.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Each test gets an empty parent folder of its own, and the folder under test is a child of it
// that does not exist yet.
class RuntimeFolderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_parent.isValid()); }
    [[nodiscard]] QString path() const { return QDir(m_parent.path()).filePath(QStringLiteral("velumora")); }
    [[nodiscard]] QByteArray encoded() const { return QFile::encodeName(path()); }

    QTemporaryDir m_parent;
};

TEST_F(RuntimeFolderTest, AMissingFolderIsMadeForThisUserAlone)
{
    const auto folder = RuntimeFolder::prepare(m_parent.path(), QStringLiteral("velumora"));
    // prepare gives the folder's path, or a refusal that says why.
    ASSERT_TRUE(folder) << folder.error().description().toStdString();
    EXPECT_EQ(*folder, path());
    EXPECT_EQ(modeOf(path()), 0700u);
    // Prepared again, it stays as it is.
    EXPECT_TRUE(RuntimeFolder::prepare(m_parent.path(), QStringLiteral("velumora")));
}

TEST_F(RuntimeFolderTest, AnOpenFolderIsClosed)
{
    ASSERT_EQ(::mkdir(encoded().constData(), 0777), 0);
    // mkdir's mode is cut by the umask, under 022 from 0777 to 0755, so chmod sets it in full.
    ASSERT_EQ(::chmod(encoded().constData(), 0777), 0);
    EXPECT_TRUE(RuntimeFolder::prepare(m_parent.path(), QStringLiteral("velumora")));
    EXPECT_EQ(modeOf(path()), 0700u);
}

TEST_F(RuntimeFolderTest, ALinkOrAFileIsRefused)
{
    // The link leads to a folder this user owns, so the refusal can only come from the link
    // itself.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), path()));
    auto folder = RuntimeFolder::prepare(m_parent.path(), QStringLiteral("velumora"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), (RuntimeFolder::Refusal{RuntimeFolder::Refusal::Kind::notOwnFolder, path()}));
    EXPECT_EQ(folder.error().description(), path() + QStringLiteral(" is not a folder of this user"));

    // Removing the link leaves its target alone and frees the name for a plain file.
    ASSERT_TRUE(QFile::remove(path()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    folder = RuntimeFolder::prepare(m_parent.path(), QStringLiteral("velumora"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, RuntimeFolder::Refusal::Kind::notOwnFolder);
}

TEST_F(RuntimeFolderTest, AnotherUsersFolderIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a folder of another user";
    ASSERT_EQ(::mkdir(encoded().constData(), 0700), 0);
    // The mode is already 0700, so the owner is the one thing wrong.
    ASSERT_EQ(::chown(encoded().constData(), 65534, 65534), 0);
    const auto folder = RuntimeFolder::prepare(m_parent.path(), QStringLiteral("velumora"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, RuntimeFolder::Refusal::Kind::notOwnFolder);
}

TEST_F(RuntimeFolderTest, AFolderThatCannotBeMadeIsRefused)
{
    // The parent itself is missing: prepare makes the last folder only, not the path to it.
    const auto folder = RuntimeFolder::prepare(QDir(m_parent.path()).filePath(QStringLiteral("missing")), QStringLiteral("velumora"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, RuntimeFolder::Refusal::Kind::cannotMake);
    EXPECT_TRUE(folder.error().description().startsWith(QStringLiteral("cannot make ")));
}

} // namespace
