/*
 * One WorldSearch runs against a scripted directory that queues each station search with its
 * ticket, and the test answers by index, in whatever order it likes and even after a cancellation.
 * Index 0 is the search made by start(), so later indexes count the requests that typing, filters,
 * paging or a retry caused. The quiet period after typing runs on a manual clock that only pass()
 * moves, which lets the tests check its end to the millisecond. The last tests need no directory:
 * they check how filter entries are built, sorted and looked up.
 */
#include "ManualServiceClock.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/Parts/WorldSearch.h"
#include "VelumoraCore/Localization.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

namespace {

using namespace std::chrono_literals;
using Page = RadioBrowserClient::Page;

Station directoryStation(int n)
{
    Station station;
    // The number is padded to twelve digits, so 5 ends the id in 000000000005. The same number
    // gives an equal station each time, which lets tests compare ids or whole stations.
    station.id = QStringLiteral("rb:00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    station.name = QStringLiteral("Station %1").arg(n);
    station.streams = {QUrl(QStringLiteral("http://stream.example/%1").arg(n))};
    return station;
}

Page page(int first, int count, qsizetype fetched = -1)
{
    Page p;
    for (int n = first; n < first + count; ++n)
        p.stations.append(directoryStation(n));
    // Fetched is how many records the directory returned, which may exceed the stations made from
    // them: page(0, 50, 60) holds stations 0 to 49 out of 60 records. Left negative, it equals
    // count.
    p.fetched = fetched < 0 ? count : fetched;
    return p;
}

// A directory that answers when the test says so.
class ScriptedDirectory final : public RadioBrowserClient {
public:
    struct Search {
        Ticket ticket;
        RadioBrowser::Query query;
        Done<Page> done;
        bool cancelled = false;
    };

    Ticket search(const RadioBrowser::Query &query, Done<Page> done) override
    {
        searches.append({++last, query, std::move(done)});
        return last;
    }
    Ticket countries(Done<QList<RadioBrowser::Country>> done) override
    {
        // Only the latest callback is kept, unlike searches, which are all queued.
        countriesDone = std::move(done);
        return ++last;
    }
    Ticket tags(int limit, Done<QList<RadioBrowser::Tag>> done) override
    {
        tagLimit = limit;
        tagsDone = std::move(done);
        return ++last;
    }
    void cancel(Ticket ticket) override
    {
        // Only marks the search and keeps its callback, so that a late answer can still be
        // delivered. A ticket from countries() or tags() matches no search and changes nothing
        // here.
        for (Search &s : searches)
            if (s.ticket == ticket)
                s.cancelled = true;
    }
    // Answers the search at that index (a cancelled one too: the model must ignore it).
    void answer(qsizetype index, const std::optional<Page> &answer) { searches[index].done(answer); }

    QList<Search> searches;
    Done<QList<RadioBrowser::Country>> countriesDone;
    Done<QList<RadioBrowser::Tag>> tagsDone;
    int tagLimit = 0;
    // Searches, countries and tags draw from this one counter, so no two requests share a ticket,
    // and the first ticket is 1.
    Ticket last = 0;
};

class WorldSearchTest : public testing::Test {
protected:
    // Started, its first search answered with a full page of 60.
    void startLoaded()
    {
        world.start();
        // A failed assertion here leaves only this helper; the calling test continues.
        ASSERT_EQ(directory->searches.size(), 1);
        directory->answer(0, page(0, 60));
        ASSERT_EQ(world.phase(), WorldSearch::Phase::Loaded);
    }
    // Moves the search's clock on and runs the waits that ended.
    void pass(std::chrono::milliseconds time)
    {
        clock.advance(time);
        QCoreApplication::processEvents();
    }

    ManualServiceClock clock;
    // Declared before the search, as is the clock, because both are passed to its constructor.
    std::shared_ptr<ScriptedDirectory> directory = std::make_shared<ScriptedDirectory>();
    WorldSearch world {directory, clock};
};

TEST_F(WorldSearchTest, StartSearchesOnceAndLoadsTheFilterLists)
{
    world.setText(QStringLiteral("before")); // before start: no search
    EXPECT_TRUE(directory->searches.isEmpty());
    world.start();
    world.start();
    ASSERT_EQ(directory->searches.size(), 1);
    // The text set before start is not lost: it goes into the first query, with no filters, offset
    // 0 and a page size of 60. The second start() adds no request.
    EXPECT_EQ(directory->searches[0].query, (RadioBrowser::Query {QStringLiteral("before"), {}, {}, {}, 0, 60}));
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Loading);
    ASSERT_TRUE(directory->countriesDone);
    // Only Ukraine is to survive: the second country has no stations and the third has a
    // three-letter code where two letters are needed.
    directory->countriesDone(QList<RadioBrowser::Country> {{QStringLiteral("Ukraine"), QStringLiteral("UA"), 900},
                                                            {QStringLiteral("Empty"), QStringLiteral("EM"), 0},
                                                            {QStringLiteral("Three"), QStringLiteral("UKR"), 4}});
    ASSERT_TRUE(directory->tagsDone);
    EXPECT_EQ(directory->tagLimit, 80);
    // The tag "music" has stations and is still expected to be left out of the list.
    directory->tagsDone(QList<RadioBrowser::Tag> {{QStringLiteral("pop"), 9}, {QStringLiteral("music"), 8}});
    EXPECT_EQ(world.countries().size(), 1);
    EXPECT_EQ(world.tags(), (QList<RadioBrowser::Tag> {{QStringLiteral("pop"), 9}}));
    EXPECT_EQ(world.countryChoices()->count(), 2) << "all countries, then Ukraine";
    EXPECT_EQ(world.countryChoices()->valueAt(1), QStringLiteral("UA"));
    EXPECT_EQ(world.genreChoices()->valueAt(1), QStringLiteral("pop"));
}

TEST_F(WorldSearchTest, WithoutAClientNothingHappens)
{
    // With a null client each of these calls must return without touching it, and the phase never
    // leaves Idle.
    WorldSearch alone {nullptr};
    alone.start();
    alone.setText(QStringLiteral("x"));
    alone.retry();
    alone.loadMore();
    EXPECT_EQ(alone.phase(), WorldSearch::Phase::Idle);
}

TEST_F(WorldSearchTest, TypingSearchesOnceAfterTheQuietPeriod)
{
    startLoaded();
    world.setText(QStringLiteral("j"));
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Loading) << "loading from the first keystroke";
    EXPECT_EQ(world.stations().size(), 60) << "the previous results stay meanwhile";
    pass(100ms);
    world.setText(QStringLiteral("ja"));
    // The first keystroke's period ends meanwhile, but the second one started it again.
    pass(WorldSearch::quietPeriod - 1ms);
    // The second keystroke came 100 ms after the first, so the clock now stands 99 ms past the end
    // of the first one's period. A search here would mean that typing had not restarted the wait.
    EXPECT_EQ(directory->searches.size(), 1) << "still quiet";
    pass(1ms);
    ASSERT_EQ(directory->searches.size(), 2) << "the quiet period after the last keystroke is over";
    EXPECT_EQ(directory->searches[1].query.name, QStringLiteral("ja"));
    pass(600ms);
    EXPECT_EQ(directory->searches.size(), 2) << "one request for the burst";

    world.setText(QStringLiteral("ja")); // the same text
    // Setting an unchanged text starts no quiet period, so no request follows however long the
    // clock runs.
    pass(600ms);
    EXPECT_EQ(directory->searches.size(), 2);
}

TEST_F(WorldSearchTest, FiltersSearchAtOnceAndANewSearchCancelsTheOld)
{
    startLoaded();
    world.setCountryCodeText(QStringLiteral("UA"));
    world.setCountryCodeText(QString());
    // The clock has not moved: filters skip the quiet period. Search 1 is for UA, and search 2
    // comes from clearing the filter again.
    ASSERT_EQ(directory->searches.size(), 3);
    EXPECT_EQ(directory->searches[1].query.countryCode, QStringLiteral("UA"));
    EXPECT_TRUE(directory->searches[1].cancelled);
    EXPECT_EQ(directory->searches[2].query.countryCode, std::nullopt) << "all countries is none";
    directory->answer(1, page(100, 5)); // late answer of the cancelled one
    // Had the cancelled answer been taken, the phase would be Loaded and the list would begin with
    // station 100. Instead the first results stay until search 2 is answered.
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Loading);
    EXPECT_EQ(world.stations().first().id, directoryStation(0).id);
    directory->answer(2, page(200, 59));
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Loaded);
    EXPECT_EQ(world.stations().first().id, directoryStation(200).id);
    EXPECT_FALSE(world.canLoadMore()) << "59 records: no further page";

    world.setTagText(QStringLiteral("rock"));
    ASSERT_EQ(directory->searches.size(), 4);
    EXPECT_EQ(directory->searches[3].query.tag, QStringLiteral("rock"));
}

TEST_F(WorldSearchTest, AFullPageCountsRecordsNotStations)
{
    world.start();
    directory->answer(0, page(0, 50, 60)); // ten records made no station
    // Whether there is a next page depends on the 60 records fetched. Judging by the 50 stations
    // would end the paging too early.
    EXPECT_TRUE(world.canLoadMore());
    EXPECT_EQ(world.results()->count(), 50);
}

TEST_F(WorldSearchTest, LoadMoreAppendsTheNextPageWithoutRepeats)
{
    startLoaded();
    // Both spies are attached after the first page has filled the list, so they see only what
    // loadMore() does to it.
    QSignalSpy inserted(world.results(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(world.results(), &QAbstractItemModel::modelReset);
    world.loadMore();
    EXPECT_TRUE(world.isLoadingMore());
    world.loadMore(); // while loading: refused
    ASSERT_EQ(directory->searches.size(), 2);
    EXPECT_EQ(directory->searches[1].query.offset, 60);
    // The page brings stations 60 to 117, which are 58 new ones. Station 3 is already listed and
    // the second 61 repeats within the page, so the total is 60 + 58 = 118.
    Page next = page(60, 58, 60);
    next.stations.prepend(directoryStation(3)); // already listed
    next.stations.append(directoryStation(61)); // twice in the page
    directory->answer(1, next);
    EXPECT_FALSE(world.isLoadingMore());
    EXPECT_EQ(world.stations().size(), 118);
    EXPECT_EQ(world.query().offset, 60);
    EXPECT_TRUE(world.canLoadMore());
    EXPECT_EQ(inserted.size(), 1) << "the grid only gains rows";
    EXPECT_EQ(reset.size(), 0);

    // A page of stations already listed appends nothing but still moves on.
    world.loadMore();
    directory->answer(2, Page {{directoryStation(0)}, 60});
    EXPECT_EQ(world.stations().size(), 118);
    // The offset moves by a page even though nothing was appended. If it stayed at 60, the next
    // loadMore() would fetch the same records again.
    EXPECT_EQ(world.query().offset, 120);
}

TEST_F(WorldSearchTest, LoadMoreWhileASearchIsPendingIsRefused)
{
    startLoaded();
    world.setText(QStringLiteral("new"));
    // The text has changed but its request is not sent yet, while the list still holds results of
    // the old text. A page requested now would mix the two.
    world.loadMore();
    EXPECT_FALSE(world.isLoadingMore());
    pass(WorldSearch::quietPeriod);
    ASSERT_EQ(directory->searches.size(), 2);
    world.loadMore(); // the search is in flight
    EXPECT_EQ(directory->searches.size(), 2) << "no page of the old query";
    directory->answer(1, page(300, 60));
    EXPECT_EQ(world.stations().first().id, directoryStation(300).id);
    EXPECT_EQ(world.query().name, QStringLiteral("new"));
    world.loadMore();
    ASSERT_EQ(directory->searches.size(), 3);
    EXPECT_EQ(directory->searches[2].query.name, QStringLiteral("new"));
    // The offset counts from the new search's first page, not from anything loaded for the old
    // text.
    EXPECT_EQ(directory->searches[2].query.offset, 60);
}

TEST_F(WorldSearchTest, ASearchCancelsAPendingPage)
{
    startLoaded();
    world.loadMore();
    // A retry starts again from the first page: search 1 is the page it cancels and search 2 is
    // its own.
    world.retry();
    EXPECT_TRUE(directory->searches[1].cancelled);
    EXPECT_FALSE(world.isLoadingMore());
    directory->answer(1, page(60, 60)); // the cancelled page arrives anyway
    // Taking the late page would have made 120 stations and an offset of 60, under a search that
    // has started over.
    EXPECT_EQ(world.stations().size(), 60);
    EXPECT_EQ(world.query().offset, 0);
}

TEST_F(WorldSearchTest, AFailedSearchShowsTheMessageAndRetries)
{
    startLoaded();
    world.retry();
    // An answer without a page is how the directory reports a failure.
    directory->answer(1, std::nullopt);
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Failed);
    EXPECT_EQ(world.message(), QStringLiteral("Radio Browser не відповідає"));
    // A failure empties the list, whereas a search still in flight keeps the previous results.
    EXPECT_TRUE(world.stations().isEmpty());
    EXPECT_FALSE(world.canLoadMore());
    world.loadMore();
    EXPECT_EQ(directory->searches.size(), 2) << "no page after a failure";
    world.retry();
    ASSERT_EQ(directory->searches.size(), 3);
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Loading);
}

// A failure shown when the language changes is read anew in the new language.
TEST_F(WorldSearchTest, AFailureShownFollowsTheInterfaceLanguage)
{
    startLoaded();
    world.retry();
    directory->answer(1, std::nullopt);
    ASSERT_EQ(world.phase(), WorldSearch::Phase::Failed);
    // Attached once the failure is already shown, so it counts only what refreshLabels() emits.
    QSignalSpy phase(&world, &WorldSearch::phaseChanged);
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    world.refreshLabels();
    EXPECT_EQ(world.message(), QStringLiteral("Radio Browser is not responding"));
    // The phase itself stays Failed. The signal is emitted all the same, because the message shown
    // with it has changed.
    EXPECT_EQ(phase.count(), 1);
    // The installed language outlives this test, and other tests here expect the Ukrainian
    // message, so it is put back.
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    world.refreshLabels();
    EXPECT_EQ(world.message(), QStringLiteral("Radio Browser не відповідає"));
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Failed);
}

TEST_F(WorldSearchTest, AFailedPageChangesNothingButCanBeAskedAgain)
{
    startLoaded();
    world.loadMore();
    directory->answer(1, std::nullopt);
    EXPECT_FALSE(world.isLoadingMore());
    EXPECT_EQ(world.phase(), WorldSearch::Phase::Loaded);
    EXPECT_EQ(world.stations().size(), 60);
    EXPECT_TRUE(world.canLoadMore());
    world.loadMore();
    EXPECT_EQ(directory->searches.size(), 3);
    // A failed page does not move the offset: the second try asks for 60 again and not 120, so no
    // records are skipped.
    EXPECT_EQ(directory->searches[2].query.offset, 60);
}

TEST_F(WorldSearchTest, StationLookupTakesTheFirst)
{
    startLoaded();
    EXPECT_EQ(world.station(directoryStation(5).id), directoryStation(5));
    // An unknown id gives an empty result.
    EXPECT_FALSE(world.station(QStringLiteral("rb:none")));
}

struct CountryCase {
    const char *name;
    QList<RadioBrowser::Country> countries;
    QStringList labels;
};

// Lets the test framework print the case by name instead of dumping its bytes.
std::ostream &operator<<(std::ostream &out, const CountryCase &c)
{
    return out << c.name;
}

class WorldSearchCountryEntries : public testing::TestWithParam<CountryCase> {};

TEST_P(WorldSearchCountryEntries, AreNamedFlaggedAndSorted)
{
    QStringList labels;
    // The locale is fixed because country names come from it; the machine's own setting would
    // change both labels and order.
    for (const auto &entry : WorldSearch::countryEntries(GetParam().countries, QLocale(QLocale::English, QLocale::UnitedStates)))
        labels.append(entry.label);
    EXPECT_EQ(labels, GetParam().labels);
}

// In the first case the directory's names x and y give way to the locale's, and the lower-case
// "de" is read like "DE". A code the locale does not know keeps the directory's name but still
// gets a flag built from its two letters. With a digit in the code, as in "12" or "Q1", the white
// flag is used. The last case puts 9 before 10, which a plain text comparison would reverse.
INSTANTIATE_TEST_SUITE_P(Table, WorldSearchCountryEntries, testing::Values(
    CountryCase{"SortedByName", {{QStringLiteral("x"), QStringLiteral("PL"), 1}, {QStringLiteral("y"), QStringLiteral("de"), 1}},
                {QStringLiteral("🇩🇪 Germany"), QStringLiteral("🇵🇱 Poland")}},
    CountryCase{"UnknownCodeKeepsTheDirectorysName", {{QStringLiteral("Kosovo Republic"), QStringLiteral("QZ"), 1}},
                {QStringLiteral("🇶🇿 Kosovo Republic")}},
    CountryCase{"CodeNotOfLettersGetsTheWhiteFlag", {{QStringLiteral("Twelve"), QStringLiteral("12"), 1}}, {QStringLiteral("🏳️ Twelve")}},
    CountryCase{"NumbersByValueCaseIgnored", {{QStringLiteral("zone 10"), QStringLiteral("Q1"), 1}, {QStringLiteral("Zone 9"), QStringLiteral("Q2"), 1}},
                {QStringLiteral("🏳️ Zone 9"), QStringLiteral("🏳️ zone 10")}}));

TEST(WorldSearchGenreEntries, KeepTheDirectorysOrder)
{
    const auto entries = WorldSearch::genreEntries({{QStringLiteral("zzz"), 9}, {QStringLiteral("aaa"), 1}});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].value, QStringLiteral("zzz"));
    // Only the label gets a capital letter; the value keeps the directory's spelling. Sorting by
    // label would have put "aaa" first.
    EXPECT_EQ(entries[0].label, QStringLiteral("Zzz"));
}

TEST(WorldFiltersModel, RowZeroIsAll)
{
    // The macro only marks the text for translation and passes it on unchanged.
    WorldFiltersModel model(QT_TRANSLATE_NOOP("Velumora", "Усі жанри"));
    model.setEntries({{QStringLiteral("rock"), QStringLiteral("Рок")}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.labelAt(0), QStringLiteral("Усі жанри"));
    // The row for all has an empty value, the same value that clears the country filter in the
    // search.
    EXPECT_EQ(model.valueAt(0), QString());
    EXPECT_EQ(model.rowOf(QStringLiteral("rock")), 1);
    // A value that is not listed falls back to row 0, so the result does not show whether it was
    // found.
    EXPECT_EQ(model.rowOf(QStringLiteral("jazz")), 0);
    EXPECT_EQ(model.data(model.index(1), WorldFiltersModel::LabelRole), QStringLiteral("Рок"));
}

} // namespace
