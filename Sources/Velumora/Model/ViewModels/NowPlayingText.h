#pragma once

// The texts, symbols and colours that the player bar and the tray panel compute from the model's
// state: pure functions, so that every combination can be checked in a table.

#include "Velumora/Audio/OutputDevice.h"
#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/SleepTimer.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/TrackInfo.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace NowPlayingText {

// A sleep countdown shows only when the end is nearer than this.
inline constexpr qint64 countdownLimitSeconds = 10800;

// The bar's first line: the track's title, else the station's name; a prompt without a station.
[[nodiscard]] QString primaryLine(const std::optional<Station> &station, const std::optional<TrackInfo> &track);
// The bar's second line by the playback state; the failure's own message when it failed.
[[nodiscard]] QString secondaryLine(const PlaybackState &state, const std::optional<Station> &station,
                                    const std::optional<TrackInfo> &track);

// The tray panel's title: the track's title, else the station's name.
[[nodiscard]] QString panelTitle(const Station &station, const std::optional<TrackInfo> &track);
// The tray panel's second line: "artist · station" for a track with an artist, else the
// station's one-line description.
[[nodiscard]] QString panelSubtitle(const Station &station, const std::optional<TrackInfo> &track);

// "Таймер сну", "Таймер сну: після цього треку" or "Таймер сну: о 23:40" (the end's local time).
[[nodiscard]] QString sleepSummary(const SleepTimer &timer);
// Whether the bar shows a countdown: a timer until a time less than three hours away.
[[nodiscard]] bool showsCountdown(const SleepTimer &timer, const QDateTime &now);
// The time left, "1:04:09" (hours always shown, whole seconds rounded up, never below zero).
[[nodiscard]] QString countdown(const QDateTime &end, const QDateTime &now);
// The time since a start, "4:09", or "1:04:09" once past an hour (whole seconds, never negative).
[[nodiscard]] QString elapsed(const QDateTime &started, const QDateTime &now);

// "speaker.slash.fill" at exactly 0, else "speaker.wave.2.fill".
[[nodiscard]] QString volumeSymbol(double volume);
// "airplayaudio" when the first listed device with the chosen identifier is an AirPlay one,
// else "hifispeaker".
[[nodiscard]] QString outputSymbol(const QList<OutputDevice> &outputs, const std::optional<QString> &outputID);
// The colour of the play button and the spectrum: the station's hue at 0.7 saturation and 0.85
// brightness; invalid without a station (the views then take the accent colour).
[[nodiscard]] QColor tint(const std::optional<Station> &station);

} // namespace NowPlayingText
