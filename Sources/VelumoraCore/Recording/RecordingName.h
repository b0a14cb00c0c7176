#pragma once

// How recordings are named on disk: a user's template filled with the station, the track on air,
// the start time and a running number, as a relative path of one or more folder and file names
// (without the extension). Station names and titles come from outside (the directory, the
// stream), so every name is cleaned: no value adds a folder level, and no component is empty,
// ".", "..", hidden, or carries controls or direction overrides.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/TrackInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace RecordingName {

// A folder per station and day, a file per start time and title.
inline constexpr char defaultTemplate[] = "%station%/%date%/%time% %track%";

// "%station%", "%track%", "%artist%", "%title%", "%date%", "%time%", "%n%", in this order.
[[nodiscard]] const QStringList &tokens();

// The most UTF-8 bytes of one component, so that the extension and a number still fit in a
// file name.
inline constexpr qsizetype componentBytes = 180;

struct Values {
    QString station;                // the display name
    std::optional<TrackInfo> track; // on air when the file starts
    QDateTime date;                 // when the file starts
    qint64 number = 0;              // the file's running number within the recording ("%n%")

    bool operator==(const Values &) const = default;
};

// The relative path for a file: never empty, never starting or ending with "/", no component empty,
// "." or ".." or starting with a dot. Times are read in the given zone (the recorder passes the
// system's; the settings preview the same).
[[nodiscard]] QString path(const QString &templateText, const Values &values, const QTimeZone &timeZone);

// One path component cleaned: controls and format characters (direction overrides among them)
// dropped, ":" made " -", white space made single spaces, blanks, dashes, low lines and dots
// trimmed from both ends, cut to componentBytes without splitting a character. May be empty; it
// leaves "/" to the caller.
[[nodiscard]] QString clean(const QString &text);

// The absolute path of `relativePath` (a path made by path(), with its extension) inside `folder`,
// with every part that already exists resolved. A folder link on the way (one the listener keeps in
// the recordings folder, to another disk say) is followed wherever it leads, when it leads to a
// folder of the recordings folder's owner; a link in the file's own place must stay inside. Fails
// with a line for the log when the folder does not exist, when the relative path is not a plain one
// (absolute, empty, or with an empty, "." or ".." component, or a NUL), or naming the link refused
// and why. Files are then created without following links, as this check cannot see a link made
// after it; no link is ever made.
struct Refused {
    QString reason; // a line for the log
    bool operator==(const Refused &) const = default;
};
[[nodiscard]] Expected<QString, Refused> underFolder(const QString &folder, const QString &relativePath);

} // namespace RecordingName
