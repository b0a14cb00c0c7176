#pragma once

// A radio station: the one record by which the catalog, the library, imports, the directory and
// the engine speak of a station. A plain value; copies are independent.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class JsonObjectReader;

struct Station {
    QString id {};
    QString name {};
    // Stream addresses in order of preference: the first is the main stream, the rest mirrors.
    QList<QUrl> streams {};
    std::optional<QUrl> homepage {};
    std::optional<QUrl> logo {};
    // Upper-case by convention ("UA"); decoding upper-cases, the constructor keeps what it gets.
    std::optional<QString> countryCode {};
    // Lower-case by convention ("uk").
    std::optional<QString> languageCode {};
    // Genre tags in order of importance, lower-case by convention.
    QStringList tags {};
    // The codec as announced ("MP3", "AAC"), upper-case by convention.
    std::optional<QString> codec {};
    // Nominal kilobits per second.
    std::optional<qint64> bitrate {};
    bool featured = false;

    bool operator==(const Station &) const = default;

    // Country and language codes are stored under "country" and "language"; decoding
    // upper-cases the country and codec and lower-cases the language; null counts as absent.
    [[nodiscard]] static Expected<Station, JsonError> fromJson(const QJsonValue &json);
    // Writes the optional members only when present, tags only when there are some, and
    // "featured" only when true.
    [[nodiscard]] QJsonObject toJson() const;

    // The first tag, if any.
    [[nodiscard]] std::optional<QString> primaryTag() const;
    // "AAC · 64", "AAC", "64", or absent.
    [[nodiscard]] std::optional<QString> formatLabel() const;
    // The regional-indicator flag of a two-letter upper-case country code.
    [[nodiscard]] std::optional<QString> flag() const;
    // One to four characters from the name for generated artwork; empty when the name has no word.
    [[nodiscard]] QString monogram() const;

    // Initial pairs a monogram never shows; the first letter alone stands in for them.
    [[nodiscard]] static const QSet<QString> &rudeInitials();

    // A station address in the form records accept: strict parsing, so blanks and quotes fail.
    [[nodiscard]] static std::optional<QUrl> parseAddress(const QString &text);
    // The optional address under key; one that does not parse fails the reader.
    [[nodiscard]] static std::optional<QUrl> readAddress(JsonObjectReader &reader, const char *key);
    // The text an address is written as; parseAddress reads it back as the same address.
    [[nodiscard]] static QString addressText(const QUrl &address);
};

// Covers exactly the fields equality compares, in declaration order.
[[nodiscard]] size_t qHash(const Station &station, size_t seed = 0);
