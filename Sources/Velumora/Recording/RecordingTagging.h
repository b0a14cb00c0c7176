#pragma once

// Puts a recording's tags into a converted file after it is closed: MPEG-4 metadata for AAC and
// ALAC, comment and picture blocks for FLAC.

#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Recording/RecordingTags.h"

#include <QString>

#include <optional>

namespace RecordingTagging {

// Why the file could not be tagged (it is then left as it was), or none.
std::optional<QString> apply(const RecordingTags &tags, RecordingFormat format, const QString &path);

} // namespace RecordingTagging
