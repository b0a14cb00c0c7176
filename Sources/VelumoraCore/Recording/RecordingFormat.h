#pragma once

// The format recordings are written in: the stream's own, or converted.

#include <QString>
#include <QStringList>

#include <optional>

enum class RecordingFormat : quint8 { original, aac, alac, flac };

namespace RecordingFormats {

// "original", "aac", "alac", "flac".
[[nodiscard]] QString rawValue(RecordingFormat format);
// None for any other text; compared exactly.
[[nodiscard]] std::optional<RecordingFormat> fromRawValue(const QString &text);

// Every file extension the recorder gives its files, lower case: "mp3", "aac", "ogg", "opus",
// "m4a", "flac". A file with any other is not one of its recordings.
[[nodiscard]] const QStringList &writtenExtensions();
// The extension a recording in the format gets where the stream's own format is not known yet:
// "mp3" for original, "m4a" for AAC and ALAC, "flac".
[[nodiscard]] QString usualExtension(RecordingFormat format);

} // namespace RecordingFormats
