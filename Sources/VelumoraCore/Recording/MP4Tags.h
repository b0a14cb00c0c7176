#pragma once

// The iTunes-style metadata list of MPEG-4 (.m4a) recordings: a `meta` box with an `mdir`
// handler and an `ilst` of items inside the movie box's `udta`. Everything else in the file stays
// byte for byte, except the chunk-offset tables, which move with the movie box when it stands in
// front of the media data.
//
// The file is always rewritten through a temporary file that replaces it (TagFileRewrite), also
// when the movie box is the file's last box: cutting the file and writing the new box in place
// would leave a file without a movie box when that write fails.

#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Recording/RecordingTags.h"
#include "VelumoraCore/Recording/TagError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace MP4Tags {

struct Box {
    // The four type bytes as written ("©nam" is A9 6E 61 6D).
    QByteArray type;
    // The whole box, header included.
    QByteArray bytes;
};

// Tags the file in place of its old metadata list. Fails with notMP4 (not a usable MPEG-4 file),
// tooLarge (a chunk offset or the movie box would leave its field), or the file system's error;
// in every case before the file is replaced, so the file stays as it was.
[[nodiscard]] Expected<void, TagFailure> apply(const RecordingTags &tags, const QString &path);

// The movie box rebuilt with the tags in its first `udta`; chunk offsets at or beyond the
// threshold move by the change in the box's size. The cover is left out when the box would not
// fit in its 32-bit size with it (or in `sizeLimit`, which tests lower).
inline constexpr quint64 maximumBoxSize = 0xFFFFFFFF;
[[nodiscard]] Expected<QByteArray, TagError> tagged(const QByteArray &moov, const RecordingTags &tags,
                                                    std::optional<quint64> shiftOffsetsFrom,
                                                    quint64 sizeLimit = maximumBoxSize);
// The children of a payload between two offsets; fewer than 8 bytes at the end are no box.
[[nodiscard]] Expected<QList<Box>, TagError> boxes(const QByteArray &in, qsizetype from, qsizetype to);
[[nodiscard]] QByteArray box(const QByteArray &type, const QByteArray &payload);
[[nodiscard]] QByteArray dataBox(quint32 typeCode, const QByteArray &value);
[[nodiscard]] QByteArray item(const QByteArray &type, const QString &text);
// The whole `meta` box of the tags, with or without the cover.
[[nodiscard]] QByteArray metaBox(const RecordingTags &tags, bool withArtwork = true);
// Adds delta to every `stco` and `co64` entry at or beyond the threshold inside [from, to) of
// the bytes, descending into the containers. An entry that would leave its width (or become
// negative) is tooLarge, and nothing is changed then.
[[nodiscard]] Expected<void, TagError> shiftChunkOffsets(QByteArray &bytes, qsizetype from, qsizetype to,
                                                         quint64 threshold, qint64 delta);

// The boxes the shift walks into.
[[nodiscard]] const QSet<QByteArray> &containers();

[[nodiscard]] quint32 readUInt32(const QByteArray &bytes, qsizetype at);
[[nodiscard]] quint64 readUInt64(const QByteArray &bytes, qsizetype at);
void write(quint32 value, QByteArray &into, qsizetype at);
void write(quint64 value, QByteArray &into, qsizetype at);

} // namespace MP4Tags
