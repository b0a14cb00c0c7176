#pragma once

// Runs the ffmpeg program for tests that need real media made at test time.

#include <QString>
#include <QStringList>

namespace FFmpeg {

// The program's path, or empty when it is not installed.
[[nodiscard]] QString program();

// Runs ffmpeg quietly with the arguments (overwriting outputs) and waits up to two minutes.
// Returns ffmpeg's error output when it fails, an empty text when it succeeds.
[[nodiscard]] QString run(const QStringList &arguments, const QString &workingDirectory = {});

inline constexpr char missing[] = "ffmpeg is not installed";

} // namespace FFmpeg
