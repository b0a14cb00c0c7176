#pragma once

// What the program and its desktop widget agree on. They run as two processes that never call
// each other: they meet in a shared folder ("Widget" under the program's data folder) holding the
// snapshot the program writes, one file per command the widget sends, and the pictures the
// snapshot names; a command is announced by a D-Bus signal that carries no data.
//
// Widget/Snapshot.json     one WidgetSnapshot, written whole by atomic replacement
// Widget/Commands/ID.json  one WidgetCommand per file, named by its identifier; the program
//                          deletes each one it takes
// Widget/Artwork/          square PNG pictures named by snapshots, written by the program only

#include <QString>
#include <QUuid>

#include <optional>

namespace WidgetShared {

// The program's application identifier, also its D-Bus name.
inline constexpr char appID[] = "org.velumora.Velumora";
// The widget's kind: the application identifier and ".player".
inline constexpr char kind[] = "org.velumora.Velumora.player";
// The name under which a new command is announced.
inline constexpr char commandNotification[] = "org.velumora.Velumora.command";

inline constexpr char snapshotFile[] = "Snapshot.json";
inline constexpr char commandsFolder[] = "Commands";
inline constexpr char artworkFolder[] = "Artwork";
// The most stations a snapshot lists.
inline constexpr int stationLimit = 8;
// The most bytes of a command file that are read; a command is a few hundred.
inline constexpr qint64 commandSizeLimit = 4096;

// The folder's place: "Velumora" under the user's data folder ($XDG_DATA_HOME), "Widget" in it.
[[nodiscard]] QString container();
[[nodiscard]] QString folder(const QString &container);

// A command's file name: its identifier in canonical upper-case form and ".json".
[[nodiscard]] QString commandFileName(const QUuid &id);
// The identifier a command file name carries, only for the exact form commandFileName makes.
[[nodiscard]] std::optional<QUuid> commandFileID(const QString &fileName);

// Picture names are the program's own: "s-" (a station) or "c-" (a cover), 16 lower-case
// hexadecimal digits and ".png". A reader accepts no other name, so a snapshot can never make it
// open a file outside the Artwork folder.
[[nodiscard]] bool isArtworkName(const QString &name);

} // namespace WidgetShared
