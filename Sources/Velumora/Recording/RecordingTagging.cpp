#include "Velumora/Recording/RecordingTagging.h"

#include "VelumoraCore/Recording/FLACTags.h"
#include "VelumoraCore/Recording/MP4Tags.h"

namespace RecordingTagging {

bool apply(const RecordingTags &tags, RecordingFormat format, const QString &path)
{
    switch (format) {
    case RecordingFormat::aac:
    case RecordingFormat::alac:
        return bool(MP4Tags::apply(tags, path));
    case RecordingFormat::flac:
        return bool(FLACTags::apply(tags, path));
    case RecordingFormat::original:
        break;
    }
    return false;
}

} // namespace RecordingTagging
