/*
 * Tells PNG artwork by its leading bytes; missing or shorter artwork gives false.
 */
#include "VelumoraCore/Recording/RecordingTags.h"

bool RecordingTags::artworkIsPNG() const
{
    return artwork && artwork->startsWith(QByteArrayView("\x89PNG", 4));
}
