// Files made by ffmpeg, tagged by the writers, read back by independent readers: ffprobe shows
// every tag, python3-mutagen reads the ID3 frames, the MPEG-4 items and the FLAC comments and
// picture, metaflac lists the blocks, and ffmpeg decodes each file without a word and to the same
// samples as before tagging (which also shows that moved chunk offsets still point at the audio).

#include "Support/FFmpeg.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "VelumoraCore/Recording/FLACTags.h"
#include "VelumoraCore/Recording/ID3Tag.h"
#include "VelumoraCore/Recording/MP4Tags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The exit code stays -1 unless the process ended by itself, so a crash, a timeout and a program
// that could not be started all differ from success (0).
struct Output {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output channels, waiting at most 120000 ms, which is
// two minutes. Failures come back in the result rather than as a test failure, so each caller must
// look at exitCode or err itself.
Output run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Output output;
    // waitForFinished() also returns false when the program could not be started, for example with
    // an empty name, so that case ends with the same "did not finish" text as a timeout.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // kill() does not wait for the process to go. Without this second wait QProcess could be
        // destroyed while its child still runs.
        process.waitForFinished();
        output.err = "did not finish";
        return output;
    }
    // QProcess::exitCode() means something only after a normal exit, so a crash is turned into -1
    // here.
    output.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = process.readAllStandardOutput();
    output.err = process.readAllStandardError();
    return output;
}

// A python3 that has mutagen: Debian's package installs it for the system's python3.
QString mutagenPython()
{
    // The system's python3 is tried first because another python3 found by the search may lack the
    // package. Having an executable is not enough: the import itself must succeed, so a python3
    // without mutagen is passed over. An empty result means none was found.
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), PeerTools::findProgram(QStringLiteral("python3"))})
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable()
            && run(candidate, {QStringLiteral("-c"), QStringLiteral("import mutagen")}).exitCode == 0)
            return candidate;
    return {};
}

// This is a macro because GTEST_SKIP() returns from the function it stands in; inside a helper
// function it would leave just the helper and the test would go on. Use it as a statement of its
// own in a void function, with the semicolon at the call, since it ends in an unbraced if.
#define VELUMORA_SKIP_WITHOUT_MUTAGEN()                                                                  \
    if (mutagenPython().isEmpty())                                                                       \
    GTEST_SKIP() << "python3-mutagen is not installed (tools/install-deps.sh installs it)"

// What mutagen reads, as JSON: the tag's frames or items with their values, and the cover.
const char mutagenReader[] = R"PY(
import json, sys
import mutagen
path, kind = sys.argv[1], sys.argv[2]
out = {}
if kind == "mp3":
    from mutagen.id3 import ID3
    tag = ID3(path, translate=False)
    out["version"] = list(tag.version)
    out["frames"] = [frame.FrameID for frame in tag.values()]
    out["text"] = {key: str(tag[key].text[0]) for key in tag.keys() if key.startswith("T")}
    comments = tag.getall("COMM")
    out["comment"] = {"lang": comments[0].lang, "desc": comments[0].desc, "text": str(comments[0].text[0])} if comments else None
    pictures = tag.getall("APIC")
    out["pictures"] = [{"mime": p.mime, "type": int(p.type), "size": len(p.data)} for p in pictures]
elif kind == "mp4":
    from mutagen.mp4 import MP4
    f = MP4(path)
    out["items"] = {key: str(value[0]) for key, value in f.tags.items() if key != "covr"}
    out["pictures"] = [{"format": int(c.imageformat), "size": len(c)} for c in f.tags.get("covr", [])]
    out["seconds"] = f.info.length
elif kind == "flac":
    from mutagen.flac import FLAC
    f = FLAC(path)
    out["vendor"] = f.tags.vendor
    out["comments"] = [[k, v] for k, v in f.tags]
    out["pictures"] = [{"mime": p.mime, "type": int(p.type), "size": len(p.data)} for p in f.pictures]
    out["seconds"] = f.info.length
print(json.dumps(out))
)PY";

// Runs the script above with kind "mp3", "mp4" or "flac" and parses the one JSON line it prints.
// Call it after VELUMORA_SKIP_WITHOUT_MUTAGEN(), as it looks up the interpreter again and relies
// on finding one. If the script fails, the expectation reports Python's error text and the caller
// gets an empty object, so its own comparisons fail too instead of crashing.
QJsonObject mutagenRead(const QString &path, const char *kind)
{
    // With -c, Python puts the arguments after the script text into sys.argv from index 1, so path
    // and kind arrive as argv[1] and argv[2].
    const Output output = run(mutagenPython(), {QStringLiteral("-c"), QString::fromUtf8(mutagenReader), path, QString::fromLatin1(kind)});
    EXPECT_EQ(output.exitCode, 0) << output.err.toStdString();
    return QJsonDocument::fromJson(output.out).object();
}

// ffprobe's format tags (keys in lower case) and its streams.
struct Probe {
    QHash<QString, QString> tags;
    QJsonArray streams;
};

// Asks for just the format tags, the codec of each stream and its attached_pic flag. At the
// "error" log level a well-formed file leaves the error channel empty, so any text there counts as
// a failure even when the exit code is 0.
Probe ffprobe(const QString &path)
{
    const Output output = run(PeerTools::findProgram(QStringLiteral("ffprobe")),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                               QStringLiteral("format_tags:stream=codec_type,codec_name:stream_disposition=attached_pic"),
                               QStringLiteral("-of"), QStringLiteral("json"), path});
    EXPECT_EQ(output.exitCode, 0) << output.err.toStdString();
    EXPECT_TRUE(output.err.isEmpty()) << output.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(output.out).object();
    Probe probe;
    const QJsonObject tags = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    // The containers spell their keys differently: the FLAC comments are written as TITLE or DATE.
    // Lower case lets expectReadByFFmpeg look up the same names for all three formats.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        probe.tags.insert(it.key().toLower(), it.value().toString());
    probe.streams = root.value(QStringLiteral("streams")).toArray();
    return probe;
}

// ffmpeg's error output when it decodes every stream of the file (empty when all is well).
QByteArray decodeErrors(const QString &path)
{
    // The null output decodes and then throws the result away, so what remains is the messages.
    // -nostdin keeps ffmpeg from reading the test's own input.
    const Output output = run(FFmpeg::program(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
                                                  path, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    // The exit code is added to the text so that a failure without any message still gives a
    // non-empty result.
    return output.err + output.out + (output.exitCode == 0 ? QByteArray() : QByteArray("exit code ") + QByteArray::number(output.exitCode));
}

// A checksum of the decoded audio.
QByteArray audioChecksum(const QString &path)
{
    // The md5 output hashes the decoded samples, not the bytes of the file, so it must not change
    // when tags are added. "-map 0:a" takes the audio alone: a tagged file also has a cover
    // stream, which the file had not before tagging and which would otherwise enter the hash.
    const Output output = run(FFmpeg::program(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-i"), path,
                                                  QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-f"), QStringLiteral("md5"),
                                                  QStringLiteral("-")});
    EXPECT_EQ(output.exitCode, 0) << output.err.toStdString();
    return output.out.trimmed();
}

// A file that cannot be opened gives the same empty result as an empty file. Callers notice it
// later, by the cover's first bytes or by the checksum of the audio.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly empties a file that already exists, and a short write counts as a failure.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The texts are outside Latin-1 on purpose of coverage: Cyrillic takes two bytes a letter in
// UTF-8, and the note sign takes four there and a surrogate pair in UTF-16. A writer that counts
// characters instead of bytes, or falls back to one byte a letter, would fail the comparisons.
const QString title = QStringLiteral("Пісня 🎵 A");
const QString artist = QStringLiteral("Гурт");
const QString album = QStringLiteral("Альбом");
const QString comment = QStringLiteral("Записано з ефіру");

// googletest builds a new fixture for each test, so each one starts with its own empty folder.
// That lets tests reuse names such as cover.png and lets entries() be compared with an exact list.
class RecordingTagsPeer : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT((QStringList{QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}));
        // A fatal failure in SetUp keeps the test body from running, so the helpers below can
        // count on the folder.
        ASSERT_TRUE(m_dir.isValid());
    }

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // Two seconds of a tone in the file, made by ffmpeg with its own arguments.
    QString make(const QString &name, const QStringList &arguments)
    {
        // The caller's arguments stand between the input and the output name, so ffmpeg takes them
        // as options of the output, and the name's extension picks the container. The tone has 2 ×
        // 44100 = 88200 samples, which is where the length of 2.0 seconds in the mutagen tests
        // comes from.
        const QString error = FFmpeg::run(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                      QStringLiteral("sine=frequency=440:sample_rate=44100:duration=2")}
                                          + arguments + QStringList{path(name)});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path(name);
    }
    // Makes a single red picture of 16x16 whose format follows from the extension, PNG or JPEG.
    // The file stays in the folder beside the audio, which is why the lists compared with
    // entries() name it.
    QByteArray cover(const QString &name)
    {
        const QString error = FFmpeg::run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=red:s=16x16"),
                                           QStringLiteral("-frames:v"), QStringLiteral("1"), path(name)});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return contents(path(name));
    }
    RecordingTags tags(const QByteArray &artwork) const
    {
        // Month, day, hour, minute and second all have one digit, so a writer that forgets to pad
        // with zeros is caught: the expected values are "0703" and "09:05:07".
        RecordingTags tags{.title = title, .artist = artist, .album = album,
                           .date = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7), QTimeZone::utc()), .comment = comment, .artwork = artwork};
        return tags;
    }
    // The folder's files, sorted by code point.
    QStringList entries() const
    {
        // Hidden files are included so that a leftover temporary file with a leading dot is seen
        // as well.
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    // What a check needs after tagging: where the file is, the exact cover bytes that went in and
    // the state of the audio before. The path points into m_dir, so it is good for as long as the
    // fixture lives.
    struct Tagged {
        QString file;
        QByteArray cover;
        // The decoded audio's checksum before tagging.
        QByteArray audioBefore;
    };
    // An MP3 stream written as the raw writer does: the tag, then the stream's bytes. Its date is
    // broken down in Kyiv, two hours ahead of UTC in March.
    Tagged taggedMP3()
    {
        // Version 0 and "-write_xing 0" stop ffmpeg from writing its own ID3v2 tag and its Xing
        // header. The stream then starts with audio frames, and the tag put in front of it is the
        // one tag at the start of the file.
        const QString stream = make(QStringLiteral("stream.mp3"), {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                                                                   QStringLiteral("128k"), QStringLiteral("-id3v2_version"), QStringLiteral("0"),
                                                                   QStringLiteral("-write_xing"), QStringLiteral("0")});
        Tagged tagged{path(QStringLiteral("Song.mp3")), cover(QStringLiteral("cover.png")), audioChecksum(stream)};
        // Checks that ffmpeg really produced a PNG; the escape ends after 89 because P is not a
        // hexadecimal digit.
        EXPECT_TRUE(tagged.cover.startsWith("\x89PNG"));
        EXPECT_TRUE(put(tagged.file, ID3Tag::data(tags(tagged.cover), QTimeZone("Europe/Kyiv")) + contents(stream)));
        return tagged;
    }
    // ffmpeg's MPEG-4 audio with the movie box last (plain) or first (faststart), tagged.
    Tagged taggedM4A(const QString &name, const QStringList &movflags)
    {
        // Members in braces are initialised from left to right, so the audio is made before the
        // cover. The checksum is left empty here and filled in below, because it needs the
        // finished file.
        Tagged tagged{make(name, QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("96k")} + movflags),
                      cover(QStringLiteral("cover.jpg")), {}};
        EXPECT_TRUE(tagged.cover.startsWith("\xFF\xD8"));
        // This must come before apply(), which changes the file at this same path; afterwards
        // there is no untagged copy left to compare with.
        tagged.audioBefore = audioChecksum(tagged.file);
        auto applied = MP4Tags::apply(tags(tagged.cover), tagged.file);
        // googletest evaluates the streamed message only when the expectation fails, so error() is
        // not called on a successful result.
        EXPECT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
        return tagged;
    }
    Tagged taggedFLAC()
    {
        Tagged tagged{make(QStringLiteral("Song.flac"), {QStringLiteral("-c:a"), QStringLiteral("flac")}), cover(QStringLiteral("cover.png")), {}};
        tagged.audioBefore = audioChecksum(tagged.file);
        auto applied = FLACTags::apply(tags(tagged.cover), tagged.file);
        EXPECT_TRUE(applied.has_value()) << TagFailures::describe(applied.error()).toStdString();
        return tagged;
    }
    // What ffmpeg sees in a tagged file: it decodes without a word to the samples of before, and
    // ffprobe shows every tag and the cover as an attached picture.
    void expectReadByFFmpeg(const Tagged &tagged, const QString &date, const QString &coverCodec)
    {
        // Comparing with an empty array, rather than asking isEmpty(), makes a failure print what
        // ffmpeg said.
        EXPECT_EQ(decodeErrors(tagged.file), QByteArray());
        EXPECT_EQ(audioChecksum(tagged.file), tagged.audioBefore);
        const Probe probe = ffprobe(tagged.file);
        EXPECT_EQ(probe.tags.value(QStringLiteral("title")), title);
        EXPECT_EQ(probe.tags.value(QStringLiteral("artist")), artist);
        EXPECT_EQ(probe.tags.value(QStringLiteral("album")), album);
        EXPECT_EQ(probe.tags.value(QStringLiteral("comment")), comment);
        EXPECT_EQ(probe.tags.value(QStringLiteral("date")), date);
        EXPECT_EQ(probe.tags.value(QStringLiteral("encoder")), QStringLiteral("Velumora"));
        // This one is fatal because the next lines index the second stream. It leaves this helper
        // alone; a test that calls the helper twice still goes on to its second file.
        ASSERT_EQ(probe.streams.size(), 2);
        // The audio is expected first and the cover second. ffprobe names a JPEG picture "mjpeg",
        // which is what the MPEG-4 tests pass in.
        EXPECT_EQ(probe.streams[1].toObject().value(QStringLiteral("codec_name")).toString(), coverCodec);
        EXPECT_EQ(probe.streams[1].toObject().value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt(), 1);
    }

    // Deletes the folder and everything in it when the fixture is destroyed at the end of the
    // test.
    QTemporaryDir m_dir;
};

// With no option ffmpeg writes the movie box after the audio, so a growing tag does not move the
// samples. With +faststart the box comes first, and growing it pushes the audio back, so the chunk
// offsets have to grow by the same amount.
const QStringList plain;
const QStringList faststart{QStringLiteral("-movflags"), QStringLiteral("+faststart")};

TEST_F(RecordingTagsPeer, AnMP3WithTheTagInFrontIsReadByFFmpeg)
{
    // ffmpeg joins TYER, TDAT and TIME into one date, in the time zone the tag was made in.
    expectReadByFFmpeg(taggedMP3(), QStringLiteral("2026-03-07 11:05"), QStringLiteral("png"));
}

TEST_F(RecordingTagsPeer, AnMP3WithTheTagInFrontIsReadByMutagen)
{
    VELUMORA_SKIP_WITHOUT_MUTAGEN();
    const Tagged tagged = taggedMP3();
    const QJsonObject read = mutagenRead(tagged.file, "mp3");
    EXPECT_EQ(read.value(QStringLiteral("version")).toArray(), (QJsonArray{2, 3, 0}));
    // Arrays are compared in order, so a missing, extra or misplaced frame fails. The reader
    // script passes translate=False because mutagen would otherwise turn TYER, TDAT and TIME into
    // the single TDRC frame of version 2.4.
    EXPECT_EQ(read.value(QStringLiteral("frames")).toArray(), (QJsonArray{"TIT2", "TPE1", "TALB", "TYER", "TDAT", "TIME", "TSSE", "COMM", "APIC"}));
    const QJsonObject text = read.value(QStringLiteral("text")).toObject();
    EXPECT_EQ(text.value(QStringLiteral("TIT2")).toString(), title);
    EXPECT_EQ(text.value(QStringLiteral("TPE1")).toString(), artist);
    EXPECT_EQ(text.value(QStringLiteral("TALB")).toString(), album);
    EXPECT_EQ(text.value(QStringLiteral("TYER")).toString(), QStringLiteral("2026"));
    // TDAT holds day then month, so 7 March is "0703". TIME holds hours and minutes: 09:05:07 UTC
    // is 11:05 in Kyiv, written "1105", and the seconds are lost.
    EXPECT_EQ(text.value(QStringLiteral("TDAT")).toString(), QStringLiteral("0703"));
    EXPECT_EQ(text.value(QStringLiteral("TIME")).toString(), QStringLiteral("1105"));
    EXPECT_EQ(text.value(QStringLiteral("TSSE")).toString(), QStringLiteral("Velumora"));
    EXPECT_EQ(read.value(QStringLiteral("comment")).toObject(), (QJsonObject{{"lang", "eng"}, {"desc", ""}, {"text", comment}}));
    // The picture's type 3 is the front cover. Its data is compared by length, not byte for byte.
    EXPECT_EQ(read.value(QStringLiteral("pictures")).toArray(),
              (QJsonArray{QJsonObject{{"mime", "image/png"}, {"type", 3}, {"size", tagged.cover.size()}}}));
}

TEST_F(RecordingTagsPeer, MPEG4FilesInBothLayoutsAreReadByFFmpeg)
{
    expectReadByFFmpeg(taggedM4A(QStringLiteral("plain.m4a"), plain), QStringLiteral("2026-03-07T09:05:07Z"), QStringLiteral("mjpeg"));
    expectReadByFFmpeg(taggedM4A(QStringLiteral("faststart.m4a"), faststart), QStringLiteral("2026-03-07T09:05:07Z"), QStringLiteral("mjpeg"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("faststart.m4a"), QStringLiteral("plain.m4a")}))
        << "no temporary file stays";
}

TEST_F(RecordingTagsPeer, MPEG4FilesInBothLayoutsAreReadByMutagen)
{
    VELUMORA_SKIP_WITHOUT_MUTAGEN();
    // Both files are made and tagged before the first is read, as the list is built before the
    // loop starts. The trace adds the file's path to each failure, which tells the two layouts
    // apart.
    for (const Tagged &tagged : {taggedM4A(QStringLiteral("plain.m4a"), plain), taggedM4A(QStringLiteral("faststart.m4a"), faststart)}) {
        SCOPED_TRACE(tagged.file.toStdString());
        const QJsonObject read = mutagenRead(tagged.file, "mp4");
        // Comparing whole objects also rejects items that should not be there, such as a second
        // encoder entry under another key. The reader script leaves the cover out of this list and
        // reports it under "pictures".
        EXPECT_EQ(read.value(QStringLiteral("items")).toObject(), (QJsonObject{{QStringLiteral("©nam"), title},
                                                                              {QStringLiteral("©ART"), artist},
                                                                              {QStringLiteral("©alb"), album},
                                                                              {QStringLiteral("©day"), "2026-03-07T09:05:07Z"},
                                                                              {QStringLiteral("©cmt"), comment},
                                                                              {QStringLiteral("©too"), "Velumora"}}));
        EXPECT_EQ(read.value(QStringLiteral("pictures")).toArray(), (QJsonArray{QJsonObject{{"format", 13}, {"size", tagged.cover.size()}}}));
        // AAC is coded in frames of 1024 samples, and 88200 samples do not fill a whole number of
        // them, so the reported length can be a little off. The 0.1 seconds allowed are 4410
        // samples, or about four frames.
        EXPECT_NEAR(read.value(QStringLiteral("seconds")).toDouble(), 2.0, 0.1);
    }
}

TEST_F(RecordingTagsPeer, AFLACFileIsReadByFFmpeg)
{
    expectReadByFFmpeg(taggedFLAC(), QStringLiteral("2026-03-07T09:05:07Z"), QStringLiteral("png"));
    // The capital S sorts before the small c by code point, hence this order.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Song.flac"), QStringLiteral("cover.png")})) << "no temporary file stays";
}

TEST_F(RecordingTagsPeer, AFLACFileIsListedByMetaflacWithPaddingLast)
{
    VELUMORA_SKIP_WITHOUT(QStringList{QStringLiteral("metaflac")});
    const Tagged tagged = taggedFLAC();
    const Output listed = run(PeerTools::findProgram(QStringLiteral("metaflac")), {QStringLiteral("--list"), tagged.file});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList types, lasts;
    for (const QByteArray &line : listed.out.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // From "type: 4 (VORBIS_COMMENT)" the first six characters are cut, and the section after
        // the first space is "(VORBIS_COMMENT)". The picture block has a "type: " line of its own,
        // which adds "(Cover (front))" to the list, so types has one entry more than there are
        // blocks and does not run parallel to lasts.
        if (trimmed.startsWith("type: "))
            types.append(QString::fromUtf8(trimmed.mid(6)).section(u' ', 1));
        else if (trimmed.startsWith("is last: "))
            lasts.append(QString::fromUtf8(trimmed.mid(9)));
    }
    // Fatal, because last() below must not be called on an empty list. The expected listing has
    // the three leading blocks, the picture's own type line and the padding.
    ASSERT_GE(types.size(), 4) << listed.out.toStdString();
    EXPECT_EQ(types.mid(0, 3), (QStringList{"(STREAMINFO)", "(VORBIS_COMMENT)", "(PICTURE)"}));
    EXPECT_EQ(types.last(), QStringLiteral("(PADDING)"));
    EXPECT_EQ(types.count(QStringLiteral("(VORBIS_COMMENT)")), 1);
    // One "true", and that in the final place, means that no earlier block claims to be the last.
    // A reader stops looking for metadata at the block with this flag, so a wrong one would hide
    // the blocks after it.
    EXPECT_EQ(lasts.count(QStringLiteral("true")), 1);
    EXPECT_EQ(lasts.last(), QStringLiteral("true"));
    // metaflac numbers the comments from 0, so TITLE at 0 and COMMENT at 5 match the order of six
    // that the mutagen test below lists in full.
    const QByteArray lines[] = {"comment[0]: TITLE=" + title.toUtf8(), "comment[5]: COMMENT=" + comment.toUtf8(), "vendor string: Velumora",
                                "MIME type: image/png", "type: 3 (Cover (front))"};
    for (const QByteArray &line : lines)
        EXPECT_TRUE(listed.out.contains(line)) << line.toStdString() << " is not in\n" << listed.out.toStdString();
}

TEST_F(RecordingTagsPeer, AFLACFileIsReadByMutagen)
{
    VELUMORA_SKIP_WITHOUT_MUTAGEN();
    const Tagged tagged = taggedFLAC();
    const QJsonObject read = mutagenRead(tagged.file, "flac");
    EXPECT_EQ(read.value(QStringLiteral("vendor")).toString(), QStringLiteral("Velumora"));
    // The list holds pairs rather than an object, so the order of the comments and any repeated
    // key are checked too. The vendor string is kept apart from them in the block and is therefore
    // compared on its own.
    EXPECT_EQ(read.value(QStringLiteral("comments")).toArray(), (QJsonArray{QJsonArray{"TITLE", title},
                                                                              QJsonArray{"DATE", "2026-03-07T09:05:07Z"},
                                                                              QJsonArray{"ENCODER", "Velumora"},
                                                                              QJsonArray{"ARTIST", artist},
                                                                              QJsonArray{"ALBUM", album},
                                                                              QJsonArray{"COMMENT", comment}}));
    EXPECT_EQ(read.value(QStringLiteral("pictures")).toArray(),
              (QJsonArray{QJsonObject{{"mime", "image/png"}, {"type", 3}, {"size", tagged.cover.size()}}}));
    // The limit is tighter than for MPEG-4 because FLAC's STREAMINFO holds the exact number of
    // samples: 88200 / 44100 = 2.0 seconds.
    EXPECT_NEAR(read.value(QStringLiteral("seconds")).toDouble(), 2.0, 0.01);
}

} // namespace
