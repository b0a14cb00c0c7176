#pragma once

// A recorder fed a file's bytes in scripted chunks with scripted events, as an engine would, on a
// clock that follows the audio; what it logs, reports and finishes is collected on the main thread.

#include "Velumora/Recording/AudioRecorder.h"

#include "Support/FFmpeg.h"
#include "Support/MediaFixtures.h"
#include "Support/PeerTools.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace RecorderTesting {

// 12 seconds of a tone, made by ffmpeg as a live source would send it (no ID3 tag, no Xing frame).
struct Source {
    const char *name;
    StreamCodec codec;
    const char *extension;
    QStringList encoding;
};

inline const Source &source(StreamCodec codec)
{
    static const QList<Source> sources{
        {"mp3", StreamCodec::mp3, "mp3", {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3"}},
        {"adts", StreamCodec::aac, "aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}},
        {"vorbis", StreamCodec::ogg, "ogg", {"-c:a", "libvorbis", "-b:a", "128k", "-f", "ogg"}},
        {"opus", StreamCodec::opus, "opus", {"-c:a", "libopus", "-b:a", "96k", "-f", "ogg"}},
        {"flac", StreamCodec::flac, "flac", {"-c:a", "flac", "-f", "flac"}},
    };
    for (const Source &s : sources)
        if (s.codec == codec)
            return s;
    return sources.first();
}

inline constexpr double sourceSeconds = 12.0;

// With `onAirSeconds`, the stream's clock starts there, as a live stream's does for a listener who
// joins it that long after it went on air (an Ogg stream's positions count from there).
inline QByteArray sourceBytes(StreamCodec codec, int onAirSeconds = 0)
{
    const Source &s = source(codec);
    QStringList encoding = s.encoding;
    if (onAirSeconds > 0)
        encoding = QStringList{"-output_ts_offset", QString::number(onAirSeconds)} + encoding;
    const QString name = QStringLiteral("recorder-") + QLatin1String(s.name)
                         + (onAirSeconds > 0 ? QStringLiteral("-on-air-") + QString::number(onAirSeconds) : QString());
    const auto path = MediaFixtures::make(name, QLatin1String(s.extension),
                                          QStringList{"-f", "lavfi", "-i", "sine=f=440:r=44100:d=12", "-ac", "2"} + encoding);
    if (!path) {
        ADD_FAILURE() << path.error();
        return {};
    }
    QFile file(*path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline Station station(const QString &id = QStringLiteral("station-1"), const QString &name = QStringLiteral("Радіо Тест"))
{
    Station s;
    s.id = id;
    s.name = name;
    s.streams = {QUrl(QStringLiteral("http://127.0.0.1:1/live"))};
    s.homepage = QUrl(QStringLiteral("https://radio.example/"));
    return s;
}

inline TrackInfo track(const QString &title, const QString &artist = QStringLiteral("Артист"))
{
    return TrackInfo{artist, title};
}

// ffmpeg's complaints about a file; empty when it decodes cleanly.
inline QString decodeErrors(const QString &path)
{
    return FFmpeg::run({"-v", "error", "-i", path, "-f", "null", "-"});
}

// The length of the audio ffmpeg decodes from a file, by the samples it puts out.
inline double decodedSeconds(const QString &path)
{
    QProcess process;
    process.start(PeerTools::findProgram(QStringLiteral("ffmpeg")),
                  {"-v", "error", "-nostdin", "-i", path, "-vn", "-ac", "1", "-ar", "48000", "-f", "s16le", "-"});
    process.waitForFinished(60000);
    return double(process.readAllStandardOutput().size()) / 2.0 / 48000.0;
}

inline QJsonObject ffprobe(const QString &path)
{
    QProcess process;
    process.start(PeerTools::findProgram(QStringLiteral("ffprobe")),
                  {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path});
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

inline double probedSeconds(const QString &path)
{
    return ffprobe(path).value("format").toObject().value("duration").toString().toDouble();
}

inline QString probedTag(const QString &path, const QString &key)
{
    const QJsonObject format = ffprobe(path).value("format").toObject();
    const QJsonObject tags = format.value("tags").toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    // Ogg and FLAC keep their comments with the stream.
    const QJsonObject streamTags = ffprobe(path).value("streams").toArray().at(0).toObject().value("tags").toObject();
    for (auto it = streamTags.begin(); it != streamTags.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return {};
}

// Audio files under a folder, by path.
inline QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    found.sort();
    return found;
}

// One scripted step: an event handed on once the feed has reached `at` bytes of the audio.
struct Step {
    qint64 at = 0;
    std::function<void(AudioRecorder &)> action;
};

class Harness {
    // First, so that the recorder's clock and holds outlive it.
    mutable std::mutex m_mutex;
    QDateTime m_now = QDateTime(QDate(2026, 12, 27), QTime(10, 0, 0));
    std::atomic<int> m_holds{0};
    std::atomic<int> m_awake{0};

    std::shared_ptr<void> hold()
    {
        ++m_holds;
        ++m_awake;
        return std::shared_ptr<void>(static_cast<void *>(this), [this](void *) { --m_awake; });
    }

public:
    explicit Harness(bool scheduled = false)
        : recorder(scheduled, AudioRecorder::Environment{[this] { return now(); }, [this] { return hold(); }})
    {
        recorder.onLog = [this](const QString &line) { logs.append(line); };
        recorder.onFinished = [this](const RecordedTrack &record) { finished.append(record.toJson()); };
        recorder.onStatus = [this](const Recorder::Status &status) { statuses.append(status); };
    }

    // What the recorder still hands to the main thread refers to this harness: it is taken now.
    ~Harness() { settle(); }
    Harness(const Harness &) = delete;
    Harness &operator=(const Harness &) = delete;

    AudioRecorder::Options options(RecordingFormat format = RecordingFormat::original, bool split = true) const
    {
        return AudioRecorder::Options{folder.path(), QStringLiteral("%station%/%time% %track%"), split, format, std::nullopt};
    }

    void connect(const Station &s, StreamCodec codec)
    {
        recorder.handle(PlaybackEngine::RawStation{s});
        recorder.handle(PlaybackEngine::RawStream{codec, PlaybackEngine::StreamInfo{s.streams.first(), {}, {}, {}}});
    }

    // Feeds the bytes in chunks of the sizes (cycled), running each step once the bytes before
    // its position are fed; the clock moves with the audio.
    void feed(const QByteArray &bytes, const QList<qsizetype> &sizes, QList<Step> steps = {}, double seconds = sourceSeconds)
    {
        std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.at < b.at; });
        qsizetype next = 0;
        qint64 at = 0;
        const QDateTime base = now();
        for (qsizetype i = 0; at < bytes.size(); ++i) {
            while (next < steps.size() && steps.at(next).at <= at) {
                setNow(base.addMSecs(qint64(seconds * 1000.0 * double(at) / double(bytes.size()))));
                steps.at(next++).action(recorder);
            }
            const qsizetype size = std::min<qsizetype>(sizes.at(i % sizes.size()), bytes.size() - at);
            recorder.handle(PlaybackEngine::RawAudio{bytes.mid(at, size)});
            at += size;
            // The clock moves only once the recorder has taken the chunk (tiny chunks in batches).
            if (size >= 64 || i % 64 == 0)
                recorder.waitUntilIdle();
            setNow(base.addMSecs(qint64(seconds * 1000.0 * double(at) / double(bytes.size()))));
        }
        for (; next < steps.size(); ++next)
            steps.at(next).action(recorder);
        settle();
    }

    // Lets the recorder finish its queue and the main thread take what it handed over.
    void settle()
    {
        recorder.waitUntilIdle();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    QDateTime now() const
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void setNow(const QDateTime &value)
    {
        std::lock_guard lock(m_mutex);
        m_now = value;
    }

    [[nodiscard]] int holds() const { return m_holds.load(); }
    [[nodiscard]] bool awake() const { return m_awake.load() > 0; }

    [[nodiscard]] QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : logs)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

    QTemporaryDir folder;
    QStringList logs;
    QList<QJsonObject> finished;
    QList<Recorder::Status> statuses;
    // Last so that it stops before what its callbacks touch goes.
    AudioRecorder recorder;

};

} // namespace RecorderTesting
