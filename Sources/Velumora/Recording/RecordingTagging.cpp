#include "Velumora/Recording/RecordingTagging.h"

namespace RecordingTagging {

bool apply(const RecordingTags &tags, RecordingFormat format, const QString &path)
{
    (void)tags;
    (void)format;
    (void)path;
    return false;
}

} // namespace RecordingTagging
