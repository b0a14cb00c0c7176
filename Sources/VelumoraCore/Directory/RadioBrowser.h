#pragma once

// What the program knows of the public Radio Browser directory apart from the network: where its
// servers are found, how its records become the program's stations, and which of its tags and
// countries are worth offering as filters. Pure functions.

#include "VelumoraCore/Directory/RadioBrowserCountry.h"
#include "VelumoraCore/Directory/RadioBrowserRecord.h"
#include "VelumoraCore/Directory/RadioBrowserTag.h"
#include "VelumoraCore/Station.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace RadioBrowser {

// The DNS name under which the directory lists its API servers (SRV records).
inline constexpr char serviceName[] = "_api._tcp.radio-browser.info";
// Tried after every discovered server.
inline constexpr char fallbackAddress[] = "https://all.api.radio-browser.info";
// Of every station taken from the directory.
inline constexpr char idPrefix[] = "rb:";

inline constexpr int maximumTags = 6;
inline constexpr int maximumTagLength = 30;
// Longest genre name the genre filter offers, exclusive.
inline constexpr int genreNameLimit = 25;

// Upper-case codec names whose stations are never offered.
[[nodiscard]] const QSet<QString> &unplayableCodecs();
// Tag names that are places, formats or filler rather than genres, as the directory writes them.
[[nodiscard]] const QSet<QString> &notGenres();

// The program's station for the record, or none when it cannot be offered (no name, no uuid, a
// codec the engine cannot play, no http(s) stream).
[[nodiscard]] std::optional<Station> station(const Record &record);
// The directory UUID inside a directory station's identifier (possibly empty), else none.
[[nodiscard]] std::optional<QString> uuid(const Station &station);
// The UUID when it is in canonical form (8-4-4-4-12 hexadecimal digits), lower-cased; else none.
// Only such a UUID goes into a request address.
[[nodiscard]] std::optional<QString> canonicalUuid(const QString &text);
// A homepage or logo address: http(s) with a host, else none.
[[nodiscard]] std::optional<QUrl> webURL(const std::optional<QString> &text);
// A format, protocol, bitrate or generic word rather than a genre (case-sensitive).
[[nodiscard]] bool isTechnical(const QString &tag);
// The record's tags as the station keeps them: lower-case, at most six of at most 30
// characters, no repeats, no technical words.
[[nodiscard]] QStringList cleanTags(const QString &tags);

// Countries worth a filter entry: with stations and a two-character code, in the given order.
[[nodiscard]] QList<Country> offeredCountries(const QList<Country> &countries);
// Tags worth a genre entry: not in notGenres and shorter than 25 characters, in the given order.
[[nodiscard]] QList<Tag> offeredTags(const QList<Tag> &tags);

} // namespace RadioBrowser
