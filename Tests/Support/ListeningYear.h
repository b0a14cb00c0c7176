#pragma once

// A year of generated listening, the same at every run: a history of up to 3,000 entries (some
// days silent, most with several tracks, a few recognized songs, some with album and cover) and
// the matching seconds per day and station, ending at `now` in the given zone.
//
//     const ListeningYear::Data year = ListeningYear::make(now, zone, stations, 3000);
//     model->listening()->setHistory(year.history);
//     model->listening()->setStats(year.stats);

#include "VelumoraCore/Metadata/ListeningStats.h"
#include "VelumoraCore/Metadata/LocalCalendar.h"
#include "VelumoraCore/Metadata/TrackHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace ListeningYear {

struct Data {
    TrackHistory history;
    ListeningStats stats;
};

// (station id, name) pairs.
using Stations = QList<std::pair<QString, QString>>;

inline Data make(const QDateTime &now, const QTimeZone &zone, const Stations &stations, qsizetype entries = 3000)
{
    static const char *artists[] = {"Океан Ельзи", "Jamala", "Kalush", "ДахаБраха", "Один в каное", "Бумбокс", "Go_A",
                                    "Христина Соловій", "The Hardkiss", "Антитіла", "Daft Punk", "Beyoncé", "Radiohead",
                                    "Tina Karol", "Onuka", "Kazka"};
    static const char *titles[] = {"Обійми", "1944", "Стефанія", "Vesna", "Човен", "Квіти в волоссі", "Шум", "Тримай",
                                   "Журавлі", "Люди", "One More Time", "Halo", "Karma Police", "Шукаю себе", "Time", "Плакала",
                                   "Без бою", "Місто весни", "Кохана", "Мало мені"};
    static const char *albums[] = {"Земля", "QIRIM", "Yo-Yo", "Шлях", "Тайнi", "Fashion", "Discovery"};
    quint32 seed = 20250615U;
    auto next = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        return seed >> 8;
    };

    Data data;
    QList<PlayedTrack> tracks;
    const QDate today = LocalCalendar::dateOf(now, zone);
    for (int back = 0; back < 365 && tracks.size() < entries; ++back) {
        const QDate day = today.addDays(-back);
        if (back > 0 && next() % 9 == 0)
            continue; // a day without radio
        const int count = back == 0 ? 5 : int(3 + next() % 9);
        const auto &[stationID, stationName] = stations.at(qsizetype(next() % quint32(stations.size())));
        // Listening from an evening hour on, later tracks later; today's end before now.
        QDateTime at = LocalCalendar::startOf(day, zone).addSecs(qint64(7 + next() % 12) * 3600);
        if (back == 0)
            at = now.addSecs(-qint64(count) * 300 - 60);
        QList<PlayedTrack> dayTracks;
        for (int i = 0; i < count && tracks.size() + dayTracks.size() < entries; ++i) {
            PlayedTrack track;
            track.id = QUuid::createUuidV5(QUuid(), QStringLiteral("%1-%2").arg(back).arg(i));
            const quint32 pick = next();
            if (pick % 7 != 0)
                track.artist = QString::fromUtf8(artists[pick % 16]);
            track.title = QString::fromUtf8(titles[next() % 20]);
            track.stationID = stationID;
            track.stationName = stationName;
            track.started = at;
            const qint64 length = 150 + qint64(next() % 120);
            track.ended = at.addSecs(length);
            track.source = next() % 11 == 0 ? PlayedTrack::Source::shazam : PlayedTrack::Source::stream;
            if (next() % 3 == 0)
                track.details = TrackDetails{std::nullopt, std::nullopt, QString::fromUtf8(albums[next() % 7]), double(length)};
            data.stats.add(double(length), stationID, stationName, at, zone);
            at = at.addSecs(length + 20);
            dayTracks.prepend(track);
        }
        tracks.append(dayTracks);
    }
    // A station heard without titles on some days: time without tracks.
    for (int back = 0; back < 365; back += 4)
        data.stats.add(double(600 + next() % 3000), stations.last().first, stations.last().second,
                       LocalCalendar::startOf(today.addDays(-back), zone).addSecs(6 * 3600), zone);
    data.history.tracks = tracks;
    return data;
}

} // namespace ListeningYear
