#pragma once

// Puts a recording's tags into a converted file after it is closed: MPEG-4 metadata for AAC and
// ALAC, comment and picture blocks for FLAC.

#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Recording/RecordingTags.h"

#include <QString>

namespace RecordingTagging {

// False when the file could not be tagged (it is then left as it was).
bool apply(const RecordingTags &tags, RecordingFormat format, const QString &path);

} // namespace RecordingTagging
