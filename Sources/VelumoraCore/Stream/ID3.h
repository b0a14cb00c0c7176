#pragma once

// Reading ID3v2 tags: the timed metadata of HLS transport streams and the tags in front of packed
// audio segments. Pure functions; a tag that cannot be read gives no frames and no title.

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace ID3 {

// The whole length of the tag at the start of the data (header, body and footer), which may be
// more than the data holds; none when the data does not start with a tag header.
[[nodiscard]] std::optional<qint64> tagLength(QByteArrayView data);

// The text frames of a tag by frame id; a TXXX frame is stored under its own description.
[[nodiscard]] QHash<QString, QString> textFrames(QByteArrayView tag);

// "Artist - Title", or whichever of the two the frames hold; none without either.
[[nodiscard]] std::optional<QString> streamTitle(const QHash<QString, QString> &frames);

} // namespace ID3
