/*
 * Synthesizes short audio files with ffmpeg and reads their properties with ffprobe, each run as a
 * child process. path turns a kind into a tone expression plus encoder arguments and hands them to
 * make, which returns a cached file or runs ffmpeg. threeSecondMp3 goes through make as well, so
 * it shares the cache. Finished files stay in folder() for later runs. Failures travel back as
 * PeerError, except in threeSecondMp3, which returns empty bytes.
 */
#include "Support/MediaFixtures.h"

#include "Support/PeerProcess.h"
#include "Support/PeerTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double seconds = 2;
// Limit for a single ffmpeg or ffprobe run, so a hanging program fails the call after a minute.
constexpr int timeoutMs = 60000;

// What sets one kind apart: the file extension, the source's rate and layout, and the ffmpeg
// arguments that follow the source.
struct Recipe {
    const char *extension;
    int sampleRate;
    bool surround;
    QStringList encoding;
};

Recipe recipe(MediaFixtures::Kind kind)
{
    using Kind = MediaFixtures::Kind;
    switch (kind) {
    case Kind::mp3:
        return {"mp3", 44100, false, {"-c:a", "libmp3lame", "-b:a", "128k"}};
    case Kind::aacAdts:
        return {"aac", 44100, false, {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}};
    case Kind::oggVorbis:
        return {"ogg", 44100, false, {"-c:a", "libvorbis", "-b:a", "128k", "-f", "ogg"}};
    case Kind::oggOpus:
        return {"opus", 48000, false, {"-c:a", "libopus", "-b:a", "96k", "-f", "ogg"}};
    case Kind::flac:
        return {"flac", 44100, false, {"-c:a", "flac", "-f", "flac"}};
    case Kind::aacSurround:
        return {"aac", 48000, true, {"-c:a", "aac", "-b:a", "320k", "-f", "adts"}};
    case Kind::mpegTsAac:
        return {"ts", 48000, false, {"-c:a", "aac", "-b:a", "128k", "-f", "mpegts"}};
    case Kind::mpegTsMp2:
        return {"ts", 48000, false, {"-c:a", "mp2", "-b:a", "192k", "-f", "mpegts"}};
    }
    // Reached only by a value outside the enum. The switch has no default label, so compilers that
    // check enum switches can report a kind left out.
    return {"mp3", 44100, false, {}};
}

} // namespace

QStringList MediaFixtures::programs()
{
    return {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")};
}

QString MediaFixtures::folder()
{
    return QStringLiteral(VELUMORA_BINARY_DIR "/test-media");
}

const char *MediaFixtures::name(Kind kind)
{
    switch (kind) {
    case Kind::mp3:
        return "mp3";
    case Kind::aacAdts:
        return "aac-adts";
    case Kind::oggVorbis:
        return "ogg-vorbis";
    case Kind::oggOpus:
        return "ogg-opus";
    case Kind::flac:
        return "flac";
    case Kind::aacSurround:
        return "aac-surround";
    case Kind::mpegTsAac:
        return "mpegts-aac";
    case Kind::mpegTsMp2:
        return "mpegts-mp2";
    }
    return "unknown";
}

// The length of the list is also the channel count, because path writes one expression per
// frequency. It must therefore agree with the layout path names: two for stereo, six for 5.1.
QList<double> MediaFixtures::toneFrequencies(Kind kind)
{
    // 5.1 in ffmpeg's order: front left, front right, centre, low frequencies, back left, back right.
    if (recipe(kind).surround)
        return {440, 660, 550, 110, 770, 880};
    return {440, 660};
}

Expected<QString, PeerError> MediaFixtures::path(Kind kind)
{
    const Recipe r = recipe(kind);
    QStringList expressions;
    for (const double frequency : toneFrequencies(kind))
        expressions << QStringLiteral("0.5*sin(2*PI*%1*t)").arg(frequency);
    // aevalsrc takes one expression per channel, separated by "|". For mp3 the result is
    // "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):c=stereo:s=44100:d=2".
    const QString source = QStringLiteral("aevalsrc=%1:c=%2:s=%3:d=%4")
                               .arg(expressions.join(u'|'), r.surround ? QStringLiteral("5.1") : QStringLiteral("stereo"))
                               .arg(r.sampleRate)
                               .arg(seconds);
    return make(QString::fromLatin1(name(kind)), QString::fromLatin1(r.extension),
                QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source} + r.encoding);
}

Expected<QString, PeerError> MediaFixtures::make(const QString &fixtureName, const QString &extension,
                                               const QStringList &ffmpegArguments)
{
    // The key is the first 10 hex digits of a SHA-1 over the arguments. Joining with a null
    // character keeps the boundaries, so "-b 1" as one argument and "-b", "1" as two give
    // different keys. The output path is not hashed, which lets the key be part of it.
    const QByteArray key = QCryptographicHash::hash(ffmpegArguments.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1)
                               .toHex()
                               .left(10);
    const QString target = QDir(folder()).filePath(QStringLiteral("%1-%2.%3").arg(fixtureName, QString::fromLatin1(key), extension));
    // size() is 0 for an absent file too, so a missing and an empty target are both made again. A
    // hit returns before ffmpeg is looked up.
    if (QFileInfo(target).size() > 0)
        return target;

    const QString program = PeerTools::findProgram(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("ffmpeg")}));
    if (!QDir().mkpath(folder()))
        return peerFailure(QStringLiteral("cannot create %1").arg(folder()));

    // Another test process may be making the same file: each writes its own, the renames are atomic.
    const QString partial = QDir(folder()).filePath(
        QStringLiteral("%1-%2.partial-%3.%4").arg(fixtureName, QString::fromLatin1(key), PeerTools::randomToken(8), extension));
    PeerProcess ffmpeg(QStringLiteral("ffmpeg making %1").arg(fixtureName));
    // The output goes last, after the options that apply to it. Its name still ends in the real
    // extension, from which ffmpeg picks the container when no -f is given, as for mp3.
    if (auto started = ffmpeg.start(program, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                                                         QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")}
                                                 + ffmpegArguments + QStringList{partial});
        !started)
        return peerFailure(started.error());
    const bool ended = ffmpeg.waitForExit(timeoutMs);
    // The exit code is looked at only once the process has ended. An empty output counts as a
    // failure even when ffmpeg reports success.
    if (!ended || ffmpeg.exitCode() != 0 || QFileInfo(partial).size() == 0) {
        // Described before kill(), so the message tells of the run as it failed and not of its
        // being stopped.
        const QString failure = ffmpeg.describe();
        ffmpeg.kill();
        QFile::remove(partial);
        return peerFailure(QStringLiteral("cannot make %1: %2").arg(fixtureName, failure));
    }
    // Both names lie in the same folder, so the rename stays within one file system. On POSIX it
    // replaces an existing target, so when two processes finish the same recipe the later file
    // takes the place of the earlier one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return peerFailure(QStringLiteral("cannot move %1 into place").arg(target));
    }
    return target;
}

QByteArray MediaFixtures::threeSecondMp3()
{
    const auto file = make(QStringLiteral("check-sine-3s"), QStringLiteral("mp3"),
                           {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=3"),
                            QStringLiteral("-b:a"), QStringLiteral("128k")});
    // The reason is dropped here: callers cannot tell a missing ffmpeg from a failed run or an
    // unreadable file.
    if (!file)
        return {};
    QFile mp3(*file);
    return mp3.open(QIODevice::ReadOnly) ? mp3.readAll() : QByteArray();
}

Expected<MediaFixtures::Probe, PeerError> MediaFixtures::probe(const QString &path)
{
    const QString program = PeerTools::findProgram(QStringLiteral("ffprobe"));
    if (program.isEmpty())
        return peerFailure(PeerTools::missingProgramMessage({QStringLiteral("ffprobe")}));
    // The folder and the report in it are deleted when this function returns, so the report is
    // read in full before then.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/velumora-probe-XXXXXX"));
    const QString report = scratch.filePath(QStringLiteral("probe.json"));
    PeerProcess ffprobe(QStringLiteral("ffprobe of %1").arg(path));
    PeerProcess::Options options;
    options.standardOutputFile = report;
    if (auto started = ffprobe.start(program,
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                      QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                                      QStringLiteral("-select_streams"), QStringLiteral("a:0"), path},
                                     options);
        !started)
        return peerFailure(started.error());
    if (!ffprobe.waitForExit(timeoutMs) || ffprobe.exitCode() != 0)
        return peerFailure(QStringLiteral("ffprobe failed: %1").arg(ffprobe.describe()));

    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return peerFailure(QStringLiteral("ffprobe wrote no report"));
    // Text that is not JSON gives an empty object, which ends in the "no audio stream" failure
    // below.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    if (streams.isEmpty())
        return peerFailure(QStringLiteral("ffprobe found no audio stream in %1").arg(path));
    const QJsonObject stream = streams.first().toObject();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    Probe probe;
    probe.format = format.value(QStringLiteral("format_name")).toString();
    probe.codec = stream.value(QStringLiteral("codec_name")).toString();
    probe.channels = stream.value(QStringLiteral("channels")).toInt();
    // ffprobe writes the sample rate and the duration as JSON strings but the channel count as a
    // number. Calling toInt() directly on the string value would give 0. A missing duration
    // becomes an empty string and so 0 seconds.
    probe.sampleRate = stream.value(QStringLiteral("sample_rate")).toString().toInt();
    probe.seconds = format.value(QStringLiteral("duration")).toString().toDouble();
    return probe;
}
