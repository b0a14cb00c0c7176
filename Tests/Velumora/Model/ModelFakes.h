#pragma once

// Stand-ins for what the model's tests do not run for real: an engine that records commands and
// whose reports the test sends, a hot-key centre that counts registrations, a recorder that
// counts raw events, and a settings suite in a folder of the test's own.

#include "Platform/UserDefaults.h"
#include "Velumora/Model/Parts/ScheduledRun.h"
#include "Velumora/Model/Ports/HotKeyCenter.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Recorder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <utility>
#include <memory>

class FakePlaybackEngine final : public PlaybackEngine {
public:
    void setOnStatus(std::function<void(const Status &)> callback) override { onStatus = std::move(callback); }
    void setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback) override { onTrack = std::move(callback); }
    void setOnStreamInfo(std::function<void(const StreamInfo &)> callback) override { onStreamInfo = std::move(callback); }
    void setOnLog(std::function<void(const QString &)> callback) override { onLog = std::move(callback); }
    void setOnRaw(std::function<void(const RawEvent &)> callback) override { onRaw = std::move(callback); }

    [[nodiscard]] bool isSilent() const override { return silent; }
    void play(const Station &station) override { played.append(station); }
    void stop() override { ++stops; }
    void setOutput(const std::optional<OutputDevice> &device) override { outputs.append(device); }

    void setUserVolume(float volume) override
    {
        m_userVolume = volume;
        volumes.append(volume);
    }
    [[nodiscard]] float userVolume() const override { return m_userVolume; }
    void setFadeFactor(float factor) override { m_fadeFactor = factor; }
    [[nodiscard]] float fadeFactor() const override { return m_fadeFactor; }
    void setEqualizer(const std::optional<QList<float>> &gains) override { equalizers.append(gains); }
    [[nodiscard]] double queuedSeconds() const override { return 0; }
    [[nodiscard]] std::optional<SpectrumMeter::RecentAudio> recentAudio(double seconds, double minimum) override
    {
        audioRequests.append({seconds, minimum});
        return audio;
    }

    std::function<void(const Status &)> onStatus;
    std::function<void(const std::optional<TrackInfo> &)> onTrack;
    std::function<void(const StreamInfo &)> onStreamInfo;
    std::function<void(const QString &)> onLog;
    std::function<void(const RawEvent &)> onRaw;

    QList<Station> played;
    int stops = 0;
    QList<std::optional<OutputDevice>> outputs;
    QList<float> volumes;
    QList<std::optional<QList<float>>> equalizers;
    // What the output has heard lately, and what was asked of it.
    bool silent = false;
    std::optional<SpectrumMeter::RecentAudio> audio;
    QList<std::pair<double, double>> audioRequests;

private:
    float m_userVolume = 1.0F;
    float m_fadeFactor = 1.0F;
};

class FakeHotKeyCenter final : public HotKeyCenter {
public:
    [[nodiscard]] bool isPaused() const override { return paused; }
    // As the desktop's: a change only, and a resume registers again.
    void setPaused(bool value) override
    {
        if (value == paused)
            return;
        paused = value;
        ++pauseChanges;
        if (!value)
            (void)apply();
    }
    [[nodiscard]] QSet<HotKeyAction> apply() override
    {
        ++applied;
        QSet<HotKeyAction> taken;
        for (auto it = keys().constBegin(); it != keys().constEnd(); ++it)
            if (refused.contains(it.value()))
                taken.insert(it.key());
        return taken;
    }

    bool paused = false;
    int pauseChanges = 0;
    int applied = 0;
    QSet<HotKey> refused;
};

// Counts its set-ups and keeps the plain notifications it was asked to post.
class FakeNotifier final : public Notifier {
public:
    void setUp() override { ++setUps; }
    void post(const QString &title, const QString &body) override { posts.append({title, body}); }
    int setUps = 0;
    QList<std::pair<QString, QString>> posts;
};

class FakeRecorder final : public Recorder {
public:
    void handle(const PlaybackEngine::RawEvent &) override { ++events; }
    void start(const Options &options, const Station &station) override { starts.append({options, station}); }
    void stop() override { ++stops; }
    void saveSong(const Options &options) override { songs.append(options); }
    [[nodiscard]] QList<RecordedTrack> finishAll() override
    {
        ++finishes;
        return std::exchange(open, {});
    }

    std::atomic<int> events{0};
    QList<std::pair<Options, Station>> starts;
    int stops = 0;
    QList<Options> songs;
    int finishes = 0;
    // What finishAll hands back, once.
    QList<RecordedTrack> open;
};

// A scheduled run that records nothing, for what only counts runs.
inline std::shared_ptr<ScheduledRun> idleScheduledRun(QUuid id = QUuid::createUuid())
{
    return std::make_shared<ScheduledRun>(id, Station{}, DateInterval{}, std::make_shared<FakePlaybackEngine>(), std::make_shared<Recorder>());
}

// A settings file in a temporary folder, written before the suite reads it.
class SettingsFile {
public:
    SettingsFile() : m_path(m_dir.filePath(QStringLiteral("settings.json"))) {}

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] QString folder() const { return m_dir.path(); }

    void write(const QJsonObject &values) const { writeBytes(QJsonDocument(values).toJson()); }
    void writeBytes(const QByteArray &bytes) const
    {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // What the file holds now; an empty object when it does not read.
    [[nodiscard]] QJsonObject read() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    [[nodiscard]] std::shared_ptr<UserDefaults> suite() const { return std::make_shared<UserDefaults>(m_path); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The stored form of bytes in a settings file.
inline QJsonObject storedData(const QByteArray &bytes)
{
    return QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}};
}
