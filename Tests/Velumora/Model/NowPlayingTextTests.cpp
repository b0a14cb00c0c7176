// The player bar's and the tray panel's texts, symbols and colours as tables; the event log's
// problem rule and its hiding of credentials; my stations.
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"
#include "Velumora/Model/ViewModels/NowPlayingText.h"
#include "Velumora/Model/ViewModels/PanelStationsModel.h"
#include "VelumoraCore/StationPalette.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

Station station(const QString &id, const QString &name, QStringList tags = {})
{
    Station s;
    s.id = id;
    s.name = name;
    s.tags = std::move(tags);
    return s;
}

const Station roks = [] {
    Station s = station(QStringLiteral("roks"), QStringLiteral("Радіо Рокс"), {QStringLiteral("rock")});
    s.countryCode = QStringLiteral("UA");
    s.bitrate = 192;
    return s;
}();

TEST(NowPlayingText, PrimaryLine)
{
    EXPECT_EQ(NowPlayingText::primaryLine(std::nullopt, std::nullopt), QStringLiteral("Оберіть станцію"));
    EXPECT_EQ(NowPlayingText::primaryLine(std::nullopt, TrackInfo{std::nullopt, QStringLiteral("Пісня")}), QStringLiteral("Оберіть станцію"));
    EXPECT_EQ(NowPlayingText::primaryLine(roks, std::nullopt), QStringLiteral("Радіо Рокс"));
    EXPECT_EQ(NowPlayingText::primaryLine(roks, TrackInfo{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")}), QStringLiteral("Обійми"));
}

TEST(NowPlayingText, SecondaryLineByStateTrackAndArtist)
{
    const TrackInfo withArtist{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")};
    const TrackInfo titleOnly{std::nullopt, QStringLiteral("Обійми")};
    const TrackInfo emptyArtist{QString(), QStringLiteral("Обійми")};
    const QString roksSubtitle = subtitle(roks);
    ASSERT_FALSE(roksSubtitle.isEmpty());
    struct Case {
        PlaybackState state;
        std::optional<Station> station;
        std::optional<TrackInfo> track;
        QString expected;
    };
    const QList<Case> cases = {
        {PlaybackState::playing, std::nullopt, withArtist, QStringLiteral("Ефір з’явиться тут")},
        {PlaybackState::failed, std::nullopt, std::nullopt, QStringLiteral("Ефір з’явиться тут")},
        {PlaybackState::playing, roks, withArtist, QStringLiteral("Океан Ельзи · Радіо Рокс")},
        {PlaybackState::stopped, roks, withArtist, QStringLiteral("Океан Ельзи · Радіо Рокс")},
        {PlaybackState::playing, roks, titleOnly, QStringLiteral("Радіо Рокс")},
        {PlaybackState::stopped, roks, titleOnly, QStringLiteral("Радіо Рокс")},
        // An empty artist counts as present.
        {PlaybackState::playing, roks, emptyArtist, QStringLiteral(" · Радіо Рокс")},
        {PlaybackState::playing, roks, std::nullopt, roksSubtitle},
        {PlaybackState::stopped, roks, std::nullopt, roksSubtitle},
        {PlaybackState::connecting, roks, withArtist, QStringLiteral("Підключення до Радіо Рокс…")},
        {PlaybackState::buffering, roks, withArtist, QStringLiteral("Буферизація…")},
        {PlaybackState::paused, roks, std::nullopt, QStringLiteral("Пауза · Радіо Рокс")},
        {PlaybackState::failure(QStringLiteral("Станція не відповідає")), roks, withArtist, QStringLiteral("Станція не відповідає")},
        // A name with a placeholder of its own stays as it is.
        {PlaybackState::connecting, station(QStringLiteral("x"), QStringLiteral("Радіо %1 %2")), std::nullopt,
         QStringLiteral("Підключення до Радіо %1 %2…")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NowPlayingText::secondaryLine(c.state, c.station, c.track), c.expected) << c.expected.toStdString();
}

TEST(NowPlayingText, PanelLines)
{
    const TrackInfo withArtist{QStringLiteral("Океан Ельзи"), QStringLiteral("Обійми")};
    const TrackInfo titleOnly{std::nullopt, QStringLiteral("Без виконавця")};
    EXPECT_EQ(NowPlayingText::panelTitle(roks, std::nullopt), QStringLiteral("Радіо Рокс"));
    EXPECT_EQ(NowPlayingText::panelTitle(roks, withArtist), QStringLiteral("Обійми"));
    EXPECT_EQ(NowPlayingText::panelSubtitle(roks, withArtist), QStringLiteral("Океан Ельзи · Радіо Рокс"));
    EXPECT_EQ(NowPlayingText::panelSubtitle(roks, titleOnly), subtitle(roks));
    EXPECT_EQ(NowPlayingText::panelSubtitle(roks, std::nullopt), subtitle(roks));
}

TEST(NowPlayingText, SleepCountdownAtItsEdges)
{
    const QDateTime now = QDateTime(QDate(2026, 12, 26), QTime(22, 0), QTimeZone::utc());
    struct Case {
        SleepTimer timer;
        bool shows;
        QString text;
    };
    const QList<Case> cases = {
        {SleepTimer::off, false, {}},
        {SleepTimer::afterTrack, false, {}},
        {SleepTimer::untilTime(now.addSecs(10800), 30), false, {}},
        {SleepTimer::untilTime(now.addMSecs(10800 * 1000 - 1), 30), true, QStringLiteral("3:00:00")},
        {SleepTimer::untilTime(now.addSecs(10799), 30), true, QStringLiteral("2:59:59")},
        {SleepTimer::untilTime(now.addSecs(3600), 30), true, QStringLiteral("1:00:00")},
        {SleepTimer::untilTime(now.addSecs(15 * 60), 30), true, QStringLiteral("0:15:00")},
        // Part of a second left still shows a second.
        {SleepTimer::untilTime(now.addMSecs(400), 30), true, QStringLiteral("0:00:01")},
        {SleepTimer::untilTime(now, 30), true, QStringLiteral("0:00:00")},
        // An end already past counts to now.
        {SleepTimer::untilTime(now.addSecs(-90), 30), true, QStringLiteral("0:00:00")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NowPlayingText::showsCountdown(c.timer, now), c.shows) << c.text.toStdString();
        if (c.shows) {
            EXPECT_EQ(NowPlayingText::countdown(c.timer.end(), now), c.text);
        }
    }
}

TEST(NowPlayingText, RecordingTimeShowsHoursOncePastAnHour)
{
    const QDateTime start = QDateTime(QDate(2026, 12, 26), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(NowPlayingText::elapsed(start, start), QStringLiteral("0:00"));
    EXPECT_EQ(NowPlayingText::elapsed(start, start.addMSecs(9999)), QStringLiteral("0:09"));
    EXPECT_EQ(NowPlayingText::elapsed(start, start.addSecs(3599)), QStringLiteral("59:59"));
    EXPECT_EQ(NowPlayingText::elapsed(start, start.addSecs(3600)), QStringLiteral("1:00:00"));
    EXPECT_EQ(NowPlayingText::elapsed(start, start.addSecs(36000 + 65)), QStringLiteral("10:01:05"));
    EXPECT_EQ(NowPlayingText::elapsed(start, start.addSecs(-5)), QStringLiteral("0:00")) << "a clock set back";
}

TEST(NowPlayingText, SleepSummary)
{
    EXPECT_EQ(NowPlayingText::sleepSummary(SleepTimer::off), QStringLiteral("Таймер сну"));
    EXPECT_EQ(NowPlayingText::sleepSummary(SleepTimer::afterTrack), QStringLiteral("Таймер сну: після цього треку"));
    const QDateTime end = QDateTime::currentDateTime().addSecs(600);
    const QString time = QLocale().toString(end.time(), QLocale::ShortFormat);
    EXPECT_EQ(NowPlayingText::sleepSummary(SleepTimer::untilTime(end, 30)), QStringLiteral("Таймер сну: о ") + time);
}

TEST(NowPlayingText, Symbols)
{
    EXPECT_EQ(NowPlayingText::volumeSymbol(0), QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(NowPlayingText::volumeSymbol(1e-9), QStringLiteral("speaker.wave.2.fill"));
    EXPECT_EQ(NowPlayingText::volumeSymbol(1), QStringLiteral("speaker.wave.2.fill"));

    OutputDevice speakers;
    speakers.id = QStringLiteral("alsa.speakers");
    OutputDevice air;
    air.id = QStringLiteral("raop.kitchen");
    air.isAirPlay = true;
    OutputDevice sameIdNotAir = air;
    sameIdNotAir.isAirPlay = false;
    const QList<OutputDevice> outputs{speakers, air};
    EXPECT_EQ(NowPlayingText::outputSymbol(outputs, std::nullopt), QStringLiteral("hifispeaker"));
    EXPECT_EQ(NowPlayingText::outputSymbol(outputs, QStringLiteral("raop.kitchen")), QStringLiteral("airplayaudio"));
    EXPECT_EQ(NowPlayingText::outputSymbol(outputs, QStringLiteral("alsa.speakers")), QStringLiteral("hifispeaker"));
    EXPECT_EQ(NowPlayingText::outputSymbol(outputs, QStringLiteral("gone")), QStringLiteral("hifispeaker"));
    // The first device with the identifier decides.
    EXPECT_EQ(NowPlayingText::outputSymbol({sameIdNotAir, air}, QStringLiteral("raop.kitchen")), QStringLiteral("hifispeaker"));
}

TEST(NowPlayingText, TintIsTheStationsHue)
{
    EXPECT_FALSE(NowPlayingText::tint(std::nullopt).isValid());
    const QColor tint = NowPlayingText::tint(roks);
    EXPECT_NEAR(tint.hsvHueF(), StationPalette(roks.id).hue, 0.002);
    EXPECT_NEAR(tint.hsvSaturationF(), 0.7, 0.002);
    EXPECT_NEAR(tint.valueF(), 0.85, 0.002);
}

TEST(EventLogRules, ProblemLines)
{
    struct Case {
        const char *line;
        bool problem;
    };
    const Case cases[] = {
        {"[10:00] Buffer ran dry, refilling", true},
        {"[10:00] no mirror answered", true},
        {"[10:00] all mirrors failed", true},
        {"[10:00] Failed to open the output", true},
        {"[Failed] prefix counts too", true},
        {"[10:00] FAILED in capitals", false},
        {"[10:00] a fail alone", false},
        {"[10:00] No mirror with a capital", false},
        {"[10:00] Connected to http://host/stream", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EventLogModel::isProblem(QString::fromUtf8(c.line)), c.problem) << c.line;
}

TEST(EventLogRules, AddressesLoseTheirCredentials)
{
    struct Case {
        const char *line;
        const char *shown;
    };
    const Case cases[] = {
        {"Connecting to http://user:secret@radio.example/live", "Connecting to http://radio.example/live"},
        {"Redirect https://only-user@host:8443/a?b=c@d → http://x:y@other/", "Redirect https://host:8443/a?b=c@d → http://other/"},
        {"mail me at someone@example.org", "mail me at someone@example.org"},
        {"icy://a:b@h", "icy://h"},
        {"no address here", "no address here"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EventLogModel::withoutCredentials(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown)) << c.line;

    PlaybackEngine::StreamInfo info;
    info.url = QUrl(QStringLiteral("http://dj:hunter2@radio.example:8000/live.mp3"));
    info.format = QStringLiteral("MP3");
    info.bitrate = 128;
    EXPECT_EQ(EventLogModel::summary(info), QStringLiteral("MP3 · 128 kbit/s · http://radio.example:8000/live.mp3"));
}

TEST(PanelStations, MyStationsAreFeaturedThenTheLibraryEachOnce)
{
    Station a = station(QStringLiteral("a"), QStringLiteral("А"));
    a.featured = true;
    Station b = station(QStringLiteral("b"), QStringLiteral("Б"));
    Station c = station(QStringLiteral("c"), QStringLiteral("В"));
    c.featured = true;
    const StationCatalog catalog(1, {a, b, c});
    Library library;
    library.add(QStringLiteral("b"));
    library.add(QStringLiteral("a"));
    library.stations.insert(QStringLiteral("own:1"), station(QStringLiteral("own:1"), QStringLiteral("Моя")));
    library.add(QStringLiteral("own:1"));
    library.add(QStringLiteral("unknown"));
    QStringList ids;
    for (const Station &s : PanelStationsModel::myStations(catalog, library))
        ids << s.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("own:1")}));
}

} // namespace
