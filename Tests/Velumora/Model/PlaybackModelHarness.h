#pragma once

// A model on a clock the test moves, with an engine whose reports the test sends, a temporary
// data folder and a Last.fm stand-in that records what ended: for the playback, log, history and
// sleep-timer tests.

#include "ManualServiceClock.h"
#include "ModelFakes.h"
#include "WholeModel.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/RadioBrowserClient.h"
#include "Velumora/Model/Ports/Scrobbler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// An engine that records commands and the fade factors it was given, with queued audio the test
// sets.
class FadingEngine final : public PlaybackEngine {
public:
    void setOnStatus(std::function<void(const Status &)> callback) override { onStatus = std::move(callback); }
    void setOnTrack(std::function<void(const std::optional<TrackInfo> &)> callback) override { onTrack = std::move(callback); }
    void setOnStreamInfo(std::function<void(const StreamInfo &)> callback) override { onStreamInfo = std::move(callback); }
    void setOnLog(std::function<void(const QString &)> callback) override { onLog = std::move(callback); }
    void setOnRaw(std::function<void(const RawEvent &)>) override {}

    [[nodiscard]] bool isSilent() const override { return silent; }
    void play(const Station &station) override { played.append(station); }
    void stop() override { ++stops; }
    void setOutput(const std::optional<OutputDevice> &) override {}
    void setUserVolume(float volume) override { m_userVolume = volume; }
    [[nodiscard]] float userVolume() const override { return m_userVolume; }
    void setFadeFactor(float factor) override
    {
        m_fadeFactor = factor;
        fades.append(factor);
    }
    [[nodiscard]] float fadeFactor() const override { return m_fadeFactor; }
    void setEqualizer(const std::optional<QList<float>> &) override {}
    [[nodiscard]] double queuedSeconds() const override { return queued; }
    [[nodiscard]] std::optional<SpectrumMeter::RecentAudio> recentAudio(double, double) override { return std::nullopt; }

    std::function<void(const Status &)> onStatus;
    std::function<void(const std::optional<TrackInfo> &)> onTrack;
    std::function<void(const StreamInfo &)> onStreamInfo;
    std::function<void(const QString &)> onLog;

    bool silent = false;
    double queued = 0;
    QList<Station> played;
    int stops = 0;
    QList<float> fades;

private:
    float m_userVolume = 1.0F;
    float m_fadeFactor = 1.0F;
};

class EndedTracks final : public Scrobbler {
public:
    void trackEnded(const PlayedTrack &track, bool finished) override { ended.append({track, finished}); }
    QList<std::pair<PlayedTrack, bool>> ended;
};

class ClickedDirectory final : public RadioBrowserClient {
public:
    void click(const QString &uuid, std::function<void(const std::optional<QUrl> &)> done) override
    {
        clicked.append(uuid);
        if (done)
            done(std::nullopt);
    }
    QStringList clicked;
};

inline Station makeStation(const QString &id, const QString &name, bool featured = false)
{
    Station s;
    s.id = id;
    s.name = name;
    s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
    s.featured = featured;
    return s;
}

class PlaybackModelTest : public testing::Test {
protected:
    using ms = std::chrono::milliseconds;

    void SetUp() override { ASSERT_TRUE(m_data.isValid()); }

    AppModel::Services services()
    {
        AppModel::Services s;
        // The tick is real time; the tests that want it shorten it.
        s.tickInterval = tickInterval;
        s.clock = &clock;
        s.now = [this] { return clock.now(); };
        s.copyText = [this](const QString &text) { copied.append(text); };
        s.locale = [] { return QLocale(QLocale::Ukrainian, QLocale::Ukraine); };
        s.directory = directory;
        s.makeScrobbler = [this](const std::optional<QString> &) {
            scrobbler = std::make_shared<EndedTracks>();
            return scrobbler;
        };
        s.makeRecorder = [](bool) { return std::make_shared<FakeRecorder>(); };
        return s;
    }
    std::shared_ptr<LibraryStore> makeStore()
    {
        store = std::make_shared<LibraryStore>(m_data.path(), ms(1));
        written = std::make_unique<QSignalSpy>(store.get(), &LibraryStore::fileWritten);
        return store;
    }
    // A model with the fake engine (none when withEngine is false) and, when withStore, a store.
    std::unique_ptr<AppModel> makeModel(bool withEngine = true, bool withStore = true, StationCatalog catalog = StationCatalog())
    {
        if (withEngine && !engine)
            engine = std::make_shared<FadingEngine>();
        auto model = std::make_unique<AppModel>(std::move(catalog), settings.suite(), withEngine ? engine : nullptr,
                                                withStore ? makeStore() : nullptr, services());
        // The start's library save and the queued schedule check are out of the way.
        QCoreApplication::processEvents();
        if (written)
            written->clear();
        return model;
    }

    // Moves the clock on in steps, running what falls due at each.
    void advance(ms by, ms step = ms(100))
    {
        QCoreApplication::processEvents();
        while (by > ms(0)) {
            const ms now = std::min(by, step);
            clock.advance(now);
            QCoreApplication::processEvents();
            by -= now;
        }
    }

    [[nodiscard]] int writesOf(const QString &name) const
    {
        int count = 0;
        if (written)
            for (const auto &arguments : *written)
                count += arguments.at(0).toString() == name ? 1 : 0;
        return count;
    }
    [[nodiscard]] QJsonObject fileJson(const QString &name) const
    {
        QFile file(QDir(m_data.path()).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto json = DataFile::decoded(file.readAll());
        return json ? json->toObject() : QJsonObject();
    }
    [[nodiscard]] bool fileExists(const QString &name) const { return QFile::exists(dataPath(name)); }
    [[nodiscard]] QString dataPath(const QString &name) const { return QDir(m_data.path()).filePath(name); }

    // A running history entry of the title on the current station, as a title change opens it.
    // The title change opens it and saves the history once the quiet period has passed; that
    // write is let through and forgotten, so tests count what follows.
    void openEntry(AppModel &model, const TrackInfo &title)
    {
        model.player()->setTrack(title);
        if (!model.listening()->history().current()) {
            TrackHistory history = model.listening()->history();
            history.begin(title, model.player()->currentStation()->id, model.player()->currentStation()->name, model.now(), model.player()->trackSource(), std::nullopt);
            model.listening()->setHistory(history);
            model.listening()->setCurrentPlayID(model.listening()->history().current()->id);
        }
        advance(model.listening()->timings().historySaveDelay);
        QCoreApplication::processEvents();
        if (written)
            written->clear();
    }
    // Seconds credited to the station on any day.
    [[nodiscard]] static double credited(const AppModel &model, const QString &stationID)
    {
        double seconds = 0;
        for (const auto &day : model.listening()->stats().days)
            seconds += day.value(stationID);
        return seconds;
    }

    ManualServiceClock clock;
    ms tickInterval = std::chrono::hours(1);
    SettingsFile settings;
    std::shared_ptr<FadingEngine> engine;
    std::shared_ptr<ClickedDirectory> directory = std::make_shared<ClickedDirectory>();
    std::shared_ptr<EndedTracks> scrobbler;
    std::shared_ptr<LibraryStore> store;
    std::unique_ptr<QSignalSpy> written;
    QStringList copied;

private:
    QTemporaryDir m_data;
};
