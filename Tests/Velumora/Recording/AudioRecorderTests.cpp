// The recorder fed ffmpeg-made streams in chunks of every size with scripted titles: where files
// are cut, what each holds, how untitled audio is held, which files are kept, and what it logs.

#include "RecorderHarness.h"

#include "Support/QtPrinters.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace RecorderTesting;

namespace {

// Where ffprobe finds the stream's packets (MP3 and ADTS frames), by byte position.
QList<qint64> packetStarts(const QByteArray &bytes, const char *extension)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("source.") + QLatin1String(extension));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    QProcess process;
    process.start(PeerTools::findProgram(QStringLiteral("ffprobe")),
                  {"-v", "error", "-show_entries", "packet=pos", "-of", "csv=p=0", path});
    process.waitForFinished(60000);
    QList<qint64> starts;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            starts.append(line.trimmed().toLongLong());
    return starts;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of an ID3v2 tag at the start, or 0.
qsizetype id3Length(const QByteArray &bytes)
{
    if (bytes.size() < 10 || !bytes.startsWith("ID3"))
        return 0;
    const auto *size = reinterpret_cast<const uchar *>(bytes.constData() + 6);
    return 10 + ((qsizetype(size[0]) << 21) | (qsizetype(size[1]) << 14) | (qsizetype(size[2]) << 7) | qsizetype(size[3]));
}

// The header pages an Ogg stream begins with: everything before its first page with audio.
qsizetype oggHeaderLength(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at + 27 <= bytes.size() && bytes.mid(at, 4) == "OggS") {
        qint64 granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | quint8(bytes.at(at + 6 + i));
        if (granule > 0)
            return at;
        const int segments = quint8(bytes.at(at + 26));
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += quint8(bytes.at(at + 27 + i));
        at += 27 + segments + body;
    }
    return at;
}

// Ogg pages with their granule positions and checksums blanked, which a cut file restamps.
QByteArray withoutPositions(QByteArray bytes)
{
    qsizetype at = 0;
    while (at + 27 <= bytes.size() && bytes.mid(at, 4) == "OggS") {
        const int segments = quint8(bytes.at(at + 26));
        if (at + 27 + segments > bytes.size())
            break;
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += quint8(bytes.at(at + 27 + i));
        for (int i = 6; i < 14; ++i)
            bytes[at + i] = 0;
        for (int i = 22; i < 26; ++i)
            bytes[at + i] = 0;
        at += 27 + segments + body;
    }
    return bytes;
}

QList<qsizetype> randomSizes()
{
    QRandomGenerator random(2026);
    QList<qsizetype> sizes;
    for (int i = 0; i < 97; ++i)
        sizes.append(1 + random.bounded(5000));
    return sizes;
}

struct Chunking {
    const char *name;
    QList<qsizetype> sizes;
};

QList<Chunking> chunkings()
{
    return {{"1", {1}}, {"7", {7}}, {"417", {417}}, {"4096", {4096}}, {"random", randomSizes()}};
}

struct SplitCase {
    StreamCodec codec;
    Chunking chunking;
};

class RecorderSplitTest : public testing::TestWithParam<SplitCase> {};

// Titles at 0, 40 % and 70 % of the stream: three files, each a slice of the stream that begins at
// a frame (or page) start, the slices adjacent and together the whole stream; each decodes.
TEST_P(RecorderSplitTest, EachTitleGetsAFileCutAtAFrameStartAndTheFilesTogetherHoldTheStream)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const StreamCodec codec = GetParam().codec;
    const QByteArray bytes = sourceBytes(codec);
    ASSERT_FALSE(bytes.isEmpty());
    const bool ogg = codec == StreamCodec::ogg || codec == StreamCodec::opus;
    const QList<qint64> frames = ogg ? QList<qint64>() : packetStarts(bytes, source(codec).extension);
    ASSERT_TRUE(ogg || frames.size() > 100);

    Harness h;
    const Station s = station();
    h.connect(s, codec);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Перша"))});
    h.recorder.start(h.options(), s);
    const qint64 second = bytes.size() * 4 / 10;
    const qint64 third = bytes.size() * 7 / 10;
    h.feed(bytes, GetParam().chunking.sizes,
           {{second, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Друга"))}); }},
            {third, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Третя"))}); }}});
    h.recorder.stop();
    h.settle();

    ASSERT_EQ(h.finished.size(), 3) << h.logs.join(QLatin1Char('\n')).toStdString();
    QStringList titles;
    for (const auto &record : h.finished)
        titles.append(record.value("title").toString());
    EXPECT_EQ(titles, (QStringList{"Перша", "Друга", "Третя"}));
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Saved ")).size(), 3);
    EXPECT_EQ(h.logs.first(), QStringLiteral("Recording Радіо Тест to ") + h.folder.path());
    EXPECT_EQ(h.logs.last(), QStringLiteral("Recording stopped"));

    const qsizetype headers = ogg ? oggHeaderLength(bytes) : 0;
    qint64 at = 0;
    double seconds = 0;
    QList<qint64> cuts;
    for (qsizetype i = 0; i < h.finished.size(); ++i) {
        const QString path = h.finished.at(i).value("path").toString();
        const QByteArray file = readAll(path);
        EXPECT_EQ(h.finished.at(i).value("bytes").toInteger(), file.size());
        QByteArray audio = file;
        if (!ogg) {
            // Bytes after the ID3 tag are the stream's, from a frame start on.
            audio = file.mid(id3Length(file));
            EXPECT_GT(id3Length(file), 10);
        } else {
            EXPECT_TRUE(file.startsWith("OggS"));
            // Every file begins with the stream's header pages; the first is the stream's start.
            EXPECT_EQ(file.left(headers), bytes.left(headers)) << "file " << i;
            if (i > 0)
                audio = file.mid(headers);
        }
        if (ogg) {
            EXPECT_EQ(withoutPositions(audio), withoutPositions(bytes.mid(at, audio.size())))
                << "file " << i << " is not the stream's next slice";
        } else {
            EXPECT_EQ(audio, bytes.mid(at, audio.size())) << "file " << i << " is not the stream's next slice";
        }
        if (!ogg) {
            EXPECT_TRUE(frames.contains(at)) << "file " << i << " starts at " << at << ", not at a frame";
        }
        EXPECT_EQ(h.linesStartingWith(QStringLiteral("Saved ")).value(i),
                  QStringLiteral("Saved %1, %2 s").arg(QFileInfo(path).fileName()).arg(qint64(h.finished.at(i).value("seconds").toDouble())));
        cuts.append(at);
        at += audio.size();
        EXPECT_EQ(decodeErrors(path), QString()) << "file " << i;
        // Ogg files cut from a stream count their positions from their own start, so players
        // read their length and not the stream's running time.
        EXPECT_NEAR(h.finished.at(i).value("seconds").toDouble(), probedSeconds(path), 0.1) << "file " << i;
        seconds += h.finished.at(i).value("seconds").toDouble();
    }
    EXPECT_NEAR(seconds, sourceSeconds, 0.3);
    // At the end only what may still begin a frame stays unwritten.
    EXPECT_LE(bytes.size() - at, 16384);
    // Each cut lies near where its title arrived: within a chunk and two frames (or one Ogg page,
    // which is cut only once it is complete).
    const qint64 slack = std::max<qint64>(GetParam().chunking.sizes.first(), 5000) + (ogg ? 16384 : 2 * 1500);
    EXPECT_NEAR(double(cuts.at(1)), double(second), double(slack));
    EXPECT_NEAR(double(cuts.at(2)), double(third), double(slack));
}

QList<SplitCase> splitCases()
{
    QList<SplitCase> cases;
    for (StreamCodec codec : {StreamCodec::mp3, StreamCodec::aac, StreamCodec::ogg, StreamCodec::opus})
        for (const Chunking &chunking : chunkings())
            cases.append(SplitCase{codec, chunking});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Chunkings, RecorderSplitTest, testing::ValuesIn(splitCases()),
                         [](const testing::TestParamInfo<SplitCase> &info) {
                             return std::string(source(info.param.codec).name) + "_chunks_" + info.param.chunking.name;
                         });

// ---- the rules for titles, holding and short files, over one MP3 stream ----

struct RuleCase {
    const char *name;
    // Titles by the fraction of the stream at which they arrive; an empty title is "none".
    QList<std::pair<double, QString>> titles;
    bool split = true;
    // The fraction at which the recording stops (1 = the end).
    double stopAt = 1.0;
    // The files kept: their title tags (the station's name for an untitled file) and lengths.
    QList<std::pair<QString, double>> files;
};

class RecorderRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RecorderRulesTest, KeepsTheFilesTheTitlesCallFor)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const RuleCase &c = GetParam();
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    ASSERT_FALSE(bytes.isEmpty());
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.start(h.options(RecordingFormat::original, c.split), s);
    QList<Step> steps;
    for (const auto &[fraction, title] : c.titles) {
        const std::optional<TrackInfo> t = title.isEmpty() ? std::nullopt : std::optional<TrackInfo>(track(title));
        steps.append(Step{qint64(fraction * double(bytes.size())), [t](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{t}); }});
    }
    const QByteArray fed = bytes.left(qsizetype(c.stopAt * double(bytes.size())));
    h.feed(fed, {4096}, steps, sourceSeconds * c.stopAt);
    h.recorder.stop();
    h.settle();

    const QStringList files = filesUnder(h.folder.path());
    ASSERT_EQ(h.finished.size(), c.files.size()) << h.logs.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(files.size(), c.files.size()) << files.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < c.files.size(); ++i) {
        const QString path = h.finished.at(i).value("path").toString();
        EXPECT_EQ(probedTag(path, QStringLiteral("title")), c.files.at(i).first) << "file " << i;
        EXPECT_NEAR(h.finished.at(i).value("seconds").toDouble(), c.files.at(i).second, 0.35) << "file " << i;
        EXPECT_EQ(decodeErrors(path), QString());
    }
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Saved ")).size(), c.files.size());
}

const QString stationName = QStringLiteral("Радіо Тест");

INSTANTIATE_TEST_SUITE_P(
    Rules, RecorderRulesTest,
    testing::Values(
        RuleCase{"NotSplitOneFile", {{0.0, "A"}, {0.4, "B"}}, false, 1.0, {{"A", 12.0}}},
        RuleCase{"SameTitleAgainSplitsNothing", {{0.0, "A"}, {0.5, "A"}}, true, 1.0, {{"A", 12.0}}},
        // Untitled audio is held: a title within five seconds names the first file, which keeps the start.
        RuleCase{"TitleWithinTheHold", {{0.2, "A"}, {0.6, "B"}}, true, 1.0, {{"A", 7.2}, {"B", 4.8}}},
        // No title in five seconds: the file opens named after the station, and never holds again.
        RuleCase{"NoTitleInFiveSeconds", {{0.6, "A"}, {0.8, ""}}, true, 1.0, {{stationName, 7.2}, {"A", 2.4}, {stationName, 2.4}}},
        // The file begun just before the stop is under a second: it is deleted, not saved.
        RuleCase{"ShortLastFileRemoved", {{0.0, "A"}, {0.95, "B"}}, true, 1.0, {{"A", 11.4}}},
        RuleCase{"StopWhileHolding", {}, true, 0.3, {{stationName, 3.6}}}),
    [](const testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// ---- single rules ----

TEST(Recorder, StartingWaitsForTheFirstFrameAndDropsTheBytesBeforeIt)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(), s);
    // A connection that begins in the middle of a frame.
    const QByteArray joined = bytes.mid(1000);
    h.feed(joined, {3000});
    h.recorder.stop();
    h.settle();
    ASSERT_EQ(h.finished.size(), 1);
    const QByteArray file = readAll(h.finished.first().value("path").toString());
    const QByteArray audio = file.mid(id3Length(file));
    const auto frames = packetStarts(bytes, "mp3");
    qint64 first = 0;
    for (qint64 f : frames)
        if (f >= 1000) {
            first = f - 1000;
            break;
        }
    EXPECT_EQ(audio, joined.mid(first, audio.size()));
    EXPECT_EQ(quint8(audio.at(0)), 0xFF);
}

// A paid stream keeps its key in the user info or the query: neither goes into the file, its
// record or the log.
TEST(Recorder, TheCommentTagNamesTheStationWithoutAnyPasswordOrKey)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    // Each secret holds a marker that no temporary folder's random name holds by chance.
    struct Case {
        std::optional<QUrl> homepage;
        QUrl stream;
        RecordingFormat format;
        QString comment;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("https://editor:sEcReT1@radio.example/")), QUrl(QStringLiteral("http://127.0.0.1:1/live")), RecordingFormat::original,
         QStringLiteral("https://radio.example/")},
        {std::nullopt, QUrl(QStringLiteral("http://listener:sEcReT2@127.0.0.1:1/live")), RecordingFormat::original,
         QStringLiteral("http://127.0.0.1:1/live")},
        {std::nullopt, QUrl(QStringLiteral("http://listener:sEcReT2@127.0.0.1:1/live")), RecordingFormat::flac,
         QStringLiteral("http://127.0.0.1:1/live")},
        {std::nullopt, QUrl(QStringLiteral("http://127.0.0.1:1/live.mp3?listen_key=sEcReT3")), RecordingFormat::original,
         QStringLiteral("http://127.0.0.1:1/live.mp3")},
        {std::nullopt, QUrl(QStringLiteral("http://127.0.0.1:1/live.mp3?listen_key=sEcReT4#sEcReT5")), RecordingFormat::flac,
         QStringLiteral("http://127.0.0.1:1/live.mp3")},
        {QUrl(QStringLiteral("https://radio.example/join?token=sEcReT6")), QUrl(QStringLiteral("http://127.0.0.1:1/live?listen_key=sEcReT7")),
         RecordingFormat::original, QStringLiteral("https://radio.example/join")},
    };
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    for (const Case &c : cases) {
        Harness h;
        Station s = station();
        s.homepage = c.homepage;
        s.streams = {c.stream};
        h.connect(s, StreamCodec::mp3);
        h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h.recorder.start(h.options(c.format), s);
        h.feed(bytes.left(40000), {4000});
        h.recorder.stop();
        h.settle();
        ASSERT_EQ(h.finished.size(), 1);
        const QString path = h.finished.first().value("path").toString();
        EXPECT_EQ(probedTag(path, QStringLiteral("comment")), c.comment) << c.stream.toString().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_FALSE(written.contains("sEcReT")) << c.stream.toString().toStdString();
        const QByteArray record = QJsonDocument(h.finished.first()).toJson();
        EXPECT_FALSE(record.contains("sEcReT")) << record.toStdString();
        for (const QString &line : std::as_const(h.logs))
            EXPECT_FALSE(line.contains(QStringLiteral("sEcReT"))) << line.toStdString();
    }
}

TEST(Recorder, TheMachineStaysAwakeFromTheFirstFileUntilTheLastRecordingEnds)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(), s);
    h.settle();
    EXPECT_FALSE(h.awake()); // no file yet
    h.feed(bytes.left(bytes.size() / 2), {4096});
    EXPECT_TRUE(h.awake());
    h.recorder.saveSong(h.options());
    h.settle();
    h.recorder.stop();
    h.settle();
    EXPECT_TRUE(h.awake()); // the song capture still writes
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("B"))});
    h.feed(bytes.mid(bytes.size() / 2), {4096});
    EXPECT_FALSE(h.awake());
    EXPECT_EQ(h.holds(), 1);
}

TEST(Recorder, SavingTheSongWritesTheSongJustHeardFromItsStartToTheNextTitle)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.recorder.saveSong(h.options()); // before any station: nothing
    h.settle();
    EXPECT_TRUE(h.logs.isEmpty());
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    const qint64 b = bytes.size() * 3 / 10;
    const qint64 press = bytes.size() / 2;
    const qint64 c = bytes.size() * 8 / 10;
    h.feed(bytes, {4096},
           {{b, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("B"))}); }},
            {press, [&h](AudioRecorder &r) { r.saveSong(h.options()); }},
            {press + 1, [&h](AudioRecorder &r) { r.saveSong(h.options()); }}, // a second press while saving: nothing
            {c, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("C"))}); }}});
    ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
    const QJsonObject record = h.finished.first();
    EXPECT_EQ(record.value("title").toString(), QStringLiteral("B"));
    EXPECT_NEAR(record.value("seconds").toDouble(), 6.0, 0.35);
    // It starts when B started, not when the button was pressed.
    EXPECT_EQ(QDateTime::fromString(record.value("started").toString(), Qt::ISODate), QDateTime(QDate(2026, 12, 27), QTime(10, 0, 3)).toUTC());
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Saving the song on air: ")), QStringList{"Saving the song on air: Артист — B"});
    EXPECT_EQ(h.logs.last(), QStringLiteral("Song saved"));
    EXPECT_EQ(decodeErrors(record.value("path").toString()), QString());
    EXPECT_TRUE(std::any_of(h.statuses.begin(), h.statuses.end(), [](const Recorder::Status &st) { return st.isSavingSong; }));
    EXPECT_FALSE(h.statuses.last().isSavingSong);
}

TEST(Recorder, AnotherStationEndsBothRecordingsAndTheSameStationAgainEndsNone)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(), s);
    h.feed(bytes.left(bytes.size() / 3), {4096});
    h.recorder.saveSong(h.options());
    h.recorder.handle(PlaybackEngine::RawStation{s});
    h.settle();
    EXPECT_TRUE(h.statuses.last().isRecording);
    EXPECT_TRUE(h.statuses.last().isSavingSong);
    h.recorder.handle(PlaybackEngine::RawStation{station(QStringLiteral("other"), QStringLiteral("Інше"))});
    h.settle();
    EXPECT_FALSE(h.statuses.last().isRecording);
    EXPECT_FALSE(h.statuses.last().isSavingSong);
    EXPECT_EQ(h.finished.size(), 2);
    EXPECT_TRUE(h.logs.contains(QStringLiteral("Recording stopped")));
    EXPECT_TRUE(h.logs.contains(QStringLiteral("Song saved")));
}

TEST(Recorder, TheEngineStoppingEndsEveryRecording)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(), s);
    h.feed(bytes.left(bytes.size() / 3), {4096});
    h.recorder.saveSong(h.options());
    h.recorder.handle(PlaybackEngine::RawStation{std::nullopt});
    h.settle();
    EXPECT_FALSE(h.statuses.last().isRecording);
    EXPECT_FALSE(h.statuses.last().isSavingSong);
    EXPECT_EQ(h.finished.size(), 2);
    EXPECT_FALSE(h.awake());
    // A song saved now has nothing to come from.
    h.recorder.saveSong(h.options());
    h.settle();
    EXPECT_FALSE(h.statuses.last().isSavingSong);
}

// Past the song buffer's limit the buffer stays empty until the next title: a song saved then
// starts with the next frame, as if nothing had been kept.
TEST(Recorder, SavingTheSongAfterTheBufferOverflowedStartsWithTheNextFrame)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h;
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Long"))});
    qsizetype fed = 0;
    while (fed <= AudioRecorder::songBufferLimit) {
        for (qsizetype at = 0; at < bytes.size(); at += 65536)
            h.recorder.handle(PlaybackEngine::RawAudio{bytes.mid(at, 65536)});
        fed += bytes.size();
    }
    h.recorder.saveSong(h.options());
    h.feed(bytes.left(bytes.size() / 4), {4096});
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("Next"))});
    h.feed(bytes.left(8192), {4096});
    ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(h.finished.first().value("seconds").toDouble(), 3.0, 0.3);
    EXPECT_EQ(h.linesStartingWith(QStringLiteral("Saving the song on air: ")), QStringList{"Saving the song on air: Артист — Long"});
}

TEST(Recorder, FinishingAllClosesBothFilesAndReturnsTheirRecordsWithoutReporting)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    Harness h(true);
    const Station s = station();
    h.connect(s, StreamCodec::mp3);
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
    h.recorder.start(h.options(RecordingFormat::original, false), s);
    h.feed(bytes.left(bytes.size() / 3), {4096});
    h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("B"))});
    h.feed(bytes.mid(bytes.size() / 3, bytes.size() / 6), {4096});
    h.recorder.saveSong(h.options());
    h.feed(bytes.mid(bytes.size() / 2, bytes.size() / 6), {4096});
    const qsizetype lines = h.logs.size();
    const qsizetype reports = h.statuses.size();
    const QList<RecordedTrack> records = h.recorder.finishAll();
    h.settle();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).title, QStringLiteral("A")); // continuous first
    EXPECT_EQ(records.at(1).title, QStringLiteral("B"));
    // A scheduled recorder keeps no song buffer: the capture starts with the next frame.
    EXPECT_NEAR(records.at(1).seconds, 2.0, 0.35);
    EXPECT_TRUE(records.at(0).scheduled);
    EXPECT_EQ(h.logs.size(), lines + 2); // the two "Saved" lines only
    EXPECT_EQ(h.statuses.size(), reports);
    EXPECT_TRUE(h.finished.isEmpty());
    EXPECT_FALSE(h.awake());
}

// Only the recorder that can save the song keeps the audio since the last title for it (up to
// 48 MiB); a scheduled run's recorder, never asked, keeps none and captures from the next frame.
TEST(Recorder, OnlyARecorderThatIsNotScheduledKeepsTheSongJustHeard)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    const QByteArray bytes = sourceBytes(StreamCodec::mp3);
    struct Case {
        bool scheduled;
        double seconds; // of the saved song: 2 s kept from before the press, 2 s after it
    };
    for (const Case c : {Case{false, 4.0}, Case{true, 2.0}}) {
        SCOPED_TRACE(c.scheduled ? "scheduled" : "main");
        Harness h(c.scheduled);
        const Station s = station();
        h.connect(s, StreamCodec::mp3);
        h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h.feed(bytes.left(bytes.size() / 6), {4096});
        h.recorder.saveSong(h.options());
        h.feed(bytes.mid(bytes.size() / 6, bytes.size() / 6), {4096});
        h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("B"))});
        h.feed(bytes.mid(bytes.size() / 3, 8192), {4096});
        ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
        EXPECT_NEAR(h.finished.first().value("seconds").toDouble(), c.seconds, 0.3);
    }
}

// A stop between chunks that ends inside a frame: the last file ends with the last whole frame,
// byte for byte as streamed, and decodes without a complaint.
TEST(Recorder, StoppingInTheMiddleOfAFrameEndsTheFileWithTheLastWholeFrame)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    struct Case {
        StreamCodec codec;
        QList<qsizetype> chunks;
    };
    const QList<Case> cases{{StreamCodec::mp3, {4096}}, {StreamCodec::mp3, {1000, 333, 7}},
                            {StreamCodec::aac, {4096}}, {StreamCodec::aac, {1000, 333, 7}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(source(c.codec).name) + " in chunks of " + std::to_string(c.chunks.first()));
        const QByteArray bytes = sourceBytes(c.codec);
        const QList<qint64> frames = packetStarts(bytes, source(c.codec).extension);
        ASSERT_GT(frames.size(), 100);
        // The stop falls 249 bytes into a frame.
        const qint64 stopAt = frames.at(frames.size() / 2) + 249;
        ASSERT_LT(stopAt, frames.at(frames.size() / 2 + 1));
        Harness h;
        const Station s = station();
        h.connect(s, c.codec);
        h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h.recorder.start(h.options(), s);
        h.feed(bytes.left(stopAt), c.chunks);
        h.recorder.stop();
        h.settle();
        ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
        const QString path = h.finished.first().value("path").toString();
        const QByteArray file = readAll(path);
        const QByteArray audio = file.mid(id3Length(file));
        EXPECT_EQ(audio, bytes.mid(frames.first(), audio.size()));
        EXPECT_TRUE(frames.contains(frames.first() + audio.size())) << "the file ends " << audio.size() << " bytes into the stream";
        EXPECT_EQ(frames.first() + audio.size(), frames.at(frames.size() / 2));
        EXPECT_EQ(decodeErrors(path), QString());
        EXPECT_EQ(h.finished.first().value("bytes").toInteger(), file.size());
    }
}

// An Ogg stream joined long after it went on air carries large positions from its first audio
// page on. The file is listed, probed and decoded at the length of the audio it holds, also when
// untitled audio was held first, and no stray short file is left.
TEST(Recorder, AnOggStreamJoinedLongAfterItWentOnAirIsListedAtTheLengthItHolds)
{
    VELUMORA_SKIP_WITHOUT(MediaFixtures::programs());
    enum class Titles { fromTheStart, afterTwoSeconds, none };
    struct Case {
        StreamCodec codec;
        Titles titles;
    };
    QList<Case> cases;
    for (StreamCodec codec : {StreamCodec::ogg, StreamCodec::opus})
        for (Titles titles : {Titles::fromTheStart, Titles::afterTwoSeconds, Titles::none})
            cases.append({codec, titles});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(source(c.codec).name) + " titles " + std::to_string(int(c.titles)));
        const QByteArray bytes = sourceBytes(c.codec, 900);
        ASSERT_FALSE(bytes.isEmpty());
        Harness h;
        const Station s = station();
        h.connect(s, c.codec);
        if (c.titles == Titles::fromTheStart)
            h.recorder.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))});
        h.recorder.start(h.options(), s);
        QList<Step> steps;
        if (c.titles == Titles::afterTwoSeconds)
            steps.append({bytes.size() / 6, [](AudioRecorder &r) { r.handle(PlaybackEngine::RawTrack{track(QStringLiteral("A"))}); }});
        h.feed(bytes, {4096}, steps);
        h.recorder.stop();
        h.settle();
        ASSERT_EQ(h.finished.size(), 1) << h.logs.join(QLatin1Char('\n')).toStdString();
        const QString path = h.finished.first().value("path").toString();
        EXPECT_EQ(filesUnder(h.folder.path()), QStringList{path});
        const double listed = h.finished.first().value("seconds").toDouble();
        EXPECT_NEAR(listed, sourceSeconds, 0.15);
        EXPECT_NEAR(probedSeconds(path), listed, 0.15);
        EXPECT_NEAR(decodedSeconds(path), listed, 0.15);
        EXPECT_NEAR(ffprobe(path).value("format").toObject().value("start_time").toString().toDouble(), 0.0, 0.05);
        EXPECT_EQ(decodeErrors(path), QString());
    }
}

} // namespace
