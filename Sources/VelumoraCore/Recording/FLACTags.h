#pragma once

// The tags of FLAC recordings: a new VORBIS_COMMENT block and, with artwork, a PICTURE block right
// after STREAMINFO. Old comment and picture blocks are dropped; every other metadata block (padding
// last, as before) and the audio frames stay byte for byte. When the new blocks fit into the room
// of the old ones, the padding taking what is left, the file is changed in place; otherwise it is
// rewritten through a temporary file that replaces it (TagFileRewrite).

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Recording/RecordingTags.h"
#include "VelumoraCore/Recording/TagError.h"

#include <QByteArray>
#include <QString>

namespace FLACTags {

// The most a block's 24-bit length can count.
inline constexpr qint64 maximumBlockSize = 0xFFFFFF;

// Fails with notFLAC (no "fLaC", a truncated block, no STREAMINFO first), tooLarge (the comment
// block would not fit in its 24-bit length), or the file system's error; in every case before
// the file is replaced, so it stays as it was. A cover too large for its block is left out.
[[nodiscard]] Expected<void, TagFailure> apply(const RecordingTags &tags, const QString &path);

// The VORBIS_COMMENT body: the encoder as vendor, then TITLE, DATE (UTC), ENCODER and the
// optional ARTIST, ALBUM, COMMENT.
[[nodiscard]] QByteArray vorbisComment(const RecordingTags &tags);
// The PICTURE body of the artwork as a front cover.
[[nodiscard]] QByteArray picture(const QByteArray &artwork, bool png);

} // namespace FLACTags
