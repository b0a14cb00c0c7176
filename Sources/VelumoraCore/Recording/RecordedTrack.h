#pragma once

// One finished recording file: where it is, which station and track it holds, when it began, how
// long and large it is, and whether a schedule made it. The list of them, newest first, is
// "Recordings.json".

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/JsonError.h"
#include "VelumoraCore/Recording/RecordList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

struct RecordedTrack {
    QUuid id {};
    QString path {}; // absolute
    QString stationID {};
    QString stationName {}; // at recording time
    std::optional<QString> artist {};
    std::optional<QString> title {};
    QDateTime started {};
    double seconds = 0; // of audio
    qint64 bytes = 0;   // of the file, as its writer finished it
    bool scheduled = false;

    bool operator==(const RecordedTrack &) const = default;

    [[nodiscard]] QUrl url() const { return QUrl::fromLocalFile(path); }

    // Its file is missing from a folder that is there. A file whose folder is missing too (a disk
    // that is not mounted) is not gone: it may come back.
    [[nodiscard]] bool isGone() const;
    // Moves the file to the desktop's trash. Succeeds too when the file is already gone; otherwise
    // the failure says why, in English, and the file stays where it is.
    [[nodiscard]] Expected<void, QString> moveToTrash() const;

    // All keys required except "artist" and "title" (absent or null: none).
    [[nodiscard]] static Expected<RecordedTrack, JsonError> fromJson(const QJsonValue &json);
    // The id in upper case, the start in UTC to the second; no artist or title key when there is none.
    [[nodiscard]] QJsonObject toJson() const;

    // "Recordings.json": one entry that does not decode is skipped, never the whole file.
    [[nodiscard]] static Expected<RecordList<RecordedTrack>, JsonError> listFromJson(const QJsonValue &json);
    [[nodiscard]] static QJsonArray listToJson(const QList<RecordedTrack> &tracks);
};

// Zero seconds hash alike whatever their sign, as they compare equal.
[[nodiscard]] size_t qHash(const RecordedTrack &track, size_t seed = 0);
