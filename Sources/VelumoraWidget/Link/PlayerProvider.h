#pragma once

// Builds the widget's entries from the snapshot the program keeps in the shared folder. Keeps
// nothing between calls: every entry reads the file afresh, and every failure (no folder, no file,
// a damaged or foreign file) gives the default state.

#include "VelumoraWidget/Link/PlayerEntry.h"

#include <QString>

struct PlayerProvider {
    // The entry for now, read from the shared folder's container (WidgetShared::container());
    // an empty container means there is none.
    [[nodiscard]] static PlayerEntry current(const QString &container);
    // The sample entry, for placeholders.
    [[nodiscard]] static PlayerEntry placeholder();
    // The entry a preview shows: the sample while the real one knows no station at all.
    [[nodiscard]] static PlayerEntry preview(const QString &container);

    // A snapshot is a few kilobytes; anything far larger is no snapshot of the program's.
    static constexpr qint64 snapshotSizeLimit = 1 << 20;
};
