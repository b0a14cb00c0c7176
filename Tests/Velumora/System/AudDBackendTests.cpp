// Reading AudD's answers: the first match only, a match without a title is nothing found, the
// artwork and links taken only as web addresses, and every error status, service error and
// garbled body to its error chain and the listener's message.

#include "Velumora/Model/RecognitionResultPrinter.h"
#include "Support/QtPrinters.h"
#include "Velumora/System/AudDBackend.h"

#include <gtest/gtest.h>

namespace {

// Puts both outcomes of a read into one RecognitionResult: matches are turned into a result by
// RecognitionMatch, an error by its own result(). The tests can then compare success, nothing
// found and failure in the same way, and they cover the conversion as well as the parsing.
RecognitionResult resultOf(int status, const QByteArray &body)
{
    const auto matches = AudDBackend::read(status, body);
    // Only the branch that applies is evaluated, so the matches are dereferenced only when the
    // read succeeded and the error is asked for only when it did not.
    return matches ? RecognitionMatch::result(*matches) : matches.error().result();
}

// Builds the song a table row expects. Links left out stay nullopt, so a row also states what must
// be absent: the row with javascript:, file: and velumora: addresses passes a title alone and so
// expects all three to be dropped.
RecognizedSong song(std::optional<QString> artist, const QString &title, std::optional<QUrl> artwork = std::nullopt,
                    std::optional<QUrl> appleMusic = std::nullopt, std::optional<QUrl> web = std::nullopt)
{
    RecognizedSong s;
    s.track = TrackInfo{std::move(artist), title};
    // The fields are filled by position: artwork, then the Apple Music link. The last two stay
    // empty in every expected song, even for the full answer.
    s.details = TrackDetails{std::move(artwork), std::move(appleMusic), std::nullopt, std::nullopt};
    // The song_link address is held on the song itself, apart from the track details.
    s.web = std::move(web);
    return s;
}

// Carries more than the result keeps. The artwork address is a template whose {w}x{h} is expected
// back as 600x600, not as the 1500 given beside it, and Apple's picture is expected although
// Spotify offers one too. The line breaks fall between JSON tokens, where they are plain
// whitespace.
const QByteArray fullMatch = R"({"status":"success","result":{
    "artist":"Гурт","title":"Пісня","album":"Альбом","release_date":"2020-01-01","timecode":"00:40",
    "song_link":"https://lis.tn/song",
    "apple_music":{"url":"https://music.apple.com/ua/album/1?i=2","artwork":{"width":1500,"height":1500,
        "url":"https://is1-ssl.mzstatic.com/image/thumb/x/{w}x{h}bb.jpg"}},
    "spotify":{"album":{"images":[{"url":"https://i.scdn.co/image/big"}]}}}})";

// The details chain runs from the outer error to the inner one: code 900 gives "AudD 900" under
// status 200 but "HTTP 401 → AudD 900" under 401. "Answer 1" stands for a body that does not
// parse, "Answer 2" for JSON of an unexpected shape. An error status with an empty or HTML body is
// reported by its status alone, so the 500 page gives "HTTP 500" with no "Answer 1" after it. A
// refusal can come from the service code or from the status: 403 stays refused even when its code
// is 900.5.
TEST(AudDBackend, TheAnswerMapping)
{
    const struct {
        const char *name;
        int status;
        QByteArray body;
        // Compared as a whole, so a row fixes the kind of result, the song or message, and the
        // details together.
        RecognitionResult expected;
    } cases[] = {
        {"a match with everything", 200, fullMatch,
         RecognitionResult::foundSong(song(QStringLiteral("Гурт"), QStringLiteral("Пісня"),
                                           QUrl(QStringLiteral("https://is1-ssl.mzstatic.com/image/thumb/x/600x600bb.jpg")),
                                           QUrl(QStringLiteral("https://music.apple.com/ua/album/1?i=2")),
                                           QUrl(QStringLiteral("https://lis.tn/song"))))},
        {"title only", 200, R"({"status":"success","result":{"title":"Пісня"}})",
         RecognitionResult::foundSong(song(std::nullopt, QStringLiteral("Пісня")))},
        {"an empty artist is none", 200, R"({"status":"success","result":{"artist":"","title":"Пісня"}})",
         RecognitionResult::foundSong(song(std::nullopt, QStringLiteral("Пісня")))},
        {"Spotify's artwork without Apple's", 200,
         R"({"status":"success","result":{"title":"Т","spotify":{"album":{"images":[{"url":"https://i.scdn.co/a"},{"url":"https://i.scdn.co/b"}]}}}})",
         RecognitionResult::foundSong(song(std::nullopt, QStringLiteral("Т"), QUrl(QStringLiteral("https://i.scdn.co/a"))))},
        {"addresses that are no web addresses are dropped", 200,
         R"x({"status":"success","result":{"title":"Т","song_link":"javascript:alert(1)",
             "apple_music":{"url":"file:///etc/passwd","artwork":{"url":"velumora://play?station=x"}}}})x",
         RecognitionResult::foundSong(song(std::nullopt, QStringLiteral("Т")))},
        {"no match", 200, R"({"status":"success","result":null})", RecognitionResult::notFound},
        {"no result at all", 200, R"({"status":"success"})", RecognitionResult::notFound},
        {"a list: the first item only", 200, R"({"status":"success","result":[{"title":"Перша"},{"title":"Друга"}]})",
         RecognitionResult::foundSong(song(std::nullopt, QStringLiteral("Перша")))},
        {"a first item without title is not found, even with titles after it", 200,
         R"({"status":"success","result":[{"artist":"Хтось"},{"title":"Друга"}]})", RecognitionResult::notFound},
        {"an item with an empty title", 200, R"({"status":"success","result":{"artist":"А","title":"  "}})",
         RecognitionResult::notFound},
        {"an empty list", 200, R"({"status":"success","result":[]})", RecognitionResult::notFound},
        {"a refused token", 200,
         R"({"status":"error","error":{"error_code":900,"error_message":"authorization failed"},"request_params":{"api_token":"t"}})",
         RecognitionResult::refused(QStringLiteral("AudD 900"))},
        {"a refused token under 401", 401, R"({"status":"error","error":{"error_code":900,"error_message":"no"}})",
         RecognitionResult::refused(QStringLiteral("HTTP 401 → AudD 900"))},
        {"401 without a body", 401, "", RecognitionResult::refused(QStringLiteral("HTTP 401"))},
        {"another service error", 200, R"({"status":"error","error":{"error_code":300,"error_message":"fingerprint"}})",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("AudD 300"))},
        {"a service error without its code", 200, R"({"status":"error","error":{}})",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 2"))},
        {"a code beyond 64 bits", 200, R"({"status":"error","error":{"error_code":1e300}})",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 2"))},
        {"a code that is no whole number", 403, R"({"status":"error","error":{"error_code":900.5}})",
         RecognitionResult::refused(QStringLiteral("HTTP 403 → Answer 2"))},
        {"a server error page", 500, "<html>Internal Server Error</html>",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("HTTP 500"))},
        {"unavailable", 503, "", RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("HTTP 503"))},
        {"garbled", 200, R"({"status":"succ)", RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 1"))},
        {"not JSON at all", 200, "<html></html>",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 1"))},
        {"JSON of another shape", 200, "[1,2]",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 2"))},
        {"an unknown status", 200, R"({"status":"maybe","result":null})",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 2"))},
        {"a result that is no object", 200, R"({"status":"success","result":"Пісня"})",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 2"))},
        {"a list item that is no object", 200, R"({"status":"success","result":[{"title":"Т"},3]})",
         RecognitionResult::failure(RecognitionError::noAnswerMessage(), QStringLiteral("Answer 2"))},
    };
    for (const auto &c : cases) {
        // Every row fails at the same line below, so the trace is what tells which one it was. It
        // lasts for one turn of the loop.
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so one wrong row does not hide those after it.
        EXPECT_EQ(resultOf(c.status, c.body), c.expected);
    }
}

// What the service writes back (its error texts, the request it echoes) never reaches the
// details that the event log shows.
TEST(AudDBackend, TheDetailsHoldOnlyDomainsAndCodes)
{
    // The token stands in two places, the error text and the echoed request, and both contain
    // SECRET, so one search finds a leak from either.
    const QByteArray echoed =
        R"({"status":"error","error":{"error_code":901,"error_message":"token tok-SECRET-123 refused"},"request_params":{"api_token":"tok-SECRET-123"}})";
    // The same body is read under a success status and under two HTTP errors, since the details
    // are put together differently when a status joins the chain.
    for (const int status : {200, 400, 500}) {
        const RecognitionResult result = resultOf(status, echoed);
        // The details are optional and are dereferenced next, so the test has to stop here when
        // there are none.
        ASSERT_TRUE(result.details());
        EXPECT_FALSE(result.details()->contains(QLatin1String("SECRET")));
        // The listener's message is checked as well, because the service's error text could leak
        // there even with clean details.
        EXPECT_FALSE(result.message().contains(QLatin1String("SECRET")));
    }
}

} // namespace
