/*
 * Builds a song search request for a track and picks the first song in the answer whose artist and
 * title agree with it. The request uses cleaned but readable text, while the comparison reduces
 * both sides further to keys. The whole answer is decoded before the comparison starts, so one
 * malformed entry fails all of it, even if an earlier entry would have matched. Nothing is kept
 * between calls.
 */
#include "VelumoraCore/Metadata/ITunesSearch.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Metadata/QueryItems.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/TextFolding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <array>
#include <utility>

namespace {

struct Result {
    std::optional<QString> artistName;
    std::optional<QString> trackName;
    std::optional<QString> collectionName;
    std::optional<QString> trackViewUrl;
    std::optional<QString> artworkUrl100;
    std::optional<double> trackTimeMillis;
};

// Reads one song entry. Failures collect in the reader and are checked once after the last field,
// so no half-read entry is returned.
Expected<Result, JsonError> readResult(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    Result result;
    result.artistName = reader.optionalString("artistName");
    result.trackName = reader.optionalString("trackName");
    result.collectionName = reader.optionalString("collectionName");
    result.trackViewUrl = reader.optionalString("trackViewUrl");
    result.artworkUrl100 = reader.optionalString("artworkUrl100");
    const QJsonValue millis = reader.member("trackTimeMillis");
    if (millis.isDouble())
        result.trackTimeMillis = millis.toDouble();
    else if (!millis.isUndefined())
        reader.fail("trackTimeMillis", JsonError::Kind::wrongType, QStringLiteral("expected a number"));
    if (!reader.ok())
        return Unexpected(reader.error());
    return result;
}

Expected<QList<Result>, JsonError> readAnswer(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected(JsonError::fromParseError(parseError));
    // Calling object() on an array document would give an empty object and hide the real top-level
    // type, so an array is handed over as it is.
    JsonObjectReader reader(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    const std::optional<QJsonArray> results = reader.array("results", true);
    if (!reader.ok())
        return Unexpected(reader.error());
    QList<Result> list;
    for (qsizetype i = 0; i < results->size(); ++i) {
        Expected<Result, JsonError> result = readResult(results->at(i));
        // The index goes into the error's place, so a bad fourth entry is reported under
        // "results[3]".
        if (!result)
            return Unexpected(result.error().inside(QStringLiteral("results[%1]").arg(i)));
        list.append(std::move(*result));
    }
    return list;
}

std::optional<QUrl> address(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return Station::parseAddress(*text);
}

TrackDetails detailsOf(const Result &result)
{
    TrackDetails details;
    if (result.artworkUrl100) {
        QString artwork = *result.artworkUrl100;
        // The picture size is part of the address: ".../100x100bb.jpg" becomes
        // ".../600x600bb.jpg". An address without that piece stays unchanged.
        artwork.replace(QLatin1String("100x100bb"), QLatin1String("600x600bb"));
        details.artwork = address(artwork);
    }
    details.appleMusic = address(result.trackViewUrl);
    details.album = result.collectionName;
    if (result.trackTimeMillis)
        details.duration = *result.trackTimeMillis / 1000.0;
    return details;
}

// Removes each group from an opening bracket to the first closing one after it.
QString withoutBrackets(QString text)
{
    // The three kinds are removed one after another, so "Song (Live) [HD]" loses both groups. The
    // blanks around them stay for clean to collapse.
    static constexpr std::array<std::pair<char16_t, char16_t>, 3> pairs{{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}}};
    for (const auto &[open, close] : pairs) {
        for (;;) {
            const qsizetype from = text.indexOf(QChar(open));
            if (from < 0)
                break;
            const qsizetype to = text.indexOf(QChar(close), from + 1);
            // An opening bracket that is never closed stays in the text. Without this exit the
            // loop would find the same bracket forever.
            if (to < 0)
                break;
            text.remove(from, to - from + 1);
        }
    }
    return text;
}

// Cuts the text at a featuring credit, whatever its letter case. The blanks in the markers keep
// words such as "Left" whole and leave a marker that opens the text alone. All markers are tried,
// so the cut ends up before the earliest credit.
QString withoutFeaturing(QString text)
{
    static const std::array<QString, 5> markers{QStringLiteral(" feat. "), QStringLiteral(" feat "), QStringLiteral(" ft. "),
                                                QStringLiteral(" ft "), QStringLiteral(" featuring ")};
    for (const QString &marker : markers) {
        const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.truncate(at);
    }
    return text;
}

} // namespace

namespace ITunesSearch {

// Brackets go first, then the credit, then the blanks, because the two removals leave stray blanks
// behind: "  Song (Live)  feat. X" becomes "Song".
QString clean(const QString &text)
{
    const QString cut = withoutFeaturing(withoutBrackets(text));
    QStringList words;
    QString word;
    for (const QChar c : cut) {
        if (c.isSpace()) {
            // The exchange moves the finished word out and leaves an empty one, so a run of blanks
            // adds no empty words.
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    // The last word has no blank after it to close it, so it is added here.
    if (!word.isEmpty())
        words.append(word);
    return words.join(u' ');
}

QString key(const QString &text)
{
    QString replaced = text;
    // The added blanks keep "and" a word of its own until the filter below drops them; "A&B", "A &
    // B" and "A and B" all end in the same key.
    replaced.replace(u'&', QLatin1String(" and "));
    const QString folded = TextFolding::fold(clean(replaced));
    QString kept;
    // Going through whole code points lets a letter stored as a surrogate pair be classified as
    // one character.
    for (const char32_t scalar : folded.toUcs4()) {
        switch (QChar::category(scalar)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            kept.append(QString::fromUcs4(&scalar, 1));
            break;
        // Blanks, punctuation and symbols are dropped, so a text made only of these gives an empty
        // key, which match has to handle.
        default:
            break;
        }
    }
    return kept;
}

std::optional<QUrl> url(const TrackInfo &track, const QString &country, const QUrl &endpoint)
{
    if (!track.artist)
        return std::nullopt;
    // The term uses clean and not key, because key would run all the words together.
    return QueryItems::withQuery(endpoint, {
                                               {QStringLiteral("term"), clean(*track.artist) + u' ' + clean(track.title)},
                                               {QStringLiteral("media"), QStringLiteral("music")},
                                               {QStringLiteral("entity"), QStringLiteral("song")},
                                               {QStringLiteral("limit"), QStringLiteral("10")},
                                               {QStringLiteral("country"), country},
                                           });
}

// A track without an artist returns none before the body is looked at, so even an undecodable body
// is no error in that case.
Expected<std::optional<TrackDetails>, JsonError> match(const QByteArray &body, const TrackInfo &track)
{
    if (!track.artist)
        return std::optional<TrackDetails>();
    Expected<QList<Result>, JsonError> results = readAnswer(body);
    if (!results)
        return Unexpected(results.error());
    const QString wantedArtist = key(*track.artist);
    const QString wantedTitle = key(track.title);
    // Every text contains and starts with the empty one, so an empty key would match any song. The
    // same check below skips songs whose own key is empty.
    if (wantedArtist.isEmpty() || wantedTitle.isEmpty())
        return std::optional<TrackDetails>();
    for (const Result &result : *results) {
        if (!result.artistName || !result.trackName)
            continue;
        const QString artist = key(*result.artistName);
        const QString title = key(*result.trackName);
        if (artist.isEmpty() || title.isEmpty())
            continue;
        // Either artist may contain the other, so an announced "A" matches "A & B" and the
        // reverse. Titles must agree from their beginning: "Halo" matches "Halo Live" but not "My
        // Halo".
        const bool artistMatches = artist.contains(wantedArtist) || wantedArtist.contains(artist);
        const bool titleMatches = title.startsWith(wantedTitle) || wantedTitle.startsWith(title);
        // The first match wins, so the order of the answer decides between several fitting songs.
        if (artistMatches && titleMatches)
            return std::optional<TrackDetails>(detailsOf(result));
    }
    return std::optional<TrackDetails>();
}

// Folds a decoding error into none, for callers that need no distinction between the two.
std::optional<TrackDetails> details(const QByteArray &body, const TrackInfo &track)
{
    Expected<std::optional<TrackDetails>, JsonError> found = match(body, track);
    if (!found)
        return std::nullopt;
    return *found;
}

} // namespace ITunesSearch
