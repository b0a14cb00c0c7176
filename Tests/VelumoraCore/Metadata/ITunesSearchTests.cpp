/*
 * Checks how a song is looked up in the iTunes Search API, without any network: requests are
 * compared as addresses, and answers are built in memory by answer and song. Text goes through
 * clean before it enters a request, and through key when two spellings are compared. match keeps
 * an answer that cannot be decoded, which gives no value, apart from one that holds no fitting
 * song, which gives a value with nothing in it. details gives nothing in both cases. Tables drive
 * cleaning, keys and matching; the other tests cover the request, the chosen details and failures.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Metadata/ITunesSearch.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// The name only labels the case; text goes into clean and must come out as cleaned.
struct TextCase {
    const char *name;
    QString text;
    QString cleaned;
};

// GoogleTest prints a failed parameter with this operator, so the case appears under its name. It
// has to share the namespace of TextCase to be found.
std::ostream &operator<<(std::ostream &out, const TextCase &c)
{
    return out << c.name;
}

class ITunesSearchClean : public testing::TestWithParam<TextCase> {};

TEST_P(ITunesSearchClean, DropsBracketsCreditsAndBlanks)
{
    EXPECT_EQ(ITunesSearch::clean(GetParam().text), GetParam().cleaned);
}

// A bracket group ends at the first closing bracket: "A (b (c) d) e" loses "(b (c)" and keeps "A
// d) e". Brackets without a partner in the right order stay. A credit marker cuts off the rest
// only as a separate word with text on both sides, so "Left Hand", "Artistfeat. Other", "feat.
// Other" and "Artist feat." are left alone. Runs of blanks, tabs and line breaks shrink to one
// blank, and those at the ends go.
INSTANTIATE_TEST_SUITE_P(Table, ITunesSearchClean, testing::Values(
    TextCase{"Plain", "Song", "Song"},
    TextCase{"RemarkAndRemaster", "Song (Live) [2011 Remaster]", "Song"},
    TextCase{"Braces", "Song {edit} end", "Song end"},
    TextCase{"NestedEndsAtTheFirstClosing", "A (b (c) d) e", "A d) e"},
    TextCase{"UnclosedOpeningStays", "A (b", "A (b"},
    TextCase{"ClosingBeforeOpening", "A ) b (c", "A ) b (c"},
    TextCase{"TwoGroups", "(x) A (y) B", "A B"},
    TextCase{"Feat", "Artist feat. Other", "Artist"},
    TextCase{"FeatCapitals", "Artist FEAT. Other", "Artist"},
    TextCase{"FeatWithoutDot", "Artist feat Other", "Artist"},
    TextCase{"Ft", "Artist ft. Other", "Artist"},
    TextCase{"FtWithoutDot", "Artist Ft Other", "Artist"},
    TextCase{"Featuring", "Artist featuring Other", "Artist"},
    TextCase{"GluedMarkerStays", "Artistfeat. Other", "Artistfeat. Other"},
    TextCase{"MarkerAtStartStays", "feat. Other", "feat. Other"},
    TextCase{"MarkerAtEndStays", "Artist feat.", "Artist feat."},
    TextCase{"FtInsideAWordStays", "Left Hand", "Left Hand"},
    TextCase{"BlankRuns", "  A \t B\n C  ", "A B C"},
    TextCase{"Empty", "(only brackets)", ""}));

// Two spellings, and whether they must count as the same. The keys are compared with each other
// and not with a fixed text, so this table does not tie down their form.
struct KeyCase {
    const char *name;
    QString a;
    QString b;
    bool same;
};

std::ostream &operator<<(std::ostream &out, const KeyCase &c)
{
    return out << c.name;
}

class ITunesSearchKey : public testing::TestWithParam<KeyCase> {};

TEST_P(ITunesSearchKey, MatchesNoisySpellings)
{
    const KeyCase &c = GetParam();
    // Both keys are added to the message, since "true is not false" alone would not show which
    // letters kept them apart.
    EXPECT_EQ(ITunesSearch::key(c.a) == ITunesSearch::key(c.b), c.same) << ITunesSearch::key(c.a).toStdString() << " / " << ITunesSearch::key(c.b).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ITunesSearchKey, testing::Values(
    KeyCase{"AmpersandAndWord", "Simon & Garfunkel", "Simon and Garfunkel", true},
    KeyCase{"AccentsAndCapitals", "Beyoncé", "BEYONCE", true},
    KeyCase{"Punctuation", "AC/DC", "ac-dc", true},
    KeyCase{"FeaturingCredit", "Artist feat. Other", "artist", true},
    KeyCase{"Cyrillic", "Океан Ельзи", "океан ельзи!", true},
    KeyCase{"Different", "Abba", "Queen", false}));

TEST(ITunesSearch, KeyOfPunctuationAloneIsEmpty)
{
    // Text with nothing but punctuation and blanks leaves an empty key. The punctuation-only rows
    // of the match table show that such a key must not count as a match.
    EXPECT_EQ(ITunesSearch::key(QStringLiteral("?!-- ...")), QString());
    // Traced: "ö" loses its accent, "&" becomes "and", capitals become small and the blanks go,
    // which leaves royksopp, and, robyn in one word.
    EXPECT_EQ(ITunesSearch::key(QStringLiteral("Röyksopp & Robyn")), QStringLiteral("royksoppandrobyn"));
}

TEST(ITunesSearch, RequestCarriesFiveItemsInOrder)
{
    // "feat. X" and "(Live)" are dropped first, then what is left is escaped. The "&", "+" and "#"
    // have to become %26, %2B and %23: a bare "&" would end the term, a bare "#" would cut off the
    // rest of the query, and a bare "+" may be read as a blank.
    const std::optional<QUrl> url = ITunesSearch::url(TrackInfo{"Simon & Garfunkel feat. X", "C++ (Live) #1"}, QStringLiteral("UA"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded),
              QStringLiteral("https://itunes.apple.com/search?term=Simon%20%26%20Garfunkel%20C%2B%2B%20%231&media=music&entity=song&limit=10&country=UA"));
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItemValue("term", QUrl::FullyDecoded), QStringLiteral("Simon & Garfunkel C++ #1"));
}

TEST(ITunesSearch, ArtistCleaningToNothingStillAsksWithALeadingBlank)
{
    // "(x)" is cleaned to nothing, but the artist is present, so a request is still made. The
    // empty text is joined to the title with the usual blank, hence the %20 in front of Song.
    const std::optional<QUrl> url = ITunesSearch::url(TrackInfo{"(x)", "Song"}, QStringLiteral("US"));
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->query(QUrl::FullyEncoded).startsWith(QLatin1String("term=%20Song&")));
}

TEST(ITunesSearch, TrackWithoutArtistGivesNoRequestAndNoDetails)
{
    // A missing artist is different from an empty one: there is no request, and even an answer
    // with the same title gives no details.
    const TrackInfo titleOnly{std::nullopt, "Song"};
    EXPECT_FALSE(ITunesSearch::url(titleOnly, QStringLiteral("US")));
    EXPECT_FALSE(ITunesSearch::details(R"({"results":[{"artistName":"A","trackName":"Song"}]})", titleOnly));
    // The track is judged before the body is read. Text that is no JSON would otherwise be an
    // error, yet here the result is a value that says "no match".
    const auto matched = ITunesSearch::match("not even json", titleOnly);
    ASSERT_TRUE(matched);
    EXPECT_FALSE(*matched);
}

TEST(ITunesSearch, EndpointIsReplaceable)
{
    // Only the address in front changes, with its port and path kept; the query is built as for
    // the default service. This lets the request go to a local server.
    const std::optional<QUrl> url = ITunesSearch::url(TrackInfo{"A", "T"}, QStringLiteral("US"), QUrl("https://127.0.0.1:4443/search"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), QStringLiteral("https://127.0.0.1:4443/search?term=A%20T&media=music&entity=song&limit=10&country=US"));
}

// Wraps the results in the one key the reader needs. No "resultCount" is written, so the tests
// also show that it may be missing.
QByteArray answer(const QJsonArray &results)
{
    return QJsonDocument(QJsonObject{{"results", results}}).toJson(QJsonDocument::Compact);
}

// The names are inserted after the extra members are copied, so artist and title win over members
// of the same name in extra.
QJsonObject song(const char *artist, const char *title, const QJsonObject &extra = {})
{
    QJsonObject result = extra;
    result.insert("artistName", QString::fromUtf8(artist));
    result.insert("trackName", QString::fromUtf8(title));
    return result;
}

// One track as heard on air, one result from the service, and whether the two are the same song.
struct MatchCase {
    const char *name;
    TrackInfo track;
    QJsonObject result;
    bool matches;
};

std::ostream &operator<<(std::ostream &out, const MatchCase &c)
{
    return out << c.name;
}

class ITunesSearchMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(ITunesSearchMatch, ChoosesOnlyAConvincingSong)
{
    const MatchCase &c = GetParam();
    // Each answer holds a single candidate, so a value can only mean that this very result was
    // accepted.
    const std::optional<TrackDetails> details = ITunesSearch::details(answer({c.result}), c.track);
    EXPECT_EQ(details.has_value(), c.matches);
}

// Titles match when either key begins with the other, which accepts "Bohemian Rhapsody -
// Remastered 2011" for the plain title and the plain title for "Bohemian Rhapsody Extended".
// Artists may differ by a leading "The" on either side. The last two rows matter because an empty
// key is the beginning of every other key: without a rule against it, a title or artist of mere
// punctuation would fit anything.
INSTANTIATE_TEST_SUITE_P(Table, ITunesSearchMatch, testing::Values(
    MatchCase{"Exact", TrackInfo{"Queen", "Bohemian Rhapsody"}, song("Queen", "Bohemian Rhapsody"), true},
    MatchCase{"AmpersandOnAir", TrackInfo{"Simon & Garfunkel", "The Boxer"}, song("Simon and Garfunkel", "The Boxer"), true},
    MatchCase{"AmpersandInAnswer", TrackInfo{"Simon and Garfunkel", "The Boxer"}, song("Simon & Garfunkel", "The Boxer"), true},
    MatchCase{"AccentsAndCapitals", TrackInfo{"BEYONCE", "deja vu"}, song("Beyoncé", "Déjà Vu"), true},
    MatchCase{"RemarksOnAirPrefixInAnswer", TrackInfo{"Queen", "Bohemian Rhapsody (Live) [2011 Remaster]"}, song("Queen", "Bohemian Rhapsody - Remastered 2011"), true},
    MatchCase{"AnswerTitleIsPrefixOfWanted", TrackInfo{"Queen", "Bohemian Rhapsody Extended"}, song("Queen", "Bohemian Rhapsody"), true},
    MatchCase{"ArticleInAnswerArtist", TrackInfo{"Beatles", "Help"}, song("The Beatles", "Help!"), true},
    MatchCase{"ArticleOnAir", TrackInfo{"The Beatles", "Help"}, song("Beatles", "Help!"), true},
    MatchCase{"FeaturingOnAir", TrackInfo{"Artist featuring Other", "Song"}, song("Artist", "Song"), true},
    MatchCase{"OtherArtist", TrackInfo{"Queen", "Bohemian Rhapsody"}, song("Panic! at the Disco", "Bohemian Rhapsody"), false},
    MatchCase{"OtherTitle", TrackInfo{"Queen", "Bohemian Rhapsody"}, song("Queen", "Radio Ga Ga"), false},
    MatchCase{"NoTrackName", TrackInfo{"Queen", "Bohemian Rhapsody"}, QJsonObject{{"artistName", "Queen"}}, false},
    MatchCase{"PunctuationOnlyAnswer", TrackInfo{"Queen", "Song"}, song("?!", "Song"), false},
    MatchCase{"PunctuationOnlyWanted", TrackInfo{"Queen", "..."}, song("Queen", "..."), false}));

TEST(ITunesSearch, BuildsDetailsFromTheChosenResult)
{
    const QByteArray body = answer({song("Queen", "Bohemian Rhapsody", {
        {"collectionName", "A Night at the Opera (Deluxe)"},
        {"trackViewUrl", "https://music.apple.com/us/album/x/1?i=2"},
        {"artworkUrl100", "https://is1.example/100x100bb/a/100x100bb.jpg"},
        {"trackTimeMillis", 354947},
        {"unknown", QJsonArray{1, 2}},
    })});
    const std::optional<TrackDetails> details = ITunesSearch::details(body, TrackInfo{"Queen", "Bohemian Rhapsody"});
    ASSERT_TRUE(details);
    // The size is replaced wherever it occurs in the address, in the folder as well as in the file
    // name.
    EXPECT_EQ(details->artwork, QUrl("https://is1.example/600x600bb/a/600x600bb.jpg"));
    EXPECT_EQ(details->appleMusic, QUrl("https://music.apple.com/us/album/x/1?i=2"));
    EXPECT_EQ(details->album, QStringLiteral("A Night at the Opera (Deluxe)"));
    // The service counts milliseconds, the details seconds. The exact comparison holds because
    // 354947 divided by 1000 rounds to the same double as the literal; multiplying by 0.001 could
    // differ in the last bit.
    EXPECT_EQ(details->duration, 354.947);
}

TEST(ITunesSearch, FirstMatchWinsEvenWithoutArtwork)
{
    // The first result has artwork but another artist, the third has artwork and fits. The second
    // still wins as the first fit, and as it carries nothing beyond the names, its details equal
    // empty ones.
    const QByteArray body = answer({song("Other", "Song", {{"artworkUrl100", "https://a/1.jpg"}}), song("Queen", "Song"),
                                    song("Queen", "Song", {{"artworkUrl100", "https://a/2.jpg"}})});
    const std::optional<TrackDetails> details = ITunesSearch::details(body, TrackInfo{"Queen", "Song"});
    ASSERT_TRUE(details);
    EXPECT_EQ(*details, TrackDetails());
}

TEST(ITunesSearch, AddressesThatDoNotParseAreLeftOutAndOthersStay)
{
    // An artwork address without the size in it is kept as it is. A link that is no address and a
    // null album are left out, and neither spoils the rest of the result.
    const QByteArray body = answer({song("Queen", "Song", {{"artworkUrl100", "https://a/plain.jpg"}, {"trackViewUrl", "not an address"}, {"collectionName", QJsonValue()}})});
    const std::optional<TrackDetails> details = ITunesSearch::details(body, TrackInfo{"Queen", "Song"});
    ASSERT_TRUE(details);
    EXPECT_EQ(details->artwork, QUrl("https://a/plain.jpg"));
    EXPECT_FALSE(details->appleMusic);
    EXPECT_FALSE(details->album);
}

TEST(ITunesSearch, UndecodableAnswersAreErrorsAndNoMatchIsNone)
{
    const TrackInfo track{"Queen", "Song"};
    // Besides text that is no JSON and a missing or misshapen "results", a single member of the
    // wrong type makes the whole answer an error: a duration given as "1000", an album given as 5,
    // or a result that is a string.
    for (const QByteArray &bad : {QByteArray("<html>busy</html>"), QByteArray(R"({"resultCount":0})"), QByteArray(R"({"results":{}})"),
                                  answer({song("Queen", "Song", {{"trackTimeMillis", "1000"}})}), answer({song("Queen", "Song", {{"collectionName", 5}})}),
                                  answer({QJsonValue("text")})}) {
        const auto matched = ITunesSearch::match(bad, track);
        EXPECT_FALSE(matched) << bad.toStdString();
        EXPECT_FALSE(ITunesSearch::details(bad, track));
    }
    // These decode without trouble but offer no fitting song. The last one has no artist at all: a
    // missing name only rules the result out, while a wrong type is an error.
    for (const QByteArray &noMatch : {answer({}), answer({song("Abba", "Other")}), answer({QJsonObject{{"trackName", "Song"}}})}) {
        const auto matched = ITunesSearch::match(noMatch, track);
        // The outer value must be there before the inner one may be asked.
        ASSERT_TRUE(matched) << noMatch.toStdString();
        EXPECT_FALSE(*matched);
    }
}

} // namespace
