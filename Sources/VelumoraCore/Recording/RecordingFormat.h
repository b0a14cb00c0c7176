#pragma once

// The format recordings are written in: the stream's own, or converted.

#include <QString>

#include <optional>

enum class RecordingFormat : quint8 { original, aac, alac, flac };

namespace RecordingFormats {

// "original", "aac", "alac", "flac".
[[nodiscard]] QString rawValue(RecordingFormat format);
// None for any other text; compared exactly.
[[nodiscard]] std::optional<RecordingFormat> fromRawValue(const QString &text);

} // namespace RecordingFormats
