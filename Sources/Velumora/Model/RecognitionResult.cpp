/*
 * Builds the results that carry a payload: each factory starts from its case and fills only the
 * fields of that case, so the defaulted comparison never meets leftovers of another.
 */
#include "Velumora/Model/RecognitionResult.h"

RecognitionResult RecognitionResult::foundSong(const RecognizedSong &song)
{
    RecognitionResult result(found);
    result.m_song = song;
    return result;
}

RecognitionResult RecognitionResult::refused(const QString &details)
{
    RecognitionResult result(notAllowed);
    result.m_details = details;
    return result;
}

RecognitionResult RecognitionResult::failure(const QString &message, const std::optional<QString> &details)
{
    RecognitionResult result(failed);
    result.m_message = message;
    result.m_details = details;
    return result;
}
