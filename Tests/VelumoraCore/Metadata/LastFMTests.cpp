/*
 * Checks what is sent to Last.fm, without any network: the signature of a call, its form body, the
 * sign-in address and the parameters made from a played track. scrobble and nowPlaying turn a
 * track into Parameters; body takes these, adds the signature and the format and escapes the
 * result. The signature is made from the raw values, so signing must come before escaping. Fixed
 * MD5 values guard the signature itself, while other tests read a body back or compare two bodies.
 */
#include "Support/QtPrinters.h"
#include "VelumoraCore/Metadata/LastFM.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using LastFM::Parameters;

// The known answers were made with `printf %s '<text>' | md5sum`.
TEST(LastFMSignature, KnownAnswers)
{
    // The hashed text is each name followed by its value, in the order of the names, with the
    // secret at the end. The third case hashes api_keyKEY123methodauth.getTokenSEC. "format" and
    // "callback" are skipped, so the fourth case has the same result.
    const struct {
        const char *what;
        Parameters parameters;
        const char *secret;
        const char *expected;
    } cases[] = {
        {"an empty map signs the secret alone", {}, "s3cret", "3333f68d413618c6985ea177ad855397"},
        {"nothing at all", {}, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"names sorted, no separators", {{"method", "auth.getToken"}, {"api_key", "KEY123"}}, "SEC",
         "97097f5d1fa2dfa8f5041d5604855211"},
        {"format and callback take no part",
         {{"method", "auth.getToken"}, {"api_key", "KEY123"}, {"format", "xml"}, {"callback", "f"}}, "SEC",
         "97097f5d1fa2dfa8f5041d5604855211"},
        {"raw values, before any encoding",
         {{"method", "auth.getSession"}, {"api_key", "KEY123"}, {"token", "T0K+n/="}}, "SEC",
         "0a4cfdbed853d691718cb4338e58c285"},
        {"UTF-8 bytes of a Cyrillic value",
         {{"method", "track.updateNowPlaying"}, {"api_key", "KEY"}, {"sk", "SESS"},
          {"artist", QStringLiteral("AC/DC + Мир")}, {"track", "Rock & Roll 100%"}},
         "SEC", "4fbaa8154d120f0176cf11fc533f1719"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastFM::signature(c.parameters, QString::fromUtf8(c.secret)), QLatin1String(c.expected)) << c.what;
}

TEST(LastFMBody, KnownAnswers)
{
    // The pairs stand in the order of their names, with api_sig and format sorted in among them. A
    // blank is written as %20 and never as "+", and other characters as their UTF-8 bytes: "М"
    // gives %D0%9C. The signature of the second case is the one from the signature table, as the
    // replaced format is not signed.
    const struct {
        const char *what;
        Parameters parameters;
        const char *expected;
    } cases[] = {
        {"an empty map gives the signature and the format", {},
         "api_sig=cde50a071fd29ce8ebf9813061a2db77&format=json"},
        {"a given format is replaced and takes no part",
         {{"method", "auth.getToken"}, {"api_key", "KEY123"}, {"format", "xml"}},
         "api_key=KEY123&api_sig=97097f5d1fa2dfa8f5041d5604855211&format=json&method=auth.getToken"},
        // A stale "api_sig" is signed like any other parameter, then replaced by the new signature.
        {"a given signature is replaced",
         {{"method", "auth.getToken"}, {"api_key", "KEY123"}, {"api_sig", "forged"}},
         "api_key=KEY123&api_sig=cf1c6448f72a258e367e8f91735c59be&format=json&method=auth.getToken"},
        {"plus, blank, ampersand, percent, slash and Cyrillic are escaped",
         {{"method", "track.updateNowPlaying"}, {"api_key", "KEY"}, {"sk", "SESS"},
          {"artist", QStringLiteral("AC/DC + Мир")}, {"track", "Rock & Roll 100%"}},
         "api_key=KEY&api_sig=4fbaa8154d120f0176cf11fc533f1719&artist=AC%2FDC%20%2B%20%D0%9C%D0%B8%D1%80&format=json"
         "&method=track.updateNowPlaying&sk=SESS&track=Rock%20%26%20Roll%20100%25"},
        {"unreserved punctuation stays", {{"a", "x-y.z_w~"}},
         "a=x-y.z_w~&api_sig=207d52947f7cfe99c916a1fac7804478&format=json"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastFM::body(c.parameters, QStringLiteral("SEC")), QByteArray(c.expected)) << c.what;
}

// What a standard form decoder (a "+" read as a blank) makes of the body.
QMap<QString, QString> formDecoded(QByteArray body)
{
    // The "+" is replaced before the percent signs are decoded, as a form decoder does. A plus
    // that was escaped is still %2B at this point and survives; one that body left bare would turn
    // into a blank and be noticed.
    body.replace('+', ' ');
    QMap<QString, QString> values;
    for (const auto &item : QUrlQuery(QString::fromLatin1(body)).queryItems(QUrl::FullyDecoded))
        values.insert(item.first, item.second);
    return values;
}

TEST(LastFMBody, AFormDecoderReadsEveryValueBack)
{
    // The values hold the characters with a meaning in a form or an address, blanks at both ends
    // and one empty text. An empty value must come back as a present, empty entry and not vanish.
    const Parameters parameters{{"method", "track.scrobble"},
                                {"artist", QStringLiteral("A+B & C=D #1 50% \"q\" 'x' (y) *!?/:;@,$ — Ї")},
                                {"track", "  spaced  "},
                                {"album", ""}};
    Parameters expected = parameters;
    // The expected signature is made from the parameters as given, before the format is added. The
    // comparison then shows that body signs the same set and adds nothing but these two entries.
    expected.insert(QStringLiteral("api_sig"), LastFM::signature(parameters, QStringLiteral("SEC")));
    expected.insert(QStringLiteral("format"), QStringLiteral("json"));
    EXPECT_EQ(formDecoded(LastFM::body(parameters, QStringLiteral("SEC"))), expected);
}

TEST(LastFMBody, TheOrderOfAddingPlaysNoPart)
{
    // The same six names get the same values in opposite orders. Signature and body may depend
    // only on the contents, or the service could compute another signature than the one sent.
    Parameters forward;
    Parameters backward;
    const QStringList names{QStringLiteral("track"), QStringLiteral("artist"), QStringLiteral("api_key"),
                            QStringLiteral("method"), QStringLiteral("sk"), QStringLiteral("album")};
    for (const QString &name : names)
        forward.insert(name, name + u'!');
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        backward.insert(*it, *it + u'!');
    EXPECT_EQ(LastFM::signature(forward, QStringLiteral("x")), LastFM::signature(backward, QStringLiteral("x")));
    EXPECT_EQ(LastFM::body(forward, QStringLiteral("x")), LastFM::body(backward, QStringLiteral("x")));
}

TEST(LastFMAddresses, SecureAndAsTheServiceExpects)
{
    EXPECT_EQ(LastFM::endpoint().scheme(), QStringLiteral("https"));
    EXPECT_EQ(LastFM::endpoint().path(), QStringLiteral("/2.0/"));

    // The token holds the characters that would break a query. Escaped, it stays one value: a bare
    // "&" would start a new parameter, and a bare "+" could be read as a blank.
    const QUrl page = LastFM::authURL(QStringLiteral("KEY"), QStringLiteral("t+k n&=Ї"));
    EXPECT_EQ(page.scheme(), QStringLiteral("https"));
    EXPECT_EQ(page.path(), QStringLiteral("/api/auth/"));
    EXPECT_EQ(page.query(QUrl::FullyEncoded), QStringLiteral("api_key=KEY&token=t%2Bk%20n%26%3D%D0%87"));
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("t+k n&=Ї"));
}

// Builds a track of which only the artist, the details and the start vary. The random UUID does no
// harm, as it does not appear in the parameters. The title keeps its "+" unescaped, since escaping
// is left to body. The default start has 750 milliseconds, so that 1700000000 as the expected
// timestamp shows the cut to whole seconds.
PlayedTrack played(std::optional<QString> artist, std::optional<TrackDetails> details = std::nullopt,
                   qint64 startedMs = 1700000000750)
{
    return PlayedTrack(QUuid::createUuid(), TrackInfo{std::move(artist), QStringLiteral("Song + Dance")},
                       QStringLiteral("station-1"), QStringLiteral("Station One"),
                       QDateTime::fromMSecsSinceEpoch(startedMs, Qt::UTC), PlayedTrack::Source::stream, std::move(details));
}

TEST(LastFMTrackParameters, Scrobble)
{
    // What a scrobble carries when nothing is known about the track beyond artist, title and
    // start.
    const Parameters fixed{{"method", "track.scrobble"}, {"api_key", "KEY"}, {"sk", "SK"},
                           {"artist", "Band"},           {"track", "Song + Dance"}, {"timestamp", "1700000000"},
                           {"chosenByUser", "0"}};
    // Copies the fixed set and lays the extra entries over it. insert replaces an existing name,
    // so {"artist", ""} changes the artist and does not add a second one.
    const auto with = [&](Parameters extra) {
        Parameters all = fixed;
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            all.insert(it.key(), it.value());
        return all;
    };
    // Absent and empty are kept apart: no artist gives no parameters, an empty one is sent; no
    // duration is left out, 0 is sent. Numbers are cut toward zero, so 215.9 gives 215 and a start
    // of -1500 ms gives -1, where rounding down would give -2. The artwork address in "both" is
    // not sent.
    const struct {
        const char *what;
        PlayedTrack track;
        std::optional<Parameters> expected;
    } cases[] = {
        {"no artist, no parameters", played(std::nullopt), std::nullopt},
        {"an empty artist is an artist", played(QString()), with({{"artist", ""}})},
        {"no details: neither album nor duration", played("Band"), fixed},
        {"album only", played("Band", TrackDetails{std::nullopt, std::nullopt, "LP", std::nullopt}), with({{"album", "LP"}})},
        {"an empty album is sent empty", played("Band", TrackDetails{std::nullopt, std::nullopt, "", std::nullopt}),
         with({{"album", ""}})},
        {"duration cut to whole seconds", played("Band", TrackDetails{std::nullopt, std::nullopt, std::nullopt, 215.9}),
         with({{"duration", "215"}})},
        {"a duration of 0 is sent", played("Band", TrackDetails{std::nullopt, std::nullopt, std::nullopt, 0.0}),
         with({{"duration", "0"}})},
        {"both", played("Band", TrackDetails{QUrl("https://a.example/c.jpg"), std::nullopt, "LP", 180.0}),
         with({{"album", "LP"}, {"duration", "180"}})},
        {"a start before 1970 is cut toward zero", played("Band", std::nullopt, -1500),
         with({{"timestamp", "-1"}})},
        {"a whole second stays", played("Band", std::nullopt, 1000), with({{"timestamp", "1"}})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastFM::scrobble(c.track, QStringLiteral("KEY"), QStringLiteral("SK")), c.expected) << c.what;
}

TEST(LastFMTrackParameters, NowPlaying)
{
    EXPECT_EQ(LastFM::nowPlaying(played(std::nullopt), QStringLiteral("KEY"), QStringLiteral("SK")), std::nullopt);
    // A "now playing" call has neither a timestamp nor chosenByUser, but album and duration follow
    // the rules of a scrobble: 59.99 is cut to 59.
    const Parameters expected{{"method", "track.updateNowPlaying"}, {"api_key", "KEY"}, {"sk", "SK"},
                              {"artist", "Band"}, {"track", "Song + Dance"}, {"album", "LP"}, {"duration", "59"}};
    EXPECT_EQ(LastFM::nowPlaying(played("Band", TrackDetails{std::nullopt, std::nullopt, "LP", 59.99}),
                                 QStringLiteral("KEY"), QStringLiteral("SK")),
              expected);
}

// The names of a scrobble body in the order the service sees them.
TEST(LastFMTrackParameters, ScrobbleBodyOrder)
{
    const auto parameters = LastFM::scrobble(played("Band", TrackDetails{std::nullopt, std::nullopt, "LP", 200.0}),
                                             QStringLiteral("KEY"), QStringLiteral("SK"));
    ASSERT_TRUE(parameters);
    QStringList names;
    // Splitting at "&" is sound because body escapes that character inside values. The name is
    // what stands before the first "=".
    for (const QByteArray &item : LastFM::body(*parameters, QStringLiteral("SEC")).split('&'))
        names << QString::fromLatin1(item.left(item.indexOf('=')));
    EXPECT_EQ(names, (QStringList{"album", "api_key", "api_sig", "artist", "chosenByUser", "duration", "format", "method",
                                  "sk", "timestamp", "track"}));
}

} // namespace
