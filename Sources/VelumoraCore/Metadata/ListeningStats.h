#pragma once

// How many seconds the listener heard each station on each calendar day, and the answers the
// statistics screen asks of it. Days are local dates in the time zone passed in; nothing here
// reads a clock or a file.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Metadata/CalendarUnit.h"
#include "VelumoraCore/Metadata/DateInterval.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

struct ListeningStats {
    struct StationTime {
        QString id;
        QString name;
        double seconds = 0;
        bool operator==(const StationTime &) const = default;
    };
    struct Bucket {
        QDateTime start;
        double seconds = 0;
        bool operator==(const Bucket &) const = default;
    };

    // Day key ("2025-03-01") → station identifier → seconds heard that day; every value above 0.
    QHash<QString, QHash<QString, double>> days {};
    // Station identifier → the name given with its latest added time.
    QHash<QString, QString> names {};

    bool operator==(const ListeningStats &) const = default;

    // Adds the seconds to the day of the moment; zero, negative or not-a-number seconds change
    // nothing, not even the name.
    void add(double seconds, const QString &stationID, const QString &name, const QDateTime &on, const QTimeZone &zone);
    void clear();

    // Time per station over the days in the interval, most first, equal times by name.
    [[nodiscard]] QList<StationTime> stations(const DateInterval &interval, const QTimeZone &zone) const;
    // One bucket for every day or month of the interval, in order, 0 where nothing was heard.
    [[nodiscard]] QList<Bucket> series(const DateInterval &interval, CalendarUnit by, const QTimeZone &zone) const;
    // The start of the earliest day whose key reads.
    [[nodiscard]] std::optional<QDateTime> firstDay(const QTimeZone &zone) const;

    // "%04d-%02d-%02d" of the moment's local date.
    [[nodiscard]] static QString key(const QDateTime &moment, const QTimeZone &zone);
    // The start of the day a key names; none unless it holds exactly three numbers of a real date.
    [[nodiscard]] static std::optional<QDateTime> date(const QString &key, const QTimeZone &zone);

    // {"days": {...}, "names": {...}}; both keys are required and one bad value fails the whole
    // record, so that the caller can keep the file aside rather than save an empty record over it.
    [[nodiscard]] static Expected<ListeningStats, JsonError> fromJson(const QJsonValue &json);
    [[nodiscard]] static Expected<ListeningStats, JsonError> fromData(const QByteArray &data);
    [[nodiscard]] QJsonObject toJson() const;
};
