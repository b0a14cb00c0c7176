/*
 * Turns the first of a service's matches into the song shown to the listener, or into nothing
 * found.
 */
#include "Velumora/System/RecognitionMatch.h"

RecognitionResult RecognitionMatch::result(const QList<RecognitionMatch> &matches)
{
    if (matches.isEmpty())
        return RecognitionResult::notFound;
    const RecognitionMatch &first = matches.first();
    // A title of spaces counts as none, and later matches are not tried instead.
    if (!first.title || first.title->trimmed().isEmpty())
        return RecognitionResult::notFound;
    RecognizedSong song;
    song.track = TrackInfo{first.artist, *first.title};
    song.details = TrackDetails{first.artwork, first.appleMusic, std::nullopt, std::nullopt};
    song.web = first.web;
    return RecognitionResult::foundSong(song);
}
