/*
 * Chooses the tagger by the file's format, MP4Tags for AAC and ALAC and FLACTags for FLAC, and
 * turns its failure into text, while an original file is refused without being touched.
 */
#include "Velumora/Recording/RecordingTagging.h"

#include "VelumoraCore/Recording/FLACTags.h"
#include "VelumoraCore/Recording/MP4Tags.h"

namespace RecordingTagging {

std::optional<QString> apply(const RecordingTags &tags, RecordingFormat format, const QString &path)
{
    Expected<void, TagFailure> applied;
    switch (format) {
    case RecordingFormat::aac:
    case RecordingFormat::alac:
        applied = MP4Tags::apply(tags, path);
        break;
    case RecordingFormat::flac:
        applied = FLACTags::apply(tags, path);
        break;
    case RecordingFormat::original:
        return QStringLiteral("No tags for a file as streamed");
    }
    if (!applied)
        return TagFailures::describe(applied.error());
    return std::nullopt;
}

} // namespace RecordingTagging
