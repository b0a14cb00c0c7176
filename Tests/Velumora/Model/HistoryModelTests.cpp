// The history screen's list over the real model, in Kyiv's time zone and the Ukrainian locale:
// its rows and sections, the search, the announcements of each change (a new entry is one row
// inserted at the top, not a new list), the on-air row, the older days beyond the list, and the
// rows' actions: the links opened in the browser, the station played, the entry removed.
#include "PlaybackModelHarness.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/ViewModels/HistoryModel.h"
#include "VelumoraCore/Metadata/TrackLinks.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QTimeZone kyiv(QByteArrayLiteral("Europe/Kyiv"));

// Turns Kyiv wall-clock time into the UTC moment that the history stores.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kyiv).toUTC();
}

// The addresses the desktop was asked to open, by any scheme the test registers.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // Registers this object for the schemes, after which QDesktopServices::openUrl() calls the
    // slot instead of starting a program. The slot is found by its name, "open", which is why the
    // class needs Q_OBJECT and why renaming the slot would break the link without a compile error.
    OpenedAddresses()
    {
        // More schemes than https are caught, so an address opened with an unexpected one shows up
        // in the list rather than leaving the test.
        for (const char *scheme : {"https", "http", "file", "itms"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers are global to the process and would outlive this object, so the same list of
    // schemes is unregistered here.
    ~OpenedAddresses() override
    {
        for (const char *scheme : {"https", "http", "file", "itms"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }

public:
    // Kept in the order of the calls, so a test can compare the whole sequence at once.
    QList<QUrl> opened;
};

// With a single station known, an id such as "own:gone" stands for one that the model cannot find.
StationCatalog catalog()
{
    return StationCatalog(1, {makeStation(QStringLiteral("ua.rocks"), QStringLiteral("Радіо Рокс"))});
}

// Puts the rows over a real model with a controlled clock and a playback engine driven by the
// test. Tests change the history through the model and then read the rows, so what they check has
// travelled through the model's notifications.
class HistoryModelTest : public PlaybackModelTest {
protected:
    void SetUp() override
    {
        PlaybackModelTest::SetUp();
        // Moves the wall clock by its distance to 14:00 on 15 June 2025 in Kyiv. Titles such as
        // "Сьогодні" depend on that day, and the move comes before the model is made so that the
        // model starts with it.
        clock.shiftWall(std::chrono::milliseconds(clock.now().msecsTo(local(2025, 6, 15, 14))));
        model = makeModel(true, false, catalog());
        // The zone is set before the model, so the first rows are already grouped by Kyiv's days.
        rows.setTimeZone(kyiv);
        rows.setModel(model.get());
        // The tester listens to the rows from here on and checks that their signals agree with
        // their contents. A contradiction ends the run at once, even in tests that do not look at
        // signals themselves.
        tester = std::make_unique<QAbstractItemModelTester>(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // An ended entry of the history, newest first.
    PlayedTrack add(const char *title, const QDateTime &at, const char *artist = nullptr, const char *station = "ua.rocks",
                    std::optional<TrackDetails> details = std::nullopt)
    {
        // Works on a copy and hands it back whole, which is one change for the rows to announce.
        // Entries go in at the front, so tests add the oldest first.
        TrackHistory history = model->listening()->history();
        history.begin(TrackInfo{artist ? std::optional<QString>(QString::fromUtf8(artist)) : std::nullopt, QString::fromUtf8(title)},
                      QString::fromLatin1(station), QString::fromUtf8("Радіо Рокс"), at, PlayedTrack::Source::stream, details);
        // Closes the entry three minutes after its start; left open, it would count as still
        // running.
        history.end(at.addSecs(180));
        model->listening()->setHistory(history);
        return history.tracks.first();
    }
    // Reads one role from top to bottom, so a comparison covers the order and the number of the
    // rows as well as their texts.
    QStringList column(int role) const
    {
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out.append(rows.data(rows.index(i), role).toString());
        return out;
    }
    // The rows' actions take an entry's id as text without braces.
    static QString text(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // tester goes before the rows it watches, and the rows before the model they follow.
    std::unique_ptr<AppModel> model;
    HistoryModel rows;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(HistoryModelTest, RowsAreTheEntriesByDayWithTheirTexts)
{
    EXPECT_EQ(rows.count(), 0);
    add("Давня", local(2025, 6, 1, 9, 30), "Гурт");
    add("Вчорашня", local(2025, 6, 14, 23, 55), nullptr, "ua.rocks", TrackDetails{QUrl(QStringLiteral("https://covers.example/1.jpg")),
                                                                                   std::nullopt, QStringLiteral("Альбом"), std::nullopt});
    add("Сьогоднішня", local(2025, 6, 15, 8, 5), "Гурт", "own:gone",
        TrackDetails{std::nullopt, std::nullopt, QStringLiteral("Альбом"), std::nullopt});
    // Added from the oldest to the newest, the entries are listed the other way round.
    EXPECT_EQ(column(HistoryModel::TitleRole), (QStringList{QStringLiteral("Сьогоднішня"), QStringLiteral("Вчорашня"), QStringLiteral("Давня")}));
    EXPECT_EQ(column(HistoryModel::DayTitleRole),
              (QStringList{QStringLiteral("Сьогодні"), QStringLiteral("Учора"), QString::fromUtf8("1 червня 2025\u202fр.")}));
    // The artist and the album are joined by " · "; when only one of them is present it stands
    // alone, without the separator.
    EXPECT_EQ(column(HistoryModel::SecondLineRole), (QStringList{QString::fromUtf8("Гурт · Альбом"), QStringLiteral("Альбом"), QStringLiteral("Гурт")}));
    // These are Kyiv's times: the entry shown at 08:05 is stored as 05:05 UTC.
    EXPECT_EQ(column(HistoryModel::TimeRole), (QStringList{QStringLiteral("08:05"), QStringLiteral("23:55"), QStringLiteral("09:30")}));
    EXPECT_EQ(column(HistoryModel::CoverRole), (QStringList{QString(), QStringLiteral("https://covers.example/1.jpg"), QString()}));
    // A station the model no longer knows stands in from the entry, with nothing to play.
    EXPECT_EQ(rows.data(rows.index(0), HistoryModel::StationRole).toMap().value(QStringLiteral("id")), QStringLiteral("own:gone"));
    EXPECT_FALSE(rows.data(rows.index(0), HistoryModel::CanPlayRole).toBool());
    // The entry of the station in the catalog can be played, unlike the one above.
    EXPECT_TRUE(rows.data(rows.index(1), HistoryModel::CanPlayRole).toBool());
    EXPECT_EQ(rows.subtitle(), QStringLiteral("3 треки"));
}

TEST_F(HistoryModelTest, TheSearchNarrowsTheRowsAndTheSubtitleCountsThemAll)
{
    add("Обійми", local(2025, 6, 14, 9), "Океан Ельзи");
    add("1944", local(2025, 6, 15, 9), "Jamala", "ua.rocks", TrackDetails{std::nullopt, std::nullopt, QStringLiteral("1944"), std::nullopt});
    add("Стефанія", local(2025, 6, 15, 10), "Kalush");
    rows.setFilter(QStringLiteral("ОКЕАН"));
    EXPECT_EQ(column(HistoryModel::TitleRole), QStringList{QStringLiteral("Обійми")});
    // One row is left, but the subtitle still counts the three entries of the history.
    EXPECT_EQ(rows.subtitle(), QStringLiteral("3 треки"));
    // One word is found in the station's name and the other in the artist. All three entries have
    // that station, so it is the artist that picks the row.
    rows.setFilter(QStringLiteral("рокс jamala"));
    EXPECT_EQ(column(HistoryModel::TitleRole), QStringList{QStringLiteral("1944")});
    rows.setFilter(QStringLiteral("джаз"));
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(rows.total(), 3);
    // A filter of blanks has no words and so restores the full list.
    rows.setFilter(QStringLiteral("  "));
    EXPECT_EQ(rows.count(), 3);
}

TEST_F(HistoryModelTest, ChangesAreAnnouncedRowByRow)
{
    add("Перша", local(2025, 6, 15, 9));
    add("Друга", local(2025, 6, 15, 10));
    // The spies start after the first two entries are in, so they record only the steps below.
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);

    const PlayedTrack third = add("Третя", local(2025, 6, 15, 11));
    ASSERT_EQ(inserted.size(), 1);
    // The signal carries the parent, the first row and the last row; 0 and 0 mean one row at the
    // very top.
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(inserted.first().at(2).toInt(), 0);

    // The removal is asked of the rows but has to reach the model's history as well, which the
    // count below confirms.
    rows.remove(text(third.id));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(rows.count(), 2);
    EXPECT_EQ(model->listening()->history().tracks.size(), 2);

    // Narrowing and widening again must also be told as single rows going and coming. A reset
    // would give the same titles, so the count of resets at the end is what tells the two apart.
    rows.setFilter(QStringLiteral("перша"));
    rows.setFilter(QString());
    EXPECT_EQ(column(HistoryModel::TitleRole), (QStringList{QStringLiteral("Друга"), QStringLiteral("Перша")}));
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(HistoryModelTest, OnlyTheRunningNewestEntryIsOnAir)
{
    add("Раніше", local(2025, 6, 15, 13));
    // The station is dereferenced without a check, which relies on the catalog above containing
    // it.
    model->player()->play(*model->library()->station(QStringLiteral("ua.rocks")));
    // Reports the engine as playing, so that the entry opened next is a running one.
    engine->onStatus(PlaybackEngine::Status::playing);
    openEntry(*model, TrackInfo{std::nullopt, QStringLiteral("Зараз")});
    ASSERT_EQ(rows.count(), 2);
    EXPECT_TRUE(rows.data(rows.index(0), HistoryModel::OnAirRole).toBool());
    EXPECT_FALSE(rows.data(rows.index(1), HistoryModel::OnAirRole).toBool());
    EXPECT_TRUE(rows.playing());

    // Created after the entry was opened, so a recorded change can only come from the stop.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    engine->onStatus(PlaybackEngine::Status::stopped);
    EXPECT_FALSE(rows.playing());
    EXPECT_FALSE(rows.data(rows.index(0), HistoryModel::OnAirRole).toBool()) << "the entry ended";
    // No row is added or removed by the stop, so a view learns that the on-air mark is gone only
    // through this signal.
    EXPECT_FALSE(changed.isEmpty());
}

TEST_F(HistoryModelTest, DaysBeyondTheListAreCounted)
{
    TrackHistory history;
    // Counts down so that the oldest day is begun first. There are 71 entries on 71 days, of which
    // 60 are listed and 11 are left over.
    for (int i = 70; i >= 0; --i) {
        history.begin(TrackInfo{std::nullopt, QStringLiteral("День %1").arg(i)}, QStringLiteral("ua.rocks"), QStringLiteral("Радіо Рокс"),
                      local(2025, 6, 15, 12).addDays(-i), PlayedTrack::Source::stream, std::nullopt);
        history.end(local(2025, 6, 15, 12).addDays(-i).addSecs(60));
    }
    // The history is built apart and set once, so the rows take in all the days as a single
    // change.
    model->listening()->setHistory(history);
    EXPECT_EQ(rows.count(), 60);
    EXPECT_EQ(rows.hiddenDays(), 11);
    // Both words must match, and "70" occurs in one title only. Its day, 6 April, lay beyond the
    // limit before the search and is the only one left after it.
    rows.setFilter(QStringLiteral("день 70"));
    EXPECT_EQ(column(HistoryModel::TitleRole), QStringList{QStringLiteral("День 70")}) << "a search finds an older day";
    EXPECT_EQ(rows.hiddenDays(), 0);
}

TEST_F(HistoryModelTest, LinksOpenTheTracksPagesAndOnlySecureApplePagesFromDetails)
{
    // Has to exist before the first link is opened, as its constructor redirects the addresses.
    OpenedAddresses browser;
    const PlayedTrack plain = add("Обійми", local(2025, 6, 15, 9), "Океан Ельзи");
    const PlayedTrack linked = add("1944", local(2025, 6, 15, 10), "Jamala", "ua.rocks",
                                   TrackDetails{std::nullopt, QUrl(QStringLiteral("https://music.apple.com/ua/album/1944/1?i=2")),
                                                std::nullopt, std::nullopt});
    const PlayedTrack spoofed = add("Стефанія", local(2025, 6, 15, 11), "Kalush", "ua.rocks",
                                    TrackDetails{std::nullopt, QUrl(QStringLiteral("http://music.apple.com.evil.example/x")),
                                                 std::nullopt, std::nullopt});
    // The three entries take different ways: the first has no link and gets a search, the second
    // has an https page of its own and gets that. The third has an http link whose host merely
    // begins with the expected name, so it gets the same search as an entry without a link.
    rows.openAppleMusic(text(plain.id));
    rows.openAppleMusic(text(linked.id));
    rows.openAppleMusic(text(spoofed.id));
    rows.openSpotify(text(plain.id));
    rows.openYouTube(text(plain.id));
    // A text that is no id finds no entry and opens nothing, so six calls leave five addresses.
    rows.openYouTube(QStringLiteral("not-an-id"));
    // The first address is spelled out to pin its form: the artist, then the title,
    // percent-encoded with %20 for the blanks. The later searches are compared with what
    // TrackLinks builds for the same track.
    EXPECT_EQ(browser.opened, (QList<QUrl>{QUrl(QStringLiteral("https://music.apple.com/search?term=%D0%9E%D0%BA%D0%B5%D0%B0%D0%BD%20%D0%95%D0%BB%D1%8C%D0%B7%D0%B8%20%D0%9E%D0%B1%D1%96%D0%B9%D0%BC%D0%B8")),
                                          QUrl(QStringLiteral("https://music.apple.com/ua/album/1944/1?i=2")),
                                          TrackLinks::appleMusic(spoofed.info(), std::nullopt),
                                          TrackLinks::spotify(plain.info()), TrackLinks::youTube(plain.info())}));
}

TEST_F(HistoryModelTest, PlayingAnEntrysStationNeedsAStream)
{
    const PlayedTrack gone = add("Пісня", local(2025, 6, 15, 9), nullptr, "own:gone");
    const PlayedTrack known = add("Пісня", local(2025, 6, 15, 10));
    // The station is unknown, so there is no stream to start and the engine must not be asked at
    // all.
    rows.playStation(text(gone.id));
    EXPECT_TRUE(engine->played.isEmpty());
    // The two entries share a title, so it is the id that decides which station is played.
    rows.playStation(text(known.id));
    ASSERT_EQ(engine->played.size(), 1);
    EXPECT_EQ(engine->played.first().id, QStringLiteral("ua.rocks"));
}

TEST_F(HistoryModelTest, ClearingEmptiesTheHistory)
{
    add("Пісня", local(2025, 6, 15, 9));
    rows.clearAll();
    EXPECT_EQ(rows.count(), 0);
    // Checked in the model too, since empty rows alone could also come from a filter.
    EXPECT_TRUE(model->listening()->history().tracks.isEmpty());
}

} // namespace

#include "HistoryModelTests.moc"
