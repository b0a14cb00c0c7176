// A finished recording's record as "Recordings.json" stores it.

#include "VelumoraCore/Recording/RecordedTrack.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

RecordedTrack sample()
{
    RecordedTrack track;
    track.id = QUuid(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    track.path = QStringLiteral("/home/u/Music/Velumora/Радіо/a.mp3");
    track.stationID = QStringLiteral("rb:abc");
    track.stationName = QStringLiteral("Радіо");
    track.artist = QStringLiteral("Артист");
    track.title = QStringLiteral("Пісня");
    track.started = QDateTime(QDate(2026, 12, 27), QTime(10, 0, 3, 600), QTimeZone(3600));
    track.seconds = 12.5;
    track.bytes = 200000;
    track.scheduled = true;
    return track;
}

TEST(RecordedTrack, IsStoredWithAnUpperCaseIdAndItsStartInWholeSecondsOfUTC)
{
    const QJsonObject json = sample().toJson();
    EXPECT_EQ(json.value("id").toString(), QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(json.value("started").toString(), QStringLiteral("2026-12-27T09:00:03Z"));
    EXPECT_EQ(json.value("path").toString(), QStringLiteral("/home/u/Music/Velumora/Радіо/a.mp3"));
    EXPECT_EQ(json.value("artist").toString(), QStringLiteral("Артист"));
    EXPECT_EQ(json.value("seconds").toDouble(), 12.5);
    EXPECT_EQ(json.value("bytes").toInteger(), 200000);
    EXPECT_TRUE(json.value("scheduled").toBool());
    EXPECT_EQ(json.keys().size(), 10);
}

TEST(RecordedTrack, LeavesOutAnAbsentArtistAndTitle)
{
    RecordedTrack track = sample();
    track.artist.reset();
    track.title.reset();
    const QJsonObject json = track.toJson();
    EXPECT_FALSE(json.contains("artist"));
    EXPECT_FALSE(json.contains("title"));
}

TEST(RecordedTrack, LengthsOfEitherSignOfZeroAreEqual)
{
    RecordedTrack a = sample();
    RecordedTrack b = sample();
    a.seconds = 0.0;
    b.seconds = -0.0;
    EXPECT_EQ(a, b);
    b.bytes = 1;
    EXPECT_NE(a, b);
}

} // namespace
