// The files the recorder leaves: converted recordings split by title, names claimed once, the
// start of a file after a change of codec, and writes or closes that fail.

#include "RecorderHarness.h"

#include "Support/QtPrinters.h"
#include "Velumora/Recording/RawTrackWriter.h"
#include "Velumora/Recording/RecordingFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace RecorderTesting;

namespace {

// A file that cannot be opened yields a null string, which compares equal to an empty one, so a
// missing file and an empty one look the same to the caller. Comparing with text that is not empty
// fails for both.
QString readAllText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct ConvertCase {
    // The first two members are what a test feeds and asks for, the last two what it expects to
    // find. The strings are literals, so the pointers stay valid however long the test framework
    // keeps its copies of the case.
    StreamCodec codec;
    RecordingFormat format;
    const char *extension;
    // Needed beside the extension because "m4a" holds either AAC or ALAC: the suffix alone would
    // not notice one written in place of the other.
    const char *ffprobeCodec;
};

class RecorderConvertTest : public testing::TestWithParam<ConvertCase> {};

// Converting after a cut: every file gets a decoder of its own that first reads the stream's
// header (a FLAC stream's metadata, an Ogg stream's header pages), so the files after the first
// title change decode as well as the first.
TEST_P(RecorderConvertTest, EachTitleGetsAConvertedFileThatDecodesWithItsTags)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const ConvertCase &c = GetParam();
    const QByteArray bytes = sourceBytes(c.codec);
    ASSERT_FALSE(bytes.isEmpty());
    Harness h;
    const Station s = station();
    h.connect(s, c.codec);
    // Sent before the start, so that the recording begins with a known title. Sent afterwards, it
    // would be a title change in its own right and could alter the count of three files.
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Перша"))});
    h.recorder.start(h.options(c.format), s);
    // The steps fall at 40% and 70% of the bytes, so 12 seconds are cut into about 4.8, 3.6 and
    // 3.6. A step runs at the first chunk boundary at or past its position: of 192,000 bytes, 40%
    // is 76,800, and the step runs once 19 chunks, 77,824 bytes, have been fed.
    h.feed(bytes, {4096},
           {{bytes.size() * 4 / 10, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Друга"))}); }},
            {bytes.size() * 7 / 10, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Третя"))}); }}});
    h.recorder.stop();
    // The feed has settled already, but stopping gives the recorder more to do. Without waiting
    // for it and running the main thread's events, the last file could be absent from the finished
    // list.
    h.settle();

    ASSERT_EQ(h.finished.size(), 3) << h.logs.join(QLatin1Char('\n')).toStdString();
    const QStringList titles{"Перша", "Друга", "Третя"};
    double total = 0;
    for (qsizetype i = 0; i < 3; ++i) {
        const QString path = h.finished.at(i).value("path").toString();
        EXPECT_EQ(QFileInfo(path).suffix(), QLatin1String(c.extension));
        EXPECT_EQ(decodeErrors(path), QString()) << "file " << i;
        const QJsonObject probe = ffprobe(path);
        EXPECT_EQ(probe.value("streams").toArray().at(0).toObject().value("codec_name").toString(), QLatin1String(c.ffprobeCodec));
        // The helper looks through the container's tags first and then the first stream's, so one
        // call serves MPEG-4 as well as FLAC.
        EXPECT_EQ(probedTag(path, QStringLiteral("title")), titles.at(i)) << "file " << i;
        EXPECT_EQ(probedTag(path, QStringLiteral("album")), s.name);
        // Compared with the size on disk after tagging, so a count taken before the tags changed
        // the file's length would show up here.
        EXPECT_EQ(h.finished.at(i).value("bytes").toInteger(), QFileInfo(path).size());
        const double seconds = probedSeconds(path);
        total += seconds;
        EXPECT_GT(seconds, 2.5) << "file " << i; // cuts fall on Ogg pages up to a page early
    }
    // The sum finds audio lost at a cut or written into both neighbours, which the lower bound on
    // a single file's length cannot tell.
    EXPECT_NEAR(total, sourceSeconds, 0.5);
    EXPECT_TRUE(h.linesStartingWith(QStringLiteral("Recording stopped: ")).isEmpty());
}

QList<ConvertCase> convertCases()
{
    // Five codecs by three target formats make 15 cases, and the FLAC stream kept as it is makes
    // 16.
    QList<ConvertCase> cases;
    for (StreamCodec codec : {StreamCodec::mp3, StreamCodec::aac, StreamCodec::ogg, StreamCodec::opus, StreamCodec::flac}) {
        cases.append({codec, RecordingFormat::aac, "m4a", "aac"});
        cases.append({codec, RecordingFormat::alac, "m4a", "alac"});
        cases.append({codec, RecordingFormat::flac, "flac", "flac"});
    }
    // A FLAC stream kept "as streamed" is encoded anew, as it cannot be cut where its chunks meet.
    cases.append({StreamCodec::flac, RecordingFormat::original, "flac", "flac"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, RecorderConvertTest, testing::ValuesIn(convertCases()),
                         [](const testing::TestParamInfo<ConvertCase> &info) {
                             // The test framework wants names that are unique in the suite and
                             // made of letters, digits and underscores, so a raw value with a
                             // space or a dash would not do here. The AAC source is called "adts",
                             // hence names such as "adts_to_" and the format.
                             return std::string(source(info.param.codec).name) + "_to_"
                                    + RecordingFormats::rawValue(info.param.format).toStdString();
                         });

// ---- names ----

TEST(RecordingFiles, AClaimedNameIsNeverTakenTwiceNorFollowedThroughALink)
{
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("09.05.07 Title"));
    // The plain name is taken by a file with content, so that both overwriting and truncating it
    // can be noticed below.
    QFile existing(base + QStringLiteral(".mp3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    // The second name is taken by a link to a file that does not exist. A check that follows links
    // reports such a name as free, and an ordinary open for writing would then create the file at
    // the link's far end.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(base + QStringLiteral(" 2.mp3")).constData()), 0);

    auto claimed = RecordingFiles::claim(base, QStringLiteral("mp3"));
    ASSERT_TRUE(claimed);
    ::close(claimed->descriptor);
    // The plain name is held by the file and " 2" by the dangling link, so the first free name is
    // " 3". The returned descriptor is open and the caller's to close, as is done just above.
    EXPECT_EQ(claimed->path, base + QStringLiteral(" 3.mp3"));
    EXPECT_EQ(readAllText(base + QStringLiteral(".mp3")), QStringLiteral("keep"));
    EXPECT_FALSE(QFile::exists(elsewhere));
}

// What the recordings page opens is only what the recorder writes: every kind of file it makes
// has an extension of that list, and a preview names the kind a new recording usually gets.
TEST(RecordingFiles, EveryKindOfFileHasAnExtensionTheRecordingsPageOpens)
{
    for (const RecordingFormat format : {RecordingFormat::original, RecordingFormat::aac, RecordingFormat::alac, RecordingFormat::flac}) {
        // The unknown codec is included, so a stream whose codec was not recognised must still map
        // to a listed extension: four formats by six codecs give 24 combinations.
        for (const StreamCodec codec : {StreamCodec::mp3, StreamCodec::aac, StreamCodec::ogg, StreamCodec::opus, StreamCodec::flac, StreamCodec::unknown}) {
            const QString extension = RecordingFiles::kind(format, codec).extension;
            EXPECT_TRUE(RecordingFormats::writtenExtensions().contains(extension)) << extension.toStdString();
        }
        EXPECT_EQ(RecordingFormats::usualExtension(format), RecordingFiles::kind(format, StreamCodec::mp3).extension);
    }
}

TEST(RecordingFiles, RecordersClaimingOneNameAtOnceGetOneFileEach)
{
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("10.00.00 Same"));
    constexpr int count = 16;
    // Sized before the threads start, so that a thread assigns to an element of its own and none
    // of them has to grow the list while others write.
    QStringList paths(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            // A claim that fails leaves its element null. Assertions are left to the main thread,
            // after the joins.
            if (auto claimed = RecordingFiles::claim(base, QStringLiteral("mp3"))) {
                paths[i] = claimed->path;
                ::close(claimed->descriptor);
            }
        });
    for (auto &thread : threads)
        thread.join();
    QSet<QString> distinct(paths.begin(), paths.end());
    EXPECT_EQ(distinct.size(), count);
    // The count alone would miss a single failure: 15 different paths and one null string are
    // still 16 distinct values. Two or more failures would already lower the count.
    EXPECT_FALSE(distinct.contains(QString()));
}

// Two recorders of one station in the same second: the second file gets " 2" and neither
// overwrites the other.
TEST(Recorder, TwoRecordersNamingAFileInTheSameSecondKeepBothFilesWhole)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    // Two harnesses have separate recorders and separate clocks, both standing at 10:00:00, which
    // is what makes the two file names collide.
    Harness first;
    Harness second;
    const Station s = station();
    for (Harness *h : {&first, &second}) {
        h->connect(s, StreamCodec::mp3);
        h->recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h->recorder.start(first.options(), s); // one folder
    }
    // Chunks go to the recorders in turn, so both recordings are under way together. This bypasses
    // the harness's feed, so neither clock moves.
    for (qsizetype at = 0; at < bytes.size(); at += 4096)
        for (Harness *h : {&first, &second})
            h->recorder.handle(PlaybackEngine::RawAudio{bytes.mid(at, 4096)});
    for (Harness *h : {&first, &second}) {
        h->recorder.stop();
        h->settle();
    }
    ASSERT_EQ(first.finished.size(), 1);
    ASSERT_EQ(second.finished.size(), 1);
    QStringList names{QFileInfo(first.finished.first().value("path").toString()).fileName(),
                      QFileInfo(second.finished.first().value("path").toString()).fileName()};
    // Compared as sets because it does not matter which of the two recorders got the plain name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              (QSet<QString>{QStringLiteral("10.00.00 Артист - A.mp3"), QStringLiteral("10.00.00 Артист - A 2.mp3")}));
    for (Harness *h : {&first, &second}) {
        const QString path = h->finished.first().value("path").toString();
        // If both recorders had written into one file, its size would not match the count either
        // of them reported.
        EXPECT_EQ(QFileInfo(path).size(), h->finished.first().value("bytes").toInteger());
        EXPECT_EQ(decodeErrors(path), QString());
    }
}

// ---- a change of codec ----

TEST(Recorder, TheFileAfterAChangeOfCodecStartsWhenItsAudioDoes)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray mp3 = sourceBytes(StreamCodec::mp3);
    const QByteArray aac = sourceBytes(StreamCodec::aac);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(), s);
    h.feed(mp3, {4096});
    // The station comes back a minute later with another codec.
    h.setNow(h.now().addSecs(60));
    const QDateTime reconnected = h.now();
    // No new station or title is sent with the new codec: the second file's name shows that the
    // title known before the change carries over.
    h.recorder.handle(PlaybackEngine::RawStream{StreamCodec::aac, PlaybackEngine::StreamInfo{s.streams.first(), {}, {}, {}}});
    h.feed(aac, {4096});
    h.recorder.stop();
    h.settle();
    ASSERT_EQ(h.finished.size(), 2) << h.logs.join(QLatin1Char('\n')).toStdString();
    // The text form used here has no milliseconds. The times compared are whole seconds, so
    // nothing is lost on the way through the record.
    const QDateTime firstStart = QDateTime::fromString(h.finished.at(0).value("started").toString(), Qt::ISODate);
    const QDateTime secondStart = QDateTime::fromString(h.finished.at(1).value("started").toString(), Qt::ISODate);
    EXPECT_EQ(firstStart, QDateTime(QDate(2026, 12, 27), QTime(10, 0, 0)).toUTC());
    // The second file must not start at 10:00:12, where the first one's audio ended: the minute
    // without audio belongs to neither.
    EXPECT_EQ(secondStart, reconnected.toUTC());
    EXPECT_TRUE(h.finished.at(1).value("path").toString().endsWith(QStringLiteral("/10.01.12 Артист - A.aac")))
        << h.finished.at(1).value("path").toString().toStdString();
    // Twelve seconds of audio, not 72: the silent minute must not be counted in the length.
    EXPECT_NEAR(h.finished.at(1).value("seconds").toDouble(), 12.0, 0.2);
}

// ---- failures ----

// A device that takes nothing: the write fails, and so does finishing; the file is gone.
TEST(RawTrackWriter, AFailedWriteIsReportedAtFinishingAndTheFileRemoved)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("full.mp3"));
    // The path and the descriptor deliberately name different files: writes go to the device,
    // while this empty file shows whether the writer removes what lies at its path.
    QFile placeholder(path);
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();
    // Opening this device works, but a write to it fails with the "no space left" error, so the
    // failure comes at the first append and not when the writer is made.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    auto writer = RawTrackWriter::make(path, full, {});
    ASSERT_TRUE(writer);
    const auto appended = (*writer)->append(QByteArray(1000, 'x'));
    ASSERT_FALSE(appended);
    // After one failure the writer refuses further data, even a piece far smaller than the first.
    EXPECT_FALSE((*writer)->append(QByteArray(10, 'x')));
    const auto finished = (*writer)->finish();
    ASSERT_FALSE(finished);
    // Finishing hands back the error of the failed append, so a caller that looks at the result of
    // finishing alone still learns the original cause.
    EXPECT_EQ(finished.error(), appended.error());
    EXPECT_FALSE(QFile::exists(path));
}

// Files that may grow only so far, as in a folder that fills up.
class SizeLimit {
public:
    // The limit is the whole process's, and programs started while it holds inherit it. Keep the
    // scope narrow, and run ffmpeg and ffprobe after it ends. It applies to the size of a single
    // file, not to the sum of several.
    explicit SizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process when a write passes the limit. Once it is
        // ignored, the write fails with EFBIG instead. It is set before the limit is lowered, so
        // that no write in between can end the test run.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved values so that the hard limit stays as it was. An unprivileged
        // process may raise its soft limit again up to the hard one, but could not raise a lowered
        // hard limit.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit is lifted while the signal is still ignored, and the
    // handler comes back afterwards.
    ~SizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another limit is
    // in force.
    SizeLimit(const SizeLimit &) = delete;
    SizeLimit &operator=(const SizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

struct FullCase {
    StreamCodec codec;
    RecordingFormat format;
    // Whether the file cut short plays: MPEG-4 needs its index, written only at the end.
    bool kept;
};

class RecorderFullTest : public testing::TestWithParam<FullCase> {};

// A recording that meets a full disk ends with the system's error; what was written stays,
// ending at its last whole frame or page, is listed and decodes cleanly.
TEST_P(RecorderFullTest, ARecordingThatRunsOutOfRoomKeepsWhatWasWrittenWhenItPlays)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const FullCase c = GetParam();
    const QByteArray bytes = sourceBytes(c.codec);
    const Station s = station();
    // The size the whole recording takes, of which the disk then holds a third.
    qint64 whole = 0;
    {
        // The unlimited run has a harness and a temporary folder of its own, both gone at the end
        // of the block, so its file cannot be counted among those of the limited run.
        Harness h;
        h.connect(s, c.codec);
        h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h.recorder.start(h.options(c.format), s);
        h.feed(bytes, {4096});
        h.recorder.stop();
        h.settle();
        ASSERT_EQ(h.finished.size(), 1);
        whole = h.finished.first().value("bytes").toInteger();
    }
    Harness h;
    h.connect(s, c.codec);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(c.format), s);
    {
        // A third of about 192,000 bytes of MP3 is 64,000, some 4 of the 12 seconds. Stopping and
        // settling stay inside the scope so that what is written when a file is finished meets the
        // limit too. The scope ends before ffmpeg checks the result.
        const SizeLimit limit(rlim_t(whole / 3));
        h.feed(bytes, {4096});
        h.recorder.stop();
        h.settle();
    }
    // The error may come while audio is being written or when the file is finished, and the two
    // are logged differently. Lines of the first kind are put in front, so the first entry is the
    // one from the writing if there is one.
    const QStringList stopped = h.linesStartingWith(QStringLiteral("Recording stopped: ")) + h.linesStartingWith(QStringLiteral("Could not finish "));
    ASSERT_FALSE(stopped.isEmpty()) << h.logs.join(QLatin1Char('\n')).toStdString();
    // EFBIG is what passing the size limit gives; a disk that is really full would give ENOSPC.
    // The test is that the system's own reason reaches the log.
    EXPECT_TRUE(stopped.first().endsWith(RecordingFiles::systemError(EFBIG))) << stopped.first().toStdString();
    EXPECT_FALSE(h.statuses.last().isRecording);
    // The hold that the recorder took from its environment must be released after an error as well
    // as after an ordinary stop.
    EXPECT_FALSE(h.awake());
    if (!c.kept) {
        EXPECT_FALSE(h.linesStartingWith(QStringLiteral("Could not finish ")).isEmpty()) << h.logs.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(h.linesStartingWith(QStringLiteral("Saved ")).isEmpty());
        EXPECT_TRUE(h.finished.isEmpty());
        // The unplayable file must be gone and not merely unlisted. Folders are not counted, so
        // the station's folder may remain.
        EXPECT_EQ(filesUnder(h.folder.path()), QStringList());
        return;
    }
    ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Saved ")).size(), 1);
    const QString path = h.finished.first().value("path").toString();
    // Hidden files are listed too, so a temporary file left behind would fail this as well.
    EXPECT_EQ(filesUnder(h.folder.path()), QStringList{path});
    EXPECT_EQ(h.finished.first().value("bytes").toInteger(), QFileInfo(path).size());
    EXPECT_EQ(decodeErrors(path), QString());
    const double listed = h.finished.first().value("seconds").toDouble();
    // About a third, less what the last whole Ogg page (a second of Vorbis) or frame leaves out.
    EXPECT_GT(listed, 0.9);
    EXPECT_LT(listed, sourceSeconds / 2);
    // The length is taken from the samples that ffmpeg decodes, not from a duration stated in the
    // file, which need not be true of one that was cut short.
    EXPECT_NEAR(decodedSeconds(path), listed, 0.3);
}

// The two cases marked false are the ones written as MPEG-4. FLAC made from the same MP3 stream is
// marked true, so it is the container and not the converting that decides.
INSTANTIATE_TEST_SUITE_P(Formats, RecorderFullTest,
                         testing::Values(FullCase{StreamCodec::mp3, RecordingFormat::original, true},
                                         FullCase{StreamCodec::aac, RecordingFormat::original, true},
                                         FullCase{StreamCodec::ogg, RecordingFormat::original, true},
                                         FullCase{StreamCodec::opus, RecordingFormat::original, true},
                                         FullCase{StreamCodec::mp3, RecordingFormat::flac, true},
                                         FullCase{StreamCodec::mp3, RecordingFormat::aac, false},
                                         FullCase{StreamCodec::mp3, RecordingFormat::alac, false}),
                         [](const testing::TestParamInfo<FullCase> &info) {
                             return std::string(source(info.param.codec).name) + "_to_"
                                    + RecordingFormats::rawValue(info.param.format).toStdString();
                         });

// A converted file that fits while its tags do not (the MPEG-4 movie box grows at the end, a FLAC
// cover larger than the padding needs a copy of the file) stays, untagged, listed, and says so.
TEST(Recorder, AConvertedFileWhoseTagsDoNotFitIsKeptUntaggedAndTheLogSaysSo)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    const Station s = station();
    for (const RecordingFormat format : {RecordingFormat::aac, RecordingFormat::flac}) {
        SCOPED_TRACE(RecordingFormats::rawValue(format).toStdString());
        // Records the first half of the source with a cover, under a size limit if one is given.
        // The same steps are used for measuring and for the limited run, so the two files differ
        // in nothing but the limit.
        auto record = [&](Harness &h, std::optional<rlim_t> limit) {
            AudioRecorder::Options options = h.options(format);
            // The eight-byte PNG signature followed by filler: enough to look like a PNG by its
            // first bytes, though no image could be decoded from it. The size is what matters, as
            // the cover must outgrow a FLAC file's padding.
            options.artwork = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20000, 'p');
            h.connect(s, StreamCodec::mp3);
            h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
            h.recorder.start(options, s);
            // Declared empty and filled on demand, so that the limit lasts until the lambda
            // returns and no longer. A limit created inside the "if" would be lifted before the
            // feed began.
            std::optional<SizeLimit> limited;
            if (limit)
                limited.emplace(*limit);
            h.feed(bytes.left(bytes.size() / 2), {4096});
            h.recorder.stop();
            h.settle();
        };
        qint64 tagged = 0;
        {
            Harness h;
            record(h, std::nullopt);
            ASSERT_EQ(h.finished.size(), 1);
            tagged = h.finished.first().value("bytes").toInteger();
            EXPECT_TRUE(h.linesStartingWith(QStringLiteral("Could not tag ")).isEmpty());
        }
        Harness h;
        // One byte less than the tagged file needs. If that were 120,000 bytes, the limit would be
        // 119,999: the audio fits, and the tagged file misses by a single byte.
        record(h, rlim_t(tagged - 1));
        ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
        const QString path = h.finished.first().value("path").toString();
        const QStringList untagged = h.linesStartingWith(QStringLiteral("Could not tag "));
        ASSERT_EQ(untagged.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(untagged.first().startsWith(QStringLiteral("Could not tag ") + QFileInfo(path).fileName() + QStringLiteral(": ")))
            << untagged.first().toStdString();
        EXPECT_TRUE(untagged.first().endsWith(RecordingFiles::systemError(EFBIG))) << untagged.first().toStdString();
        EXPECT_EQ(decodeErrors(path), QString());
        EXPECT_EQ(probedTag(path, QStringLiteral("title")), QString());
        // The copy made for the tags must not be left beside the recording when it cannot be
        // completed.
        EXPECT_EQ(filesUnder(h.folder.path()), QStringList{path});
    }
}

// The listener keeps a station's folder on another disk through a link in the recordings folder:
// recordings go there. A link that leads nowhere stops the recording with a line that names it.
TEST(Recorder, AStationFolderLinkedElsewhereByTheListenerIsRecordedInto)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    const Station s = station();
    QTemporaryDir elsewhere;
    // The path is resolved because the temporary folder may itself lie behind a link, and the
    // recorder's reported path is compared with this one as text.
    const QString target = QDir(elsewhere.path()).canonicalPath();
    struct Case {
        const char *what;
        QString linkTo;
        bool records;
    };
    for (const Case &c : {Case{"another disk", target, true}, Case{"nothing", target + QStringLiteral("/gone"), false}}) {
        SCOPED_TRACE(c.what);
        // The target outlives both rounds, so the second one finds the first one's recording there
        // and has to compare with this list, not with an empty one.
        const QStringList before = filesUnder(target);
        Harness h;
        // The harness's file name template begins with the station's name as a folder, so a link
        // of that name stands exactly where the recorder wants its folder.
        const QString link = h.folder.filePath(s.name);
        // A symbolic link can be made although its target does not exist, which is what the second
        // case relies on.
        ASSERT_TRUE(QFile::link(c.linkTo, link));
        h.connect(s, StreamCodec::mp3);
        h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h.recorder.start(h.options(), s);
        h.feed(bytes.left(bytes.size() / 4), {4096});
        h.recorder.stop();
        h.settle();
        if (c.records) {
            EXPECT_TRUE(h.linesStartingWith(QStringLiteral("Recording stopped: ")).isEmpty()) << h.logs.join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(h.finished.size(), 1);
            const QString path = h.finished.first().value("path").toString();
            // The reported path is the one on the other disk, not the one that passes through the
            // link.
            EXPECT_TRUE(path.startsWith(target + QLatin1Char('/'))) << path.toStdString();
            EXPECT_EQ(filesUnder(target), QStringList{path});
            // The link must survive: replacing it with a real folder would undo the listener's
            // arrangement.
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(decodeErrors(path), QString());
        } else {
            // The recordings folder alone is resolved and the station's name appended as text,
            // since resolving a link that leads nowhere would give an empty path.
            EXPECT_EQ(h.linesStartingWith(QStringLiteral("Recording stopped: ")),
                      QStringList{QStringLiteral("Recording stopped: The folder link ") + QDir(h.folder.path()).canonicalPath()
                                  + QLatin1Char('/') + s.name + QStringLiteral(" leads to nothing")});
            EXPECT_TRUE(h.finished.isEmpty());
            // The missing folder must not be created at the link's far end.
            EXPECT_FALSE(QFileInfo::exists(c.linkTo));
            EXPECT_EQ(filesUnder(target), before);
        }
    }
}

// The continuous file runs into the limit first; the song capture, started later, goes on.
TEST(Recorder, AWriteErrorEndsOnlyTheRecordingItHappensIn)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(RecordingFormat::original, false), s);
    {
        const SizeLimit limit(100 * 1024);
        // At 16,000 bytes a second, 192,000 in all, the limit of 102,400 is met at about 53%,
        // after the song was asked for at 45% and before it ends at 70%. Even counted from its
        // title at 40%, the song takes about 57,600 bytes and stays below the limit.
        h.feed(bytes, {4096},
               {{bytes.size() * 4 / 10, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("B"))}); }},
                {bytes.size() * 45 / 100, [&h](AudioRecorder &r) { r.saveSong(h.options()); }},
                {bytes.size() * 7 / 10, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("C"))}); }}});
    }
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Recording stopped: ")).size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
    // The continuous file, cut short at the limit, is kept as far as it got; the song goes on.
    ASSERT_EQ(h.finished.size(), 2);
    // The continuous file ends first and keeps the title it began with, although the title changed
    // before the limit was met.
    EXPECT_EQ(h.finished.at(0).value("title").toString(), QStringLiteral("A"));
    EXPECT_EQ(h.finished.at(1).value("title").toString(), QStringLiteral("B"));
    EXPECT_TRUE(h.logs.contains(QStringLiteral("Song saved")));
    QStringList paths{h.finished.at(0).value("path").toString(), h.finished.at(1).value("path").toString()};
    // Sorted to match the helper, which returns its list in path order, since the recordings
    // finish in a different order than their names sort.
    paths.sort();
    EXPECT_EQ(filesUnder(h.folder.path()), paths);
    for (const QString &path : paths)
        EXPECT_EQ(decodeErrors(path), QString()) << path.toStdString();
}

TEST(Recorder, AFolderThatCannotBeMadeEndsTheRecordingWithItsError)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    // An ordinary file where a parent folder should be makes creating the folder fail for the
    // superuser too, which taking away write permission would not.
    QFile blocker(h.folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AudioRecorder::Options options = h.options();
    options.folder = blocker.fileName() + QStringLiteral("/inside");
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(options, s);
    // Five chunks, four of 4,096 bytes and one of 3,616, so audio may still arrive after the
    // folder has failed. The test does not call stop: the error itself has to end the recording.
    h.feed(bytes.left(20000), {4096});
    // One line in total, so later chunks must not try the folder again and log the same error. The
    // closing line has no colon after "stopped" and is not counted here.
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Recording stopped: ")).size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(h.logs.last(), QStringLiteral("Recording stopped"));
    EXPECT_FALSE(h.statuses.last().isRecording);
}

} // namespace
