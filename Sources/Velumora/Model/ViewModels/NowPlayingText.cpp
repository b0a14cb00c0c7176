/*
 * Derives texts, symbols and colours from the arguments; only the translations, the locale and the
 * local time zone come from outside. The line and title functions prefer the track and fall back
 * to the station, and a missing station is dealt with before it is dereferenced. countdown and
 * elapsed each reduce two moments to whole seconds, never negative, and share one formatter. The
 * caller passes the current time, so that related texts can use the same instant.
 */
#include "Velumora/Model/ViewModels/NowPlayingText.h"

#include "Velumora/Model/Genre.h"
#include "VelumoraCore/StationPalette.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace NowPlayingText {

namespace {

// Expects seconds of zero or more, which both callers ensure. 3849 gives 1 hour, 64 % 60 = 4
// minutes and 9 seconds, "1:04:09"; 249 gives "4:09", or "0:04:09" with alwaysHours.
QString clock(qint64 seconds, bool alwaysHours)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    // Minutes are padded to two digits only when hours stand before them.
    const QString tail = QStringLiteral("%1:%2").arg(minutes, hours > 0 || alwaysHours ? 2 : 1, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    if (hours == 0 && !alwaysHours)
        return tail;
    return QString::number(hours) + u':' + tail;
}

} // namespace

QString primaryLine(const std::optional<Station> &station, const std::optional<TrackInfo> &track)
{
    if (!station)
        return QCoreApplication::translate("Velumora", "Оберіть станцію");
    return track ? track->title : station->name;
}

QString secondaryLine(const PlaybackState &state, const std::optional<Station> &station, const std::optional<TrackInfo> &track)
{
    // Must stay ahead of the switch, whose cases use the station's name.
    if (!station)
        return QCoreApplication::translate("Velumora", "Ефір з’явиться тут");
    switch (state.kind()) {
    case PlaybackState::connecting:
        return QCoreApplication::translate("Velumora", "Підключення до %1…").arg(station->name);
    case PlaybackState::buffering:
        return QCoreApplication::translate("Velumora", "Буферизація…");
    case PlaybackState::paused:
        return QCoreApplication::translate("Velumora", "Пауза · %1").arg(station->name);
    case PlaybackState::failed:
        return state.message();
    // These two go on to the track and station text below. With no default case, compilers that
    // check enum switches can point out a kind added later.
    case PlaybackState::stopped:
    case PlaybackState::playing:
        break;
    }
    // Without a track primaryLine already shows the station's name, so the description stands here
    // in its place.
    if (!track)
        return subtitle(*station);
    if (track->artist)
        return *track->artist + QStringLiteral(" \u00B7 ") + station->name;
    return station->name;
}

QString panelTitle(const Station &station, const std::optional<TrackInfo> &track)
{
    return track ? track->title : station.name;
}

QString panelSubtitle(const Station &station, const std::optional<TrackInfo> &track)
{
    // Unlike secondaryLine, a track without an artist gives the station's description here, not
    // its name.
    if (track && track->artist)
        return *track->artist + QStringLiteral(" \u00B7 ") + station.name;
    return subtitle(station);
}

QString sleepSummary(const SleepTimer &timer)
{
    switch (timer.kind()) {
    case SleepTimer::off:
        break;
    case SleepTimer::afterTrack:
        return QCoreApplication::translate("Velumora", "Таймер сну: після цього треку");
    case SleepTimer::until:
        return QCoreApplication::translate("Velumora", "Таймер сну: о %1").arg(QLocale().toString(timer.end().toLocalTime().time(), QLocale::ShortFormat));
    }
    return QCoreApplication::translate("Velumora", "Таймер сну");
}

bool showsCountdown(const SleepTimer &timer, const QDateTime &now)
{
    // Exactly 10800 seconds left shows nothing, one millisecond less does. An end already past
    // gives a negative difference and still shows, as zero.
    return timer.kind() == SleepTimer::until && now.msecsTo(timer.end()) < countdownLimitSeconds * 1000;
}

QString countdown(const QDateTime &end, const QDateTime &now)
{
    const qint64 ms = std::max<qint64>(0, now.msecsTo(end));
    // Rounding up keeps zero for the end itself: 1 ms left gives 1000 / 1000 = 1 second, 0 ms
    // gives 999 / 1000 = 0.
    return clock((ms + 999) / 1000, true);
}

QString elapsed(const QDateTime &started, const QDateTime &now)
{
    // A system clock set back to before the start would give a negative time; it reads 0:00
    // instead. Part seconds are dropped, so 1999 ms is 1 second.
    const qint64 ms = std::max<qint64>(0, started.msecsTo(now));
    return clock(ms / 1000, false);
}

QString volumeSymbol(double volume)
{
    return volume == 0 ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString outputSymbol(const QList<OutputDevice> &outputs, const std::optional<QString> &outputID)
{
    if (outputID) {
        for (const OutputDevice &device : outputs) {
            if (device.id == *outputID)
                return device.isAirPlay ? QStringLiteral("airplayaudio") : QStringLiteral("hifispeaker");
        }
    }
    return QStringLiteral("hifispeaker");
}

QColor tint(const std::optional<Station> &station)
{
    if (!station)
        return {};
    // The hue comes from the identifier, so renaming a station leaves its colour alone.
    return QColor::fromHsvF(float(StationPalette(station->id).hue), 0.7F, 0.85F);
}

} // namespace NowPlayingText
