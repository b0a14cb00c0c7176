/*
 * Calls done before recognize() returns, without reading the clip.
 */
#include "Velumora/System/NoRecognitionBackend.h"

void NoRecognitionBackend::recognize(const RecognitionClip &clip, Done done)
{
    (void)clip;
    if (done)
        done(RecognitionResult::refused(QLatin1String(details)));
}
