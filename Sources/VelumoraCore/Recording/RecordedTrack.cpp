/*
 * Tells whether a recording's file is gone, moves it to the trash, and converts records to and
 * from JSON. moveToTrash asks isGone first, then checks where the file landed and moves it back
 * when that is no trash folder. The list functions hand the single-record conversions to
 * RecordList, so one record and a whole list follow the same rules.
 */
#include "VelumoraCore/Recording/RecordedTrack.h"

#include "VelumoraCore/JsonObjectReader.h"
#include "VelumoraCore/Metadata/JsonDate.h"
#include "VelumoraCore/OptionalHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QStandardPaths>

namespace {

// QFileInfo::exists follows links and is false for one whose target is missing. Such a link still
// takes up the path, so it counts as present.
bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A place in a trash folder of the freedesktop layout: <trash>/files/<name>, with <trash> the
// home trash or a ".Trash-<uid>" or ".Trash/<uid>" at the top of another disk.
bool isInTrash(const QString &placed)
{
    // Climbs from the file: its folder must be called "files" and have a sibling "info". The
    // folder above both must then be a known trash by place or by name.
    const QFileInfo info(placed);
    if (!info.isAbsolute() || !info.exists())
        return false;
    QDir files = info.dir();
    if (files.dirName() != QLatin1String("files"))
        return false;
    QDir trash = files;
    if (!trash.cdUp() || !trash.exists(QStringLiteral("info")))
        return false;
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // Compared in canonical form, so a link somewhere in the home path does not hide a match.
    if (QFileInfo(trash.path()).canonicalFilePath() == QFileInfo(home).canonicalFilePath())
        return true;
    if (trash.dirName().startsWith(QLatin1String(".Trash-")))
        return true;
    // In "/mnt/disk/.Trash/1000/files/a.mp3" the trash folder is "1000", so the name to test is
    // one level higher.
    QDir top = trash;
    return top.cdUp() && top.dirName() == QLatin1String(".Trash");
}

} // namespace

bool RecordedTrack::isGone() const
{
    return !exists(path) && QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

Expected<void, QString> RecordedTrack::moveToTrash() const
{
    if (isGone())
        return {};
    // Only a missing folder leads here, since isGone has already answered for a missing file in a
    // folder that is there.
    if (!exists(path))
        return Unexpected(QStringLiteral("its folder %1 is not there").arg(QFileInfo(path).absolutePath()));
    QFile file(path);
    if (!file.moveToTrash()) {
        // "Unknown error" is Qt's text when no reason was set, and would tell the user nothing.
        const QString reason = file.errorString();
        return Unexpected(reason.isEmpty() || reason == QLatin1String("Unknown error") ? QStringLiteral("the trash did not take it") : reason);
    }
    // Where it cannot make the trash folder, Qt 6.4 moves the file into "files" under the current
    // folder and reports success: put it back, so that the record and its file stay together.
    const QString placed = file.fileName();
    // After a successful move the QFile carries the file's new name, so this tests where it really
    // went.
    if (!isInTrash(placed)) {
        const QFileInfo stray(placed);
        // For a stray "/work/files/a.mp3" the base is "/work", which holds both "files" and
        // "info".
        const QString base = QDir::cleanPath(stray.absolutePath() + QStringLiteral("/.."));
        // Must come before the clean-up: rmdir removes only empty folders. For the same reason,
        // folders that hold anything else survive.
        const bool back = QFile::rename(stray.absoluteFilePath(), path);
        QFile::remove(base + QStringLiteral("/info/") + stray.fileName() + QStringLiteral(".trashinfo"));
        QDir(base).rmdir(QStringLiteral("files"));
        QDir(base).rmdir(QStringLiteral("info"));
        // A failure either way, but here the message must name the place where the file now is.
        if (!back)
            return Unexpected(QStringLiteral("the trash could not be made, and the file was left at %1").arg(stray.absoluteFilePath()));
        return Unexpected(QStringLiteral("the trash could not be made"));
    }
    return {};
}

Expected<RecordedTrack, JsonError> RecordedTrack::fromJson(const QJsonValue &json)
{
    JsonObjectReader reader(json);
    if (!reader.ok())
        return Unexpected(reader.error());
    RecordedTrack track;

    // The fallbacks let all the reads run without a branch for each. The ok() check after them
    // turns an error in the reader into a failure, so it must stay behind the last read.
    track.id = reader.requiredUuid("id").value_or(QUuid());
    track.path = reader.requiredString("path");
    track.stationID = reader.requiredString("stationID");
    track.stationName = reader.requiredString("stationName");
    track.artist = reader.optionalString("artist");
    track.title = reader.optionalString("title");

    track.started = reader.date("started", true, JsonDate::Form::iso8601).value_or(QDateTime());
    track.seconds = reader.requiredNumber("seconds").value_or(0);
    track.bytes = reader.requiredInteger("bytes").value_or(0);
    track.scheduled = reader.requiredBool("scheduled").value_or(false);

    if (!reader.ok())
        return Unexpected(reader.error());
    return track;
}

QJsonObject RecordedTrack::toJson() const
{
    QJsonObject json{
        {QLatin1String("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QLatin1String("path"), path},
        {QLatin1String("stationID"), stationID},
        {QLatin1String("stationName"), stationName},
        {QLatin1String("started"), JsonDate::write(started, JsonDate::Form::iso8601)},
        {QLatin1String("seconds"), seconds},
        {QLatin1String("bytes"), bytes},
        {QLatin1String("scheduled"), scheduled},
    };
    if (artist)
        json.insert(QLatin1String("artist"), *artist);
    if (title)
        json.insert(QLatin1String("title"), *title);
    return json;
}

Expected<RecordList<RecordedTrack>, JsonError> RecordedTrack::listFromJson(const QJsonValue &json)
{
    return RecordList<RecordedTrack>::fromJson(json, &RecordedTrack::fromJson);
}

QJsonArray RecordedTrack::listToJson(const QList<RecordedTrack> &tracks)
{
    return RecordList<RecordedTrack>::toJson(tracks, [](const RecordedTrack &track) { return track.toJson(); });
}

size_t qHash(const RecordedTrack &track, size_t seed)
{
    seed = qHashMulti(seed, track.id, track.path, track.stationID, track.stationName);
    seed = hashOptional(seed, track.artist);
    seed = hashOptional(seed, track.title);
    // Equal records must hash alike, or lookups in a hash table miss them. -0.0 equals 0.0, so
    // both go in as 0.0.
    return qHashMulti(seed, track.started, track.seconds == 0 ? 0.0 : track.seconds, track.bytes, track.scheduled);
}
