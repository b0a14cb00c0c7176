#pragma once

// One song a recognition service says it heard, as read from its answer; and what an answer's
// list of them gives.

#include "Velumora/Model/Ports/Recognizer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

struct RecognitionMatch {
    std::optional<QString> title {};
    std::optional<QString> artist {};
    std::optional<QUrl> artwork {};
    std::optional<QUrl> appleMusic {};
    // The service's own page of the song.
    std::optional<QUrl> web {};

    bool operator==(const RecognitionMatch &) const = default;

    // The first match only: with a title, the song (artist, title, artwork and Apple Music page;
    // no album or length); without one, or with no matches, nothing found.
    [[nodiscard]] static RecognitionResult result(const QList<RecognitionMatch> &matches);
};
