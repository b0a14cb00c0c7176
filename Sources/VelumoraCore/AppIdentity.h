#pragma once

// The one place that names the program and its version.

#include <QString>

namespace AppIdentity {

// The application identifier; queue labels and unique names add a suffix to it (".radio").
inline constexpr char identifier[] = "org.velumora.Velumora";
inline constexpr char name[] = "Velumora";

// The version ("0.1.0") and build number compiled in from the build system.
[[nodiscard]] QString version();
[[nodiscard]] QString buildNumber();

// The identifier followed by a suffix such as ".radio".
[[nodiscard]] QString qualified(const char *suffix);

} // namespace AppIdentity
