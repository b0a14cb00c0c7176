#pragma once

// One finished recording file: where it is, which station and track it holds, when it began, how
// long and how large it is, and whether a schedule made it. Stored in "Recordings.json".

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

struct RecordedTrack {
    QUuid id;
    QString path; // absolute
    QString stationID;
    QString stationName;
    std::optional<QString> artist;
    std::optional<QString> title;
    QDateTime started;
    double seconds = 0;
    qint64 bytes = 0;
    bool scheduled = false;

    // Equal lengths of either sign of zero count as one.
    bool operator==(const RecordedTrack &other) const;

    [[nodiscard]] QUrl url() const { return QUrl::fromLocalFile(path); }
    // "id" as upper-case canonical text, "started" in UTC with whole seconds and "Z"; "artist"
    // and "title" left out when absent.
    [[nodiscard]] QJsonObject toJson() const;
};
