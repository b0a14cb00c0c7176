#pragma once

// The User-Agent texts the program sends to stream, directory and image servers.

#include <QString>

namespace UserAgent {

// "Velumora/" followed by the short version ("dev" when none was built in) and " (Linux)".
[[nodiscard]] QString standard();

// For the given version text; an empty one counts as none.
[[nodiscard]] QString forVersion(const QString &version);

// What the stream probe sends instead.
inline constexpr char probe[] = "Velumora/probe";

} // namespace UserAgent
