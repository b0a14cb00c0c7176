// The tag writers on a full disk and in a read-only folder: each fails with the system's error,
// the recording stays byte for byte as it was, and no temporary file is left beside it.

#include "SmallFileSystem.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/FLACTags.h"
#include "VelumoraCore/Recording/MP4Tags.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    MP4Tags::write(value, bytes, 0);
    return bytes;
}

QByteArray movie()
{
    using MP4Tags::box;
    const QByteArray stco = box("stco", QByteArray(4, '\0') + u32(1) + u32(40));
    return box("moov", box("mvhd", QByteArray(100, '\0')) + box("trak", box("mdia", box("minf", box("stbl", stco)))));
}

// Files of about 160 KiB, so that a second copy does not fit into 256 KiB.
constexpr qsizetype audioBytes = 160 * 1024;
const QByteArray ftyp = MP4Tags::box("ftyp", QByteArray("M4A \0\0\0\0M4A mp42isom", 20));
const QByteArray mdat = MP4Tags::box("mdat", QByteArray(audioBytes, 'a'));

QByteArray flacFile()
{
    return QByteArray("fLaC") + QByteArray("\x80\x00\x00\x22", 4) + QByteArray(34, '\x11') + QByteArray(audioBytes, 'a');
}

struct Writer {
    const char *name;
    const char *file;
    QByteArray bytes;
    std::function<Expected<void, TagFailure>(const RecordingTags &, const QString &)> apply;
};

const Writer writers[] = {
    {"MPEG-4 with the movie box last", "Song.m4a", ftyp + mdat + movie(), MP4Tags::apply},
    {"MPEG-4 with the movie box first", "Song.m4a", ftyp + movie() + mdat, MP4Tags::apply},
    {"FLAC", "Song.flac", flacFile(), FLACTags::apply},
};

RecordingTags tags()
{
    RecordingTags tags{.title = QStringLiteral("A"), .date = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7), QTimeZone::utc())};
    tags.artwork = QByteArray(2000, 'p');
    return tags;
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void expectRefusedWith(const Writer &writer, SmallFileSystem &disk, const QString &systemText)
{
    SCOPED_TRACE(writer.name);
    const QString path = disk.filePath(QString::fromLatin1(writer.file));
    auto applied = writer.apply(tags(), path);
    ASSERT_FALSE(applied.has_value());
    ASSERT_TRUE(std::holds_alternative<TagFileError>(applied.error())) << TagFailures::describe(applied.error()).toStdString();
    const TagFileError &error = std::get<TagFileError>(applied.error());
    // The system's reason, in the interface's language where Qt's own texts have it.
    EXPECT_TRUE(error.message.contains(QCoreApplication::translate("QIODevice", systemText.toUtf8().constData())))
        << error.message.toStdString();
    EXPECT_EQ(contents(path), writer.bytes);
    EXPECT_EQ(disk.entries(), QStringList{QString::fromLatin1(writer.file)});
}

TEST(TagRewriteFailure, AFullDiskFailsAndLeavesTheFileAsItWas)
{
    for (const Writer &writer : writers) {
        SmallFileSystem disk(256 * 1024);
        if (!disk.available())
            GTEST_SKIP() << disk.problem().toStdString();
        ASSERT_TRUE(put(disk.filePath(QString::fromLatin1(writer.file)), writer.bytes));
        expectRefusedWith(writer, disk, QStringLiteral("No space left on device"));
    }
}

TEST(TagRewriteFailure, AReadOnlyFolderFailsAndLeavesTheFileAsItWas)
{
    for (const Writer &writer : writers) {
        SmallFileSystem disk(1024 * 1024);
        ASSERT_TRUE(put(disk.filePath(QString::fromLatin1(writer.file)), writer.bytes));
        if (!disk.makeReadOnly())
            GTEST_SKIP() << disk.problem().toStdString();
        expectRefusedWith(writer, disk, disk.available() ? QStringLiteral("Read-only file system") : QStringLiteral("Permission denied"));
    }
}

// A FLAC file with padding enough for the tags (as the encoder leaves) is tagged in place, on a
// disk that has no room left for a copy of it.
TEST(TagRewriteFailure, AFullDiskStillTakesTagsThatFitTheFLACFilesPadding)
{
    SmallFileSystem disk(256 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.problem().toStdString();
    const QByteArray head = QByteArray("fLaC") + QByteArray("\x00\x00\x00\x22", 4) + QByteArray(34, '\x11')
                            + QByteArray("\x81\x00\x20\x00", 4) + QByteArray(8192, '\0');
    const QByteArray audio(audioBytes, 'a');
    const QString path = disk.filePath(QStringLiteral("Song.flac"));
    ASSERT_TRUE(put(path, head + audio));
    auto applied = FLACTags::apply(tags(), path);
    ASSERT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
    const QByteArray tagged = contents(path);
    EXPECT_EQ(tagged.size(), head.size() + audio.size());
    EXPECT_TRUE(tagged.endsWith(audio));
    EXPECT_TRUE(tagged.contains(FLACTags::vorbisComment(tags())));
    EXPECT_TRUE(tagged.contains(FLACTags::picture(*tags().artwork, false)));
    EXPECT_EQ(disk.entries(), QStringList{QStringLiteral("Song.flac")});
}

// With room enough, the same files are tagged in the same small file system, and the temporary
// file is gone afterwards too.
TEST(TagRewriteFailure, WithRoomTheSameFilesAreTagged)
{
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.name);
        SmallFileSystem disk(1024 * 1024);
        const QString path = disk.filePath(QString::fromLatin1(writer.file));
        ASSERT_TRUE(put(path, writer.bytes));
        auto applied = writer.apply(tags(), path);
        ASSERT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
        EXPECT_GT(contents(path).size(), writer.bytes.size());
        EXPECT_EQ(disk.entries(), QStringList{QString::fromLatin1(writer.file)});
    }
}

} // namespace
