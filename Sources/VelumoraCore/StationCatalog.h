#pragma once

// The built-in list of stations with its look-ups (by identifier, featured, country, tag) and the
// counted lists of the browse screens; StationSearch searches it by words.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Station.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class StationCatalog {
public:
    struct CountryCount {
        QString code;
        qint64 count = 0;
        bool operator==(const CountryCount &) const = default;
    };
    struct GenreCount {
        QString tag;
        qint64 count = 0;
        bool operator==(const GenreCount &) const = default;
    };
    // Why a catalog file could not be loaded: it could not be read, or not decoded (json).
    struct LoadError {
        QString path;
        std::optional<JsonError> json;
        QString readError;
        bool operator==(const LoadError &) const = default;
        [[nodiscard]] QString message() const;
    };

    // Where the program keeps its built-in catalog.
    static constexpr char resourcePath[] = ":/Catalog/stations.json";

    explicit StationCatalog(qint64 version = 1, QList<Station> stations = {});

    [[nodiscard]] qint64 version() const { return m_version; }
    // In catalog order, the order of every result below unless it is sorted.
    [[nodiscard]] const QList<Station> &stations() const { return m_stations; }

    bool operator==(const StationCatalog &other) const { return m_version == other.m_version && m_stations == other.m_stations; }

    // "version" and "stations" are both required; a station that fails fails the catalog.
    [[nodiscard]] static Expected<StationCatalog, JsonError> fromJson(const QJsonValue &json);
    [[nodiscard]] QJsonObject toJson() const;
    // Reads and decodes a whole file (a resource path works too); nothing partial on failure.
    [[nodiscard]] static Expected<StationCatalog, LoadError> load(const QString &path);

    // Each distinct text with how often it occurs, by count descending, then by text ascending in
    // code-point order.
    [[nodiscard]] static QList<std::pair<QString, qint64>> counted(const QStringList &texts);

    [[nodiscard]] std::optional<Station> station(const QString &id) const;
    [[nodiscard]] QList<Station> featured() const;
    // The argument is upper-cased; stored codes are compared as stored.
    [[nodiscard]] QList<Station> stationsInCountry(const QString &code) const;
    // The argument is lower-cased; stored tags are compared as stored.
    [[nodiscard]] QList<Station> stationsTaggedWith(const QString &tag) const;
    [[nodiscard]] QList<CountryCount> countries() const;
    // Every tag use counts (a tag listed twice by one station counts twice).
    [[nodiscard]] QList<GenreCount> genres(qint64 minimum) const;

private:
    qint64 m_version;
    QList<Station> m_stations;
};
