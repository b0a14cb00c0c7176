#pragma once

// Which FFmpeg decoder reads which of our format identifiers (used inside the platform layer only).

#include <QtGlobal>

namespace FFmpegCodecs {
// The AVCodecID for a format identifier, 0 (AV_CODEC_ID_NONE) when there is none.
[[nodiscard]] int codecID(quint32 formatID);
[[nodiscard]] bool decoderExists(quint32 formatID);
} // namespace FFmpegCodecs

namespace FFmpegCodecs {
// FFmpeg's own log lines (damaged frames and the like) stay out of the program's output.
void quietLogs();
} // namespace FFmpegCodecs
