#pragma once

// The ID3v2.3 tag that MP3 and AAC (ADTS) files written as streamed begin with: text frames in
// UTF-16 with a byte-order mark, the date split into TYER, TDAT and TIME, then an optional comment
// and front cover. No padding, no footer.

#include "VelumoraCore/Recording/RecordingTags.h"

#include <QByteArray>
#include <QTimeZone>

namespace ID3Tag {

// The most the 28-bit synchsafe size in the tag header can count.
inline constexpr qint64 maximumFramesSize = 0x0FFFFFFF;

// The complete tag, header and frames, with the date broken down in `timeZone`. Frames that would
// take the tag beyond maximumFramesSize are left out (the cover first, then the comment, album and
// artist), and a title that alone is too long is cut, so the size never wraps.
[[nodiscard]] QByteArray data(const RecordingTags &tags, const QTimeZone &timeZone);

} // namespace ID3Tag
