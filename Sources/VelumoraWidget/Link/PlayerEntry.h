#pragma once

// What every view of the widget is handed: the program's state as it last wrote it (or the
// default or sample state) and the folder of the pictures that state names.

#include "VelumoraCore/WidgetSnapshot.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct PlayerEntry {
    QDateTime date;
    WidgetSnapshot snapshot;
    // The shared folder's Artwork folder; none when there is no shared folder.
    std::optional<QString> artwork;

    // The file of a picture the snapshot names, only for the program's own picture names, so that
    // a snapshot never makes the widget read outside the Artwork folder.
    [[nodiscard]] std::optional<QString> picture(const std::optional<QString> &name) const;

    // Nothing plays and nothing is known: the program has not written its state.
    [[nodiscard]] static WidgetSnapshot defaultSnapshot();
    // A playing sample station among eight, for previews.
    [[nodiscard]] static WidgetSnapshot sampleSnapshot();
};
