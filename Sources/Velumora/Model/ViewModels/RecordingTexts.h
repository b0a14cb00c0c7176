#pragma once

// The recordings page's texts as plain functions: a length as a clock reads it, a file size in
// decimal units, the format badge of a file, the second line of a finished recording, and the
// page's subtitle.

#include "VelumoraCore/Recording/RecordedTrack.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace RecordingTexts {

// Whole seconds, halves away from zero, then "m:ss" below an hour (minutes not capped) or
// "h:mm:ss": the pattern is chosen after rounding, so 3599.5 s reads "1:00:00". Below zero or
// not a number reads "0:00".
[[nodiscard]] QString duration(double seconds);
// Decimal units as a file manager shows sizes: "999 байтів"-style counts below a kilobyte, whole
// kilobytes, then one decimal for megabytes and two beyond ("1,5 МБ" in Ukrainian, "1.5 MB" in
// English); trailing zeros dropped.
[[nodiscard]] QString fileSize(qint64 bytes, const QLocale &locale);
// The file's extension in upper case ("MP3"); empty without one.
[[nodiscard]] QString badge(const QString &path);
// With a title: the artist (when there is one) and the station, joined by " · "; without one,
// "Запис ефіру".
[[nodiscard]] QString secondLine(const RecordedTrack &track);
// "%n записів · <total size>" with recordings; otherwise the folder with the home folder as "~".
[[nodiscard]] QString subtitle(const QList<RecordedTrack> &tracks, const QString &folder, const QLocale &locale);
// A path with the user's home folder written "~".
[[nodiscard]] QString homeAbbreviated(const QString &path);

} // namespace RecordingTexts
