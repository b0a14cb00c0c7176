/*
 * Checks how memory of mapped files is handed back to the kernel, in three steps that build on
 * each other. First the text of a maps file is turned into mappings, then mappings are judged
 * against two lists of path parts, and last the whole is run on real mappings of this process.
 * That last test reads resident memory from smaps before and after, since the number returned does
 * not show by itself that pages left.
 */
#include "Platform/ResidentPages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>

namespace {

TEST(ResidentPages, TheMapsTextGivesTheFileMappingsWithTheirWholePaths)
{
    // Four of the eight lines survive. The unnamed mapping and [heap] have no file path, and the
    // last two have no valid address range: zz is not hexadecimal. A path runs to the end of its
    // line, so spaces and the (deleted) mark stay in it.
    const QByteArray maps = "55d0c0000000-55d0c0021000 r--p 00000000 08:01 131 /usr/lib/x86_64-linux-gnu/libQt6Quick.so.6.4.2\n"
                            "55d0c0021000-55d0c0030000 rw-p 00021000 08:01 131 /usr/lib/x86_64-linux-gnu/libQt6Quick.so.6.4.2\n"
                            "7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n"
                            "7f0000001000-7f0000002000 rw-p 00000000 00:00 0                          [heap]\n"
                            "7f0000002000-7f0000003000 r--s 00000000 00:05 99 /home/a b/Fonts/My Font.ttf\n"
                            "7f0000003000-7f0000004000 r--p 00000000 00:05 99 /memfd:xorg (deleted)\n"
                            "garbage line\n"
                            "zz-7f0000005000 r--p 00000000 00:05 99 /bad/start\n";
    const QList<ResidentPages::Mapping> mappings = ResidentPages::fileMappings(maps);
    ASSERT_EQ(mappings.size(), 4);
    EXPECT_EQ(mappings[0].start, std::uintptr_t(0x55d0c0000000));
    EXPECT_EQ(mappings[0].end, std::uintptr_t(0x55d0c0021000));
    EXPECT_FALSE(mappings[0].writable);
    EXPECT_TRUE(mappings[1].writable);
    EXPECT_EQ(mappings[2].path, QStringLiteral("/home/a b/Fonts/My Font.ttf"));
    EXPECT_EQ(mappings[3].path, QStringLiteral("/memfd:xorg (deleted)"));
}

TEST(ResidentPages, OnlyReadOnlyMappingsOfTheNamedFilesAreHandedBackAndOfSomeOnlyTheData)
{
    struct Case {
        const char *path;
        const char *permissions;
        bool handedBack;
    };
    // Parts match anywhere in a path: libQt6Quick also takes libQt6QuickShapes, and /fonts/ takes
    // a file in /usr/share/fonts/truetype. The first list gives up code and data, the second data
    // alone, so the r-xp mapping of the program itself stays.
    const ResidentPages::Files files{{QStringLiteral("libQt6Quick"), QStringLiteral("/fonts/")}, {QStringLiteral("/usr/bin/velumora")}};
    for (const Case &c : {Case{"/usr/lib/libQt6Quick.so.6", "r--p", true}, Case{"/usr/lib/libQt6Quick.so.6", "r-xp", true},
                          Case{"/usr/lib/libQt6QuickShapes.so.6", "r--p", true}, Case{"/usr/lib/libQt6Quick.so.6", "rw-p", false},
                          Case{"/usr/share/fonts/truetype/DejaVuSans.ttf", "r--s", true}, Case{"/usr/lib/libavcodec.so.59", "r-xp", false},
                          Case{"/usr/lib/libpulse.so.0", "r--p", false}, Case{"/usr/bin/velumora", "r--p", true},
                          Case{"/usr/bin/velumora", "r-xp", false}, Case{"/usr/bin/velumora", "rw-p", false}}) {
        const QByteArray line = QByteArray("1000-2000 ") + c.permissions + " 00000000 08:01 1 " + c.path;
        const QList<ResidentPages::Mapping> mappings = ResidentPages::fileMappings(line);
        ASSERT_EQ(mappings.size(), 1) << line.constData();
        EXPECT_EQ(ResidentPages::isToHandBack(mappings[0], files), c.handedBack) << line.constData();
    }
    ResidentPages::Mapping any;
    // Every path contains the empty text, so without a check of its own an empty part would match
    // libc.
    any.path = QStringLiteral("/usr/lib/libc.so.6");
    EXPECT_FALSE(ResidentPages::isToHandBack(any, {{QString()}, {QString()}})) << "an empty part names no file";
}

// The resident kilobytes of this process's mappings of `path`, from /proc/self/smaps.
qint64 residentKilobytes(const QString &path, bool writable)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A mapping's header line has an address range first and at least five fields; detail
        // lines such as Rss: 4 kB start with a name that ends in a colon. The path is compared
        // with the end of the raw line because it may hold spaces.
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
            inside = line.trimmed().endsWith(path.toUtf8()) && fields[1].contains('w') == writable;
        else if (inside && line.startsWith("Rss:"))
            total += fields.value(1).toLongLong();
    }
    return total;
}

// A file of the disk mapped twice, read in one mapping and written in a private one: the read
// pages go back to the kernel, the written ones are the program's own and stay.
TEST(ResidentPages, TheReadPagesOfANamedFileLeaveAndTheWrittenOnesStay)
{
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("resident-pages-XXXXXX")));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("velumora-pages.bin"));
    constexpr qsizetype size = 4 << 20;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, 'v')), size);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    void *read = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.handle(), 0);
    void *written = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.handle(), 0);
    ASSERT_NE(read, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    long sum = 0;
    // One read in each page is enough to make it resident. The sum, 118 × 1024 = 120832, is
    // checked below, so the reads have a use.
    for (qsizetype at = 0; at < size; at += 4096)
        sum += static_cast<const char *>(read)[at];
    // Writing to a private mapping gives the process its own copy of each page; the file keeps its
    // v.
    std::memset(written, 'w', size);
    EXPECT_EQ(sum, long('v') * (size / 4096));
    // At least 3686 of the 4096 kB; the margins here and below allow for pages the kernel moves by
    // itself.
    ASSERT_GE(residentKilobytes(path, false), size / 1024 * 9 / 10);

    const std::uint64_t taken = ResidentPages::handBack({{QStringLiteral("velumora-pages.bin")}, {}});
    EXPECT_EQ(taken, std::uint64_t(size)) << "the written mapping is not asked about";
    EXPECT_LT(residentKilobytes(path, false), size / 1024 / 10);
    EXPECT_GE(residentKilobytes(path, true), size / 1024 * 9 / 10);
    // What is read again comes back from the file, unchanged.
    EXPECT_EQ(static_cast<const char *>(read)[size - 1], 'v');
    // Had the written pages been dropped, the file's v would be read here.
    EXPECT_EQ(static_cast<const char *>(written)[size - 1], 'w');
    munmap(read, size);
    munmap(written, size);
}

} // namespace
