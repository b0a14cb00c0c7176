/*
 * Turns directory records into stations and picks the countries and tags to offer. station() is
 * the main path: it refuses a record without a name, an identifier, a playable codec or a usable
 * stream, then fills in the optional details and leaves out those that do not pass their checks.
 * uuid() takes off the prefix that station() puts before an identifier. Apart from constant tables
 * built on first use, nothing is kept between calls.
 */
#include "VelumoraCore/Directory/RadioBrowser.h"

#include "VelumoraCore/Directory/RadioBrowserText.h"
#include "VelumoraCore/Graphemes.h"
#include "VelumoraCore/OutsideText.h"

#include <QRegularExpression>

namespace RadioBrowser {

namespace {

std::optional<QUrl> httpAddress(const QString &text)
{
    const QString trimmed = trimmedBlankAndBreaks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<QUrl> address = Station::parseAddress(trimmed);
    if (!address)
        return std::nullopt;
    const QString scheme = address->scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || address->host().isEmpty())
        return std::nullopt;
    return address;
}

} // namespace

const QSet<QString> &unplayableCodecs()
{
    static const QSet<QString> codecs {QStringLiteral("OGG"), QStringLiteral("WMA"), QStringLiteral("ASF"), QStringLiteral("FLV")};
    return codecs;
}

const QSet<QString> &notGenres()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        // Read as UTF-8 because names such as "español" are not ASCII; as Latin-1 they would never
        // match a tag.
        for (const char *name :
             {"music", "radio", "fm", "am", "various", "other", "local", "local radio", "local music", "community radio",
              "public radio", "commercial", "non-commercial", "entertainment", "information", "international", "variety",
              "usa", "united states", "us", "france", "germany", "deutsch", "español", "english", "méxico", "mexico",
              "argentina", "brasil", "brazil", "italia", "italy", "spain", "uk", "canada", "russia", "india", "greece",
              "colombia", "chile", "peru", "polska", "turkey", "netherlands", "australia", "ukraine", "germany radio",
              "aac", "mp3", "hd", "online", "webradio", "web radio", "internet radio", "hits radio", "free", "24/7"})
            set.insert(QString::fromUtf8(name));
        return set;
    }();
    return names;
}

bool isTechnical(const QString &tag)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word : {"mp3", "aac", "aac+", "he-aac", "ogg", "opus", "flac", "http", "https", "hls", "icecast",
                                 "shoutcast", "stream", "streaming", "online", "webradio", "internet radio", "radio", "fm"})
            set.insert(QLatin1String(word));
        return set;
    }();
    // Short words count only as the whole tag, so "fm" is technical and "fm4" is not. The
    // fragments below match anywhere, as in "128kbps".
    if (words.contains(tag))
        return true;
    for (const char *fragment : {"kbit", "kbps", "kb/s", "khz", "http://", "https://", "www."})
        if (tag.contains(QLatin1String(fragment)))
            return true;
    return false;
}

QStringList cleanTags(const QString &tags)
{
    QStringList taken;
    const QStringList pieces = tags.split(u',', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // The limit counts the tags kept, not the pieces read, so refused pieces use up no place.
        if (taken.size() >= maximumTags)
            break;
        // Lower-cased before the tests, since isTechnical() and the search for repeats compare
        // case: "Jazz, jazz,MP3,Soul" gives "jazz" and "soul".
        const QString tag = trimmedBlank(piece).toLower();
        if (tag.isEmpty() || graphemeCount(tag) > maximumTagLength || taken.contains(tag) || isTechnical(tag))
            continue;
        taken.append(tag);
    }
    return taken;
}

std::optional<QUrl> webURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return httpAddress(*text);
}

std::optional<Station> station(const Record &record)
{
    const QString name = trimmedBlankAndBreaks(OutsideText::shown(record.name.value_or(QString())));
    // A missing codec becomes empty text, which does not stop the station from being offered.
    const QString codec = record.codec ? trimmedBlank(*record.codec).toUpper() : QString();
    if (name.isEmpty() || record.stationuuid.isEmpty())
        return std::nullopt;
    if (unplayableCodecs().contains(codec))
        return std::nullopt;

    QList<QUrl> streams;
    // The order is kept in the station: url_resolved comes first, url second. An unusable address
    // is skipped, and two equal ones become one stream.
    for (const std::optional<QString> &candidate : {record.url_resolved, record.url}) {
        if (!candidate)
            continue;
        const std::optional<QUrl> address = httpAddress(*candidate);
        if (address && !streams.contains(*address))
            streams.append(*address);
    }
    if (streams.isEmpty())
        return std::nullopt;

    Station result;
    // Lower-cased so that the same UUID written in another case gives the same identifier.
    result.id = QLatin1String(idPrefix) + record.stationuuid.toLower();
    result.name = name;
    result.streams = streams;
    result.homepage = webURL(record.homepage);
    result.logo = webURL(record.favicon);
    if (record.countrycode) {
        const QString country = trimmedBlank(*record.countrycode).toUpper();
        // Counts characters and does not look the code up: " de " becomes "DE", while "DEU" is
        // left out.
        if (graphemeCount(country) == 2)
            result.countryCode = country;
    }
    if (record.languagecodes) {
        // Only the first code is kept: "de,en" gives "de", and ",en" gives "en" because empty
        // parts are skipped.
        const QStringList languages = record.languagecodes->split(u',', Qt::SkipEmptyParts);
        if (!languages.isEmpty()) {
            const QString language = trimmedBlank(languages.first()).toLower();
            if (!language.isEmpty())
                result.languageCode = language;
        }
    }
    result.tags = cleanTags(record.tags.value_or(QString()));
    // An "unknown" codec is left unset, but the station is still offered.
    if (!codec.isEmpty() && codec != u"UNKNOWN")
        result.codec = codec;
    // Zero or less leaves the bitrate unset.
    if (record.bitrate && *record.bitrate > 0)
        result.bitrate = record.bitrate;
    result.featured = false;
    return result;
}

std::optional<QString> uuid(const Station &station)
{
    if (!station.id.startsWith(QLatin1String(idPrefix)))
        return std::nullopt;
    // sizeof counts the closing zero of the prefix: 4 bytes for "rb:", so 3 characters are cut
    // off.
    return station.id.mid(qsizetype(sizeof(idPrefix) - 1));
}

std::optional<QString> canonicalUuid(const QString &text)
{
    // Anchored whole: "$" alone would let a trailing line break through.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toLower();
}

QList<Country> offeredCountries(const QList<Country> &countries)
{
    QList<Country> offered;
    for (const Country &country : countries)
        if (country.stationcount > 0 && graphemeCount(country.iso_3166_1) == 2)
            offered.append(country);
    return offered;
}

QList<Tag> offeredTags(const QList<Tag> &tags)
{
    QList<Tag> offered;
    // Names are compared as written, so the lower-case entries of notGenres() do not catch
    // "Music". A name of 24 characters passes, one of 25 does not.
    for (const Tag &tag : tags)
        if (!notGenres().contains(tag.name) && graphemeCount(tag.name) < genreNameLimit)
            offered.append(tag);
    return offered;
}

} // namespace RadioBrowser
