// The recording self tests' verdict over finished recordings, with files read by a scripted
// reader: the report lines, the matching of expected recordings by artist and length, unreadable
// files, and files that never answer, which fail the check in its own time instead of hanging it.

#include "Velumora/App/SelfTests/RecordingCheck.h"

#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

namespace {

RecordedTrack recording(const QString &name, std::optional<QString> artist, double listed = 0, qint64 bytes = 1000)
{
    RecordedTrack track;
    track.path = QStringLiteral("/recordings/Probe Radio/") + name;
    track.artist = std::move(artist);
    track.seconds = listed;
    track.bytes = bytes;
    return track;
}

// Each file's decoded seconds by name; a file not named is unreadable.
RecordingCheck::Settings scripted(const QHash<QString, double> &seconds, const QStringList &tags = {})
{
    RecordingCheck::Settings settings;
    settings.read = [seconds, tags](const QString &path) -> Expected<AudioFileReader::Contents, QString> {
        const QString name = path.section(QLatin1Char('/'), -1);
        if (!seconds.contains(name))
            return Unexpected(QStringLiteral("unreadable"));
        return AudioFileReader::Contents{qint64(seconds.value(name) * 44100), 44100, tags};
    };
    return settings;
}

struct Outcome {
    bool passed = false;
    QStringList lines;
};

Outcome check(const QList<RecordedTrack> &tracks, const std::optional<RecordingCheck::Expectation> &expect,
              RecordingCheck::Settings settings)
{
    QString printed;
    QTextStream out(&printed);
    Outcome outcome;
    outcome.passed = RecordingCheck::run(tracks, expect, out, std::move(settings));
    out.flush();
    outcome.lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return outcome;
}

TEST(RecordingCheck, EachRecordingIsListedWithItsLengthsAndTags)
{
    const Outcome outcome = check({recording(QStringLiteral("01 First - Song.aac"), QStringLiteral("First"), 12.04, 195887)}, std::nullopt,
                                  scripted({{QStringLiteral("01 First - Song.aac"), 11.96}}, {QStringLiteral("Song"), QStringLiteral("First")}));
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.lines, (QStringList{QStringLiteral("01 First - Song.aac: 195887 bytes, 12.0 s listed, 12.0 s decoded, tags: Song | First"),
                                          QStringLiteral("Recording OK")}));
}

TEST(RecordingCheck, NoRecordingFails)
{
    const Outcome outcome = check({}, std::nullopt, scripted({}));
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.lines, QStringList{QStringLiteral("Recording FAILED: no file")});
}

TEST(RecordingCheck, AnUnreadableFileFailsTheRunWhileTheOthersAreListed)
{
    const Outcome outcome = check({recording(QStringLiteral("a.mp3"), QStringLiteral("A"), 3), recording(QStringLiteral("b.mp3"), QStringLiteral("B"), 4),
                                   recording(QStringLiteral("c.mp3"), std::nullopt, 5)},
                                  std::nullopt, scripted({{QStringLiteral("a.mp3"), 3}, {QStringLiteral("c.mp3"), 5}}));
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.lines, (QStringList{QStringLiteral("a.mp3: 1000 bytes, 3.0 s listed, 3.0 s decoded, tags: none"),
                                          QStringLiteral("b.mp3: 1000 bytes, 4.0 s listed, UNREADABLE, tags: none"),
                                          QStringLiteral("c.mp3: 1000 bytes, 5.0 s listed, 5.0 s decoded, tags: none"),
                                          QStringLiteral("Recording FAILED")}));
}

TEST(RecordingCheck, ExpectedRecordingsAreFoundByArtistAndLength)
{
    struct Case {
        const char *what;
        QList<std::pair<QString, double>> recordings; // artist ("-": none) and decoded seconds, in order
        RecordingCheck::Expectation expected;
        bool passes;
        QStringList verdict; // the lines after the files' own
    };
    const QString none = QStringLiteral("-");
    const Case cases[] = {
        {"the split probe's three", {{"First", 12.0}, {"First", 6.0}, {"Second", 8.0}}, {{"First", 12.0}, {"First", 6.0}, {"Second", 8.0}}, true,
         {"Recording OK"}},
        {"in another order", {{"Second", 8.0}, {"First", 6.0}, {"First", 12.0}}, {{"First", 12.0}, {"First", 6.0}, {"Second", 8.0}}, true,
         {"Recording OK"}},
        {"exactly half a second off still matches", {{"First", 10.3}, {"Second", 7.5}}, {{"First", 9.8}, {"Second", 8.0}}, true,
         {"Recording OK"}},
        {"more is missing, and left over", {{"First", 10.4}}, {{"First", 9.8}}, false,
         {"Missing: First, 9.8 s", "Unexpected: [(\"First\", 10.4)]", "Recording FAILED"}},
        // The first entry that fits is taken, so the second expectation finds the other file.
        {"two of one name take one file each", {{"First", 6.2}, {"First", 6.3}}, {{"First", 6.0}, {"First", 6.0}}, true, {"Recording OK"}},
        {"one file cannot stand for two", {{"First", 6.0}}, {{"First", 6.0}, {"First", 6.0}}, false, {"Missing: First, 6 s", "Recording FAILED"}},
        {"no artist is the empty name", {{none, 4.0}}, {{"", 4.0}}, true, {"Recording OK"}},
        {"the name must be the same", {{"first", 4.0}, {none, 2.5}}, {{"First", 4.0}}, false,
         {"Missing: First, 4 s", "Unexpected: [(\"first\", 4), (\"\", 2.5)]", "Recording FAILED"}},
    };
    for (const Case &c : cases) {
        QList<RecordedTrack> tracks;
        QHash<QString, double> seconds;
        for (qsizetype i = 0; i < c.recordings.size(); ++i) {
            const auto &[artist, length] = c.recordings.at(i);
            const QString name = QStringLiteral("%1.aac").arg(i);
            tracks << recording(name, artist == none ? std::nullopt : std::optional<QString>(artist), length);
            seconds.insert(name, length);
        }
        const Outcome outcome = check(tracks, c.expected, scripted(seconds));
        EXPECT_EQ(outcome.passed, c.passes) << c.what;
        EXPECT_EQ(outcome.lines.mid(tracks.size()), c.verdict) << c.what;
    }
}

// A file's listed length must be the one it decodes to, within the longest frame or page and, for
// lengths counted by the clock, a server's burst of 64 KiB at the file's own rate.
TEST(RecordingCheck, AFileListedAtAnotherLengthThanItDecodesToFails)
{
    struct Case {
        const char *what;
        double listed;
        double decoded;
        qint64 bytes;
        bool passes;
    };
    const Case cases[] = {
        {"a live Ogg file listed at the stream's running time", 938.0, 82.0, 82 * 12000, false},
        {"within a frame", 20.0, 20.9, 20 * 16000, true},
        {"within a frame and the burst at 16000 bytes a second", 20.0, 25.0, 25 * 16000, true},
        {"beyond them", 20.0, 25.6, qint64(25.6 * 16000), false},
        {"listed longer than it decodes", 26.0, 20.0, 20 * 16000, false},
    };
    for (const Case &c : cases) {
        const Outcome outcome = check({recording(QStringLiteral("a.ogg"), QStringLiteral("A"), c.listed, c.bytes)}, std::nullopt,
                                      scripted({{QStringLiteral("a.ogg"), c.decoded}}));
        EXPECT_EQ(outcome.passed, c.passes) << c.what;
        ASSERT_EQ(outcome.lines.size(), 2) << c.what;
        EXPECT_EQ(outcome.lines.at(0).contains(QStringLiteral(", LENGTHS DIFFER")), !c.passes) << outcome.lines.at(0).toStdString();
        EXPECT_EQ(outcome.lines.at(1), c.passes ? QStringLiteral("Recording OK") : QStringLiteral("Recording FAILED")) << c.what;
    }
}

// A reader that holds on to its file until the test lets it go.
struct StuckReader {
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();

    RecordingCheck::Reader reader() const
    {
        return [released = released](const QString &) -> Expected<AudioFileReader::Contents, QString> {
            released.wait();
            return Unexpected(QStringLiteral("late"));
        };
    }
};

TEST(RecordingCheck, FilesThatNeverAnswerFailTheCheckInItsTime)
{
    StuckReader stuck;
    RecordingCheck::Settings settings;
    settings.longest = std::chrono::milliseconds(200);
    settings.read = stuck.reader();
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = check({recording(QStringLiteral("stuck.mp3"), QStringLiteral("A"), 3)}, RecordingCheck::Expectation{{"A", 3}}, settings);
    EXPECT_LT(clock.elapsed(), 10000);
    stuck.release->set_value();
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.lines, (QStringList{QStringLiteral("Not read within 0.2 s: stuck.mp3"), QStringLiteral("Recording FAILED")}));
}

// The platform's own reader on a pipe where a recording should be: opening it waits for a
// writer that never comes.
TEST(RecordingCheck, APipeInPlaceOfAFileFailsTheCheckInItsTime)
{
    QTemporaryDir folder;
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("01 First - Song.mp3")));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    RecordedTrack track = recording(QStringLiteral("x"), QStringLiteral("First"), 3);
    track.path = QFile::decodeName(pipe);
    RecordingCheck::Settings settings;
    settings.longest = std::chrono::milliseconds(300);
    // The platform's reader, telling when it is done at last.
    auto finished = std::make_shared<std::promise<void>>();
    const std::future<void> readerDone = finished->get_future();
    settings.read = [finished](const QString &path) {
        auto contents = AudioFileReader::read(path);
        finished->set_value();
        return contents;
    };
    const Outcome outcome = check({track}, std::nullopt, settings);
    // Lets the reader's open return, to an empty stream, and the reading thread end before the test does.
    const int writer = open(pipe.constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the reader waits in its open";
    close(writer);
    EXPECT_EQ(readerDone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Ended, not only done reading: a library the reader loaded keeps a block per thread that the
    // thread's end frees, and a process that exits while its thread is ending reports it as a leak.
    EXPECT_TRUE(PeerTools::waitFor([] { return PeerTools::threadsNamed("recording-check") == 0; }, 10000));
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.lines, (QStringList{QStringLiteral("Not read within 0.3 s: 01 First - Song.mp3"), QStringLiteral("Recording FAILED")}));
}

} // namespace
