#pragma once

// One entry of an imported playlist file: an optional title and the stream addresses under it.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

struct PlaylistEntry {
    // As the file gives it, entities decoded in XML formats; absent when none or empty.
    std::optional<QString> title;
    // In file order; each has a stream scheme and a host, except the single address of an HLS entry.
    QList<QUrl> urls;

    bool operator==(const PlaylistEntry &) const = default;
};
