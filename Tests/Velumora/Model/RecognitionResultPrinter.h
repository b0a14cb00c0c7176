/*
 * Lets GoogleTest show a failed comparison of recognition results as one readable line: the kind,
 * then the song with its links in parentheses, the message in quotes and the details in brackets,
 * each left out when the result has none.
 */
#pragma once

// Readable recognition results in GoogleTest's messages.

#include "Velumora/Model/RecognitionResult.h"

#include <ostream>

inline void PrintTo(const RecognitionResult &result, std::ostream *out)
{
    // Indexed by the kind's integer value, so the order must match the enumerators; a new kind
    // needs its name here, or the lookup reads past the end.
    static const char *const names[] = {"found", "notAllowed", "failed", "notFound", "noSound"};
    *out << names[int(result.kind())];
    if (const auto &song = result.song()) {
        *out << "(" << song->track.display().toStdString();
        if (song->details) {
            if (song->details->artwork)
                *out << ", artwork " << song->details->artwork->toString().toStdString();
            if (song->details->appleMusic)
                *out << ", Apple Music " << song->details->appleMusic->toString().toStdString();
        }
        if (song->web)
            *out << ", page " << song->web->toString().toStdString();
        *out << ")";
    }
    if (!result.message().isEmpty())
        *out << " \"" << result.message().toStdString() << "\"";
    if (result.details())
        *out << " [" << result.details()->toStdString() << "]";
}
