/*
 * The fakes and the model meet in makeModel(): it builds an AppModel from services(), which hands
 * over the same shared objects the fixture keeps, so a test can inspect or answer them while the
 * model runs. Requests that reach a held fake are stored with their callback and wait for
 * answer(index), counted in order of arrival. Titles enter through the fake engine's onTrack,
 * while play() sets the station and state on the player directly. The model is null until
 * makeModel() has run, so play() and lastLogLine() must come after it.
 */
#pragma once

// What the title and recognition tests of the model share: services that answer only when the
// test says (details lookup, covers, recognizer), a notifier, a scrobbler and a Now Playing display
// that record what reached them, a clock the test moves, short waits, and a picture folder of the
// test's own.

#include "ManualServiceClock.h"
#include "ModelFakes.h"
#include "WholeModel.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/CoverImages.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/Recognizer.h"
#include "Velumora/Model/Ports/Scrobbler.h"
#include "Velumora/Model/Ports/TrackDetailsLookup.h"
#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/NotificationPictures.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class HeldLookup final : public TrackDetailsLookup {
public:
    struct Request {
        TrackInfo track;
        Done done;
    };
    // The callback is stored and not called, so for the model the lookup stays in flight until
    // answer() runs. Requests are never removed, which keeps their indexes stable.
    void details(const TrackInfo &track, Done done) override { requests.append({track, std::move(done)}); }
    // Answers the request; each answers once.
    void answer(qsizetype index, const std::optional<TrackDetails> &details)
    {
        // The callback moves to a local before it is called: running it may make the model ask
        // again, and that append can reallocate the list. The emptied slot is what makes a second
        // answer fail. ASSERT_TRUE leaves only this helper, so the calling test goes on after the
        // failure.
        Done done = std::exchange(requests[index].done, nullptr);
        ASSERT_TRUE(done) << "request " << index << " answered twice";
        done(details);
    }
    QList<Request> requests;
};

class HeldCovers final : public CoverImages {
public:
    struct Request {
        QUrl address;
        int minimumPixels = 0;
        Done done;
    };
    void image(const QUrl &address, int minimumPixels, Done done) override
    {
        requests.append({address, minimumPixels, std::move(done)});
    }
    void answer(qsizetype index, const QImage &image)
    {
        Done done = std::exchange(requests[index].done, nullptr);
        ASSERT_TRUE(done) << "cover " << index << " answered twice";
        done(image);
    }
    QList<Request> requests;
};

class HeldRecognizer final : public Recognizer {
public:
    struct Request {
        QList<float> samples;
        double sampleRate = 0;
        Done done;
    };
    void recognize(const QList<float> &samples, double sampleRate, Done done) override
    {
        requests.append({samples, sampleRate, std::move(done)});
    }
    // A service is set up unless a test says otherwise; a token given is taken as it is.
    [[nodiscard]] bool isConfigured() const override { return configured; }
    [[nodiscard]] QUrl tokenPage() const override { return tokenPageAddress; }
    // A refused token changes nothing and notifies nobody. An accepted one is recorded even when
    // empty: "abc" and then "" leaves two tokens and configured false.
    bool setToken(const QString &token) override
    {
        if (!acceptsTokens)
            return false;
        tokens.append(token);
        configured = !token.isEmpty();
        // Called after configured has its new value, so a listener that asks isConfigured() from
        // the callback gets the new answer. The callback may be unset.
        if (onConfigurationChanged)
            onConfigurationChanged();
        return true;
    }
    void answer(qsizetype index, const RecognitionResult &result)
    {
        Done done = std::exchange(requests[index].done, nullptr);
        ASSERT_TRUE(done) << "recognition " << index << " answered twice";
        done(result);
    }
    QList<Request> requests;
    bool configured = true;
    bool acceptsTokens = true;
    QStringList tokens;
    QUrl tokenPageAddress = QUrl(QStringLiteral("https://tokens.example/"));
};

class RecordingNotifier final : public Notifier {
public:
    struct Post {
        TrackInfo track;
        Station station;
        std::optional<QString> picture;
        QImage pictureImage; // read when posted: the file may be gone later
        bool canSave = false;
    };
    void postTrack(const TrackInfo &track, const Station &station, const std::optional<QString> &picture, bool canSave) override
    {
        // A null pictureImage has two causes: no picture was given, or its file could not be read.
        // Check picture to tell them apart.
        posts.append({track, station, picture, picture ? QImage(*picture) : QImage(), canSave});
    }
    // Removal is only counted. The posts stay, so the list is the whole history and not what would
    // still be on screen.
    void removeTrackNotifications() override { ++removals; }
    QList<Post> posts;
    int removals = 0;
};

class RecordingScrobbler final : public Scrobbler {
public:
    void nowPlaying(const PlayedTrack &track) override { playing.append(track); }
    void trackEnded(const PlayedTrack &track, bool finished) override { ended.append({track, finished}); }
    QList<PlayedTrack> playing;
    QList<std::pair<PlayedTrack, bool>> ended;
};

class CountingNowPlaying final : public NowPlaying {
public:
    void update() override { ++updates; }
    int updates = 0;
};

inline QImage filledImage(QColor color, int side = 32)
{
    // A QImage made from a size holds uninitialised pixels, so the fill is needed before any pixel
    // is compared.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

class TrackModelTest : public testing::Test {
protected:
    using Timings = Recognition::Timings;

    void SetUp() override
    {
        // A temporary folder can fail to be created. A fatal failure in SetUp makes the test
        // framework skip the test body, so no test runs against an invalid path.
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_runtime.isValid());
    }

    // Waits of a few milliseconds; the intervals compared with the clock keep their values.
    static TrackFlow::Timings shortFlowTimings()
    {
        using namespace std::chrono_literals;
        TrackFlow::Timings timings;
        timings.notificationWait = 150ms;
        return timings;
    }
    static Timings shortTimings()
    {
        using namespace std::chrono_literals;
        Timings timings;
        timings.recognitionTimeout = 150ms;
        timings.soundStep = 5ms;
        timings.soundWait = 100ms;
        return timings;
    }

    AppModel::Services services()
    {
        AppModel::Services s;
        // The tick stays out of the way: tests call what it calls.
        s.tickInterval = std::chrono::hours(1);
        // Reads the fixture's time at each call, so advance() also reaches a model that was built
        // earlier.
        s.now = [this] { return now; };
        // Whatever argument the model passes, it gets the same recorder, so one list holds
        // everything.
        s.makeScrobbler = [this](const std::optional<QString> &) { return scrobbler; };
        s.notifier = notifier;
        s.lookup = lookup;
        s.images = covers;
        s.recognizer = recognizer;
        return s;
    }

    // A model with the fake engine (or none) and a store in the test's folder when asked.
    void makeModel(bool withEngine = true, bool withStore = false)
    {
        // Without a store both store and written stay null, so writesOf() may be used only after
        // makeModel(…, true). The spy is attached before the model exists and therefore also
        // counts writes made while the model is being built.
        if (withStore) {
            store = std::make_shared<LibraryStore>(m_data.path(), std::chrono::milliseconds(20));
            written = std::make_unique<QSignalSpy>(store.get(), &LibraryStore::fileWritten);
        }
        model = std::make_unique<AppModel>(StationCatalog(), m_settings.suite(), withEngine ? engine : nullptr, store, services());
        // The model is already constructed here; the short values apply to the waits a test starts
        // afterwards.
        model->recognition()->setTimings(shortTimings());
        model->trackFlow()->setTimings(shortFlowTimings());
        pictures = std::make_shared<NotificationPictures>(m_runtime.path());
        model->trackFlow()->setNotificationPictures(pictures);
        model->trackFlow()->setStationPicture([this](const Station &, int size) {
            // The picture is 32 pixels wide whatever size was asked for; the size itself is only
            // recorded.
            stationPictureSizes.append(size);
            return filledImage(Qt::blue);
        });
        model->trackFlow()->setApplicationIsActive([this] { return applicationActive; });
        model->setNowPlaying(nowPlaying);
        // The cache is passed as a plain pointer. It is declared before the model and so is
        // destroyed after it.
        model->trackFlow()->setLogoCache(&logoCache);
    }

    static Station station(const QString &id, const QString &name)
    {
        Station s;
        s.id = id;
        s.name = name;
        // The loopback host keeps a stream that is really opened from leaving the machine, and the
        // id in the path gives each id its own address.
        s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
        return s;
    }

    // The station plays, as the engine's reports would make it.
    void play(const Station &playing = station(QStringLiteral("st.one"), QStringLiteral("Перша")))
    {
        // The station is set before the state, so whatever reacts to playing already finds the
        // right station.
        model->player()->setCurrentStation(playing);
        model->player()->setState(PlaybackState::playing);
    }
    // The station's own title report.
    void title(const QString &artist, const QString &name) { engine->onTrack(TrackInfo{artist, name}); }
    // Passes no artist at all, which is distinct from an empty one; noTitle() goes further and
    // passes no track.
    void titleWithoutArtist(const QString &name) { engine->onTrack(TrackInfo{std::nullopt, name}); }
    void noTitle() { engine->onTrack(std::nullopt); }

    // Moves only the value read as the current time. The short waits above run in real time and
    // are not ended by this.
    void advance(std::chrono::seconds by) { now = now.addSecs(by.count()); }

    [[nodiscard]] QString picturesFolder() const
    {
        return QDir(m_runtime.path()).filePath(QStringLiteral("velumora/pictures"));
    }
    // Hidden and system entries are included so that leftovers such as dot files are seen too. A
    // folder that does not exist also gives an empty list.
    [[nodiscard]] QStringList pictureFiles() const { return QDir(picturesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // The newest log line without the time stamp the log may put before it.
    [[nodiscard]] QString lastLogLine() const
    {
        // Removes one leading bracketed part: "[12:00:30] Playing" becomes "Playing", and a line
        // without one is unchanged. A message that itself starts with brackets would lose them
        // when no stamp comes before it.
        static const QRegularExpression stamp(QStringLiteral("^\\[[^\\]]*\\] "));
        return model->eventLog()->logLines().isEmpty() ? QString() : QString(model->eventLog()->logLines().last()).remove(stamp);
    }

    int writesOf(const QString &name) const
    {
        int count = 0;
        for (const auto &arguments : *written)
            count += arguments.at(0).toString() == name ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order, so both folders outlive the store and the model and
    // are still there for anything written during teardown.
    QTemporaryDir m_data;
    QTemporaryDir m_runtime;
    SettingsFile m_settings;
    // Fixed so that results do not depend on the real date. It starts half a minute in: advancing
    // 29 seconds stays within the same minute, 30 seconds reaches the next.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30), Qt::UTC);
    bool applicationActive = false;
    QList<int> stationPictureSizes;

    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::shared_ptr<HeldLookup> lookup = std::make_shared<HeldLookup>();
    std::shared_ptr<HeldCovers> covers = std::make_shared<HeldCovers>();
    std::shared_ptr<HeldRecognizer> recognizer = std::make_shared<HeldRecognizer>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<RecordingScrobbler> scrobbler = std::make_shared<RecordingScrobbler>();
    std::shared_ptr<CountingNowPlaying> nowPlaying = std::make_shared<CountingNowPlaying>();
    std::shared_ptr<NotificationPictures> pictures;
    // Logos load through a cache of the test's own, in memory.
    ImageCache logoCache {[] {
        ImageCache::Options options;
        options.folder = QString();
        return options;
    }()};
    std::shared_ptr<LibraryStore> store;
    std::unique_ptr<QSignalSpy> written;
    // Declared last so that it is destroyed first, while the fakes, the cache and the fixture
    // fields its callbacks read still exist.
    std::unique_ptr<AppModel> model;
};
