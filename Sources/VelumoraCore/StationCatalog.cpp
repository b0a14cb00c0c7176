/*
 * Reads a catalog from JSON, writes it back and answers look-ups by walking the station list from
 * front to back, with no index kept. load passes a file's bytes through the JSON parser to
 * fromJson, which hands each array element to Station::fromJson; a failure at any of these stages
 * ends the load with an error that carries the path. The country and genre lists gather their raw
 * texts and leave the counting and ordering to counted, which StationFilter uses as well. Look-ups
 * return copies.
 */
#include "VelumoraCore/StationCatalog.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/TextFolding.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <iterator>

namespace {

// The stations that pass, in the catalog's order.
template <typename Keep>
QList<Station> stationsWhere(const QList<Station> &stations, Keep keep)
{
    QList<Station> result;
    std::copy_if(stations.begin(), stations.end(), std::back_inserter(result), keep);
    return result;
}

} // namespace

QString StationCatalog::LoadError::message() const
{
    // load fills either json or readError, leaving the other empty, so a set json alone tells that
    // the bytes were read but not decoded.
    if (json)
        return path + QStringLiteral(": ") + json->message();
    return path + QStringLiteral(": ") + readError;
}

StationCatalog::StationCatalog(qint64 version, QList<Station> stations) : m_version(version), m_stations(std::move(stations)) {}

Expected<StationCatalog, JsonError> StationCatalog::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    const std::optional<qint64> version = reader.optionalInteger("version");
    // The missing key is reported only while the reader is still ok, so that a version left absent
    // by an earlier failure is not taken for a missing one.
    if (reader.ok() && !version)
        reader.fail("version", JsonError::Kind::missingKey, QStringLiteral("required integer is missing"));
    QList<Station> stations;
    if (auto array = reader.array("stations", true)) {
        stations.reserve(array->size());
        // reader.ok() is asked each round, so the first station that fails ends the loop; its
        // error carries the index, the third element being reported under stations[2].
        for (qsizetype i = 0; i < array->size() && reader.ok(); ++i) {
            auto station = Station::fromJson(array->at(i));
            if (!station)
                reader.failInside(QStringLiteral("stations[%1]").arg(i), station.error());
            else
                stations.append(std::move(*station));
        }
    }
    if (!reader.ok())
        return Unexpected(reader.error());
    // version can be dereferenced here because its absence has already failed the reader.
    return StationCatalog(*version, std::move(stations));
}

QJsonObject StationCatalog::toJson() const
{
    QJsonArray stations;
    for (const Station &station : m_stations)
        stations.append(station.toJson());
    return QJsonObject{{QLatin1String("version"), m_version}, {QLatin1String("stations"), stations}};
}

Expected<StationCatalog, StationCatalog::LoadError> StationCatalog::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(LoadError{path, std::nullopt, file.errorString()});
    const QByteArray bytes = file.readAll();
    // readAll has no failure value of its own: it returns whatever it got, so only error() tells a
    // broken read from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        return Unexpected(LoadError{path, std::nullopt, file.errorString()});
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected(LoadError{path, JsonError::fromParseError(parseError), QString()});
    // object() on an array document would give an empty object, so an array is passed on as itself
    // and the reader judges the real value.
    auto catalog = fromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    if (!catalog)
        return Unexpected(LoadError{path, catalog.error(), QString()});
    return std::move(*catalog);
}

QList<std::pair<QString, qint64>> StationCatalog::counted(const QStringList &texts)
{
    QHash<QString, qint64> counts;
    // operator[] starts a new text at 0, so "jazz", "rock", "jazz" end as jazz 2 and rock 1.
    for (const QString &text : texts)
        ++counts[text];
    QList<std::pair<QString, qint64>> result;
    result.reserve(counts.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        result.append({it.key(), it.value()});
    // A hash yields its keys in no dependable order, so the sort must settle every tie; the texts
    // are distinct, which makes the text comparison enough.
    std::sort(result.begin(), result.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return TextFolding::codePointLess(a.first, b.first);
    });
    return result;
}

std::optional<Station> StationCatalog::station(const QString &id) const
{
    // If two stations share an identifier, the first in catalog order is returned.
    for (const Station &station : m_stations)
        if (station.id == id)
            return station;
    return std::nullopt;
}

QList<Station> StationCatalog::featured() const
{
    return stationsWhere(m_stations, [](const Station &station) { return station.featured; });
}

QList<Station> StationCatalog::stationsInCountry(const QString &code) const
{
    const QString wanted = code.toUpper();
    // An absent country code never equals a text, so a station without one is left out even when
    // the argument is empty.
    return stationsWhere(m_stations, [&](const Station &station) { return station.countryCode == wanted; });
}

QList<Station> StationCatalog::stationsTaggedWith(const QString &tag) const
{
    const QString wanted = tag.toLower();
    return stationsWhere(m_stations, [&](const Station &station) { return station.tags.contains(wanted); });
}

QList<StationCatalog::CountryCount> StationCatalog::countries() const
{
    QStringList codes;
    // Stations without a country add nothing, so the counts may sum to less than the size of the
    // catalog.
    for (const Station &station : m_stations)
        if (station.countryCode)
            codes.append(*station.countryCode);
    QList<CountryCount> result;
    for (const auto &[code, count] : counted(codes))
        result.append({code, count});
    return result;
}

QList<StationCatalog::GenreCount> StationCatalog::genres(qint64 minimum) const
{
    QStringList tags;
    for (const Station &station : m_stations)
        tags.append(station.tags);
    QList<GenreCount> result;
    for (const auto &[tag, count] : counted(tags))
        if (count >= minimum)
            result.append({tag, count});
    return result;
}

