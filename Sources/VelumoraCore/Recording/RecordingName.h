#pragma once

// How recordings are named on disk.

namespace RecordingName {

// A folder per station and day, a file per start time and title.
inline constexpr char defaultTemplate[] = "%station%/%date%/%time% %track%";

} // namespace RecordingName
