/*
 * Reads stations from JSON, writes them back, and derives a format label, a flag and a monogram
 * from their fields. Addresses pass through parseAddress() on the way in and addressText() on the
 * way out, which keeps a saved station equal to the one read back. Reading gathers failures in one
 * JsonObjectReader and hands out a station only if that reader is still fine at the end. The
 * monogram is built from the name alone, by splitting it into words and dropping the ones that say
 * little.
 */
#include "VelumoraCore/Station.h"

#include "VelumoraCore/Graphemes.h"
#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/OptionalHash.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace {

// Letters, marks and digits make words; everything else separates them.
bool isWordScalar(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

// Splits at every character that is not a letter, mark or digit: "Hit-FM 96.4" gives "Hit", "FM",
// "96" and "4". A start of -1 means no word is open, so runs of separators add no empty words.
QStringList words(const QString &name)
{
    QStringList result;
    qsizetype start = -1;
    for (qsizetype i = 0; i < name.size();) {
        char32_t scalar = name.at(i).unicode();
        qsizetype length = 1;
        // Characters beyond 16 bits are two code units and must be classified as one, or such a
        // letter would break its word. An unpaired surrogate is taken alone and separates words.
        if (name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            length = 2;
        }
        if (isWordScalar(scalar)) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            result.append(name.mid(start, i - start));
            start = -1;
        }
        i += length;
    }
    // A word that reaches the end of the name has no separator after it to close it.
    if (start >= 0)
        result.append(name.mid(start));
    return result;
}

// True for "96" but not for "5FM". An empty word would count as numeric, but words() makes none.
bool isAllNumeric(const QString &word)
{
    const QList<uint> scalars = word.toUcs4();
    for (uint scalar : scalars)
        if (!QChar::isNumber(scalar))
            return false;
    return true;
}

// The word is lowered before the lookup, so new entries in the set must be in lower case.
bool isStopWord(const QString &word)
{
    static const QSet<QString> stopWords{
        QStringLiteral("radio"), QStringLiteral("радіо"), QStringLiteral("радио"),
        QStringLiteral("fm"), QStringLiteral("the"), QStringLiteral("hd"),
    };
    return stopWords.contains(word.toLower());
}

template <typename List>
size_t hashList(size_t seed, const List &list)
{
    // The length goes in before the elements, and each element is mixed into the running seed, so
    // the order of the list counts.
    seed = qHashMulti(seed, list.size());
    for (const auto &element : list)
        seed = qHashMulti(seed, element);
    return seed;
}

} // namespace

std::optional<QUrl> Station::parseAddress(const QString &text)
{
    QUrl address(text, QUrl::StrictMode);
    if (text.isEmpty() || !address.isValid())
        return std::nullopt;
    // Kept in the form a save writes, so that it reads back equal: a "#" inside a fragment or a
    // letter beyond ASCII comes back escaped, which QUrl holds as another address.
    const QUrl written(addressText(address), QUrl::StrictMode);
    // Should the escaped form not parse, the address is kept as first read rather than refused.
    return written.isValid() ? written : address;
}

// None stands for both no text and a bad address; only the bad one is marked in the reader here,
// so callers learn of it from the reader's state and not from the result.
std::optional<QUrl> Station::readAddress(JsonObjectReader &reader, const char *key)
{
    auto text = reader.optionalString(key);
    if (!text)
        return std::nullopt;
    auto address = parseAddress(*text);
    if (!address)
        reader.fail(key, JsonError::Kind::invalidValue, QStringLiteral("not an address"));
    return address;
}

QString Station::addressText(const QUrl &address)
{
    return address.toString(QUrl::FullyEncoded);
}

Expected<Station, JsonError> Station::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    Station station;
    station.id = reader.requiredString("id");
    station.name = reader.requiredString("name");
    if (auto streams = reader.array("streams", true)) {
        for (qsizetype i = 0; i < streams->size(); ++i) {
            const QJsonValue element = streams->at(i);
            // The index goes into the error, so a bad third stream is reported at "streams[2]".
            const QString where = QStringLiteral("streams[%1]").arg(i);
            if (!element.isString()) {
                reader.failInside(where, {JsonError::Kind::wrongType, QString(), QStringLiteral("expected an address text")});
                // The first bad element ends the loop, and the failure makes the whole station
                // fail at the end, not just this stream.
                break;
            }
            auto address = parseAddress(element.toString());
            if (!address) {
                reader.failInside(where, {JsonError::Kind::invalidValue, QString(), QStringLiteral("not an address")});
                break;
            }
            station.streams.append(*address);
        }
    }
    station.homepage = readAddress(reader, "homepage");
    station.logo = readAddress(reader, "logo");
    if (auto country = reader.optionalString("country"))
        station.countryCode = country->toUpper();
    if (auto language = reader.optionalString("language"))
        station.languageCode = language->toLower();
    if (auto tags = reader.array("tags", false)) {
        for (qsizetype i = 0; i < tags->size(); ++i) {
            if (!tags->at(i).isString()) {
                reader.failInside(QStringLiteral("tags[%1]").arg(i), {JsonError::Kind::wrongType, QString(), QStringLiteral("expected text")});
                break;
            }
            station.tags.append(tags->at(i).toString());
        }
    }
    if (auto codec = reader.optionalString("codec"))
        station.codec = codec->toUpper();
    station.bitrate = reader.optionalInteger("bitrate");
    // An absent key reads as false, which is why toJson() writes it only when true.
    station.featured = reader.optionalBool("featured", false);
    if (!reader.ok())
        return Unexpected(reader.error());
    return station;
}

// Unset optional fields and empty tags are left out rather than written as null or an empty array.
// The streams are written even when empty, because fromJson() requires that key.
QJsonObject Station::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1String("id"), id);
    json.insert(QLatin1String("name"), name);
    QJsonArray streamTexts;
    for (const QUrl &stream : streams)
        streamTexts.append(addressText(stream));
    json.insert(QLatin1String("streams"), streamTexts);
    if (homepage)
        json.insert(QLatin1String("homepage"), addressText(*homepage));
    if (logo)
        json.insert(QLatin1String("logo"), addressText(*logo));
    if (countryCode)
        json.insert(QLatin1String("country"), *countryCode);
    if (languageCode)
        json.insert(QLatin1String("language"), *languageCode);
    if (!tags.isEmpty())
        json.insert(QLatin1String("tags"), QJsonArray::fromStringList(tags));
    if (codec)
        json.insert(QLatin1String("codec"), *codec);
    if (bitrate)
        json.insert(QLatin1String("bitrate"), *bitrate);
    if (featured)
        json.insert(QLatin1String("featured"), true);
    return json;
}

std::optional<QString> Station::primaryTag() const
{
    if (tags.isEmpty())
        return std::nullopt;
    return tags.first();
}

std::optional<QString> Station::formatLabel() const
{
    // With "AAC" and 128 this gives "AAC · 128"; with only one of them, that one stands alone
    // without the dot.
    if (codec && bitrate)
        return *codec + QStringLiteral(" \u00B7 ") + QString::number(*bitrate);
    if (codec)
        return *codec;
    if (bitrate)
        return QString::number(*bitrate);
    return std::nullopt;
}

std::optional<QString> Station::flag() const
{
    // The length is checked before the letters are picked out, so a longer code that happens to
    // hold two capitals gives no flag.
    if (!countryCode || graphemeCount(*countryCode) != 2)
        return std::nullopt;
    QList<uint> letters;
    const QList<uint> scalars = countryCode->toUcs4();
    for (uint scalar : scalars)
        if (scalar >= 'A' && scalar <= 'Z')
            letters.append(scalar);
    // Both characters must be capitals from A to Z: a digit or another script's letter is left out
    // above and makes the count fall short.
    if (letters.size() != 2)
        return std::nullopt;
    char32_t indicators[2];
    for (int i = 0; i < 2; ++i)
        indicators[i] = 0x1F1E6 + (letters[i] - 'A');
    return QString::fromUcs4(indicators, 2);
}

// A short first word is used whole, otherwise the initials of two words, otherwise one initial.
// "Radio Jazz 24" gives "JAZZ", "Classic Melody FM" gives "CM" and "Melody" gives "M".
QString Station::monogram() const
{
    QStringList kept;
    for (const QString &word : words(name))
        if (!isAllNumeric(word))
            kept.append(word);
    QStringList candidates;
    for (const QString &word : kept)
        if (!isStopWord(word))
            candidates.append(word);
    // A name of stop words only still gets a monogram from them.
    if (candidates.isEmpty())
        candidates = kept;
    // Reached when the name has no words or only numbers, such as "101.2".
    if (candidates.isEmpty())
        return QString();
    const QString &first = candidates.first();
    // Counted in graphemes, so a letter with a combining mark is one, as a reader sees it.
    if (graphemeCount(first) <= 4)
        return first.toUpper();
    if (candidates.size() >= 2) {
        // Upper case is applied before the lookup because rudeInitials() holds its pairs that way;
        // a listed pair is cut to its first letter.
        const QString pair = (firstGrapheme(first) + firstGrapheme(candidates[1])).toUpper();
        if (rudeInitials().contains(pair))
            return firstGrapheme(first).toUpper();
        return pair;
    }
    return firstGrapheme(first).toUpper();
}

const QSet<QString> &Station::rudeInitials()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QSet<QString> pairs{
        QStringLiteral("ХУ"), QStringLiteral("ХЙ"), QStringLiteral("ПЗ"),
        QStringLiteral("ЖП"), QStringLiteral("ХЕ"), QStringLiteral("XY"),
    };
    return pairs;
}

size_t qHash(const Station &station, size_t seed)
{
    // Each step feeds its result into the next as the seed. A field that equality ignores must not
    // be added here, or equal stations could get different hashes.
    seed = qHashMulti(seed, station.id, station.name);
    seed = hashList(seed, station.streams);
    seed = hashOptional(seed, station.homepage);
    seed = hashOptional(seed, station.logo);
    seed = hashOptional(seed, station.countryCode);
    seed = hashOptional(seed, station.languageCode);
    seed = hashList(seed, station.tags);
    seed = hashOptional(seed, station.codec);
    seed = hashOptional(seed, station.bitrate);
    return qHashMulti(seed, station.featured);
}
