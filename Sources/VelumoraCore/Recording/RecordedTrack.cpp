#include "VelumoraCore/Recording/RecordedTrack.h"

bool RecordedTrack::operator==(const RecordedTrack &other) const
{
    return id == other.id && path == other.path && stationID == other.stationID && stationName == other.stationName
           && artist == other.artist && title == other.title && started == other.started && seconds == other.seconds
           && bytes == other.bytes && scheduled == other.scheduled;
}

QJsonObject RecordedTrack::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    json.insert(QStringLiteral("path"), path);
    json.insert(QStringLiteral("stationID"), stationID);
    json.insert(QStringLiteral("stationName"), stationName);
    if (artist)
        json.insert(QStringLiteral("artist"), *artist);
    if (title)
        json.insert(QStringLiteral("title"), *title);
    QDateTime whole = started.toUTC();
    whole.setTime(QTime(whole.time().hour(), whole.time().minute(), whole.time().second()));
    json.insert(QStringLiteral("started"), whole.toString(Qt::ISODate));
    json.insert(QStringLiteral("seconds"), seconds);
    json.insert(QStringLiteral("bytes"), bytes);
    json.insert(QStringLiteral("scheduled"), scheduled);
    return json;
}
