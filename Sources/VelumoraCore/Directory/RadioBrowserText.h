#pragma once

// The directory's text rules: what counts as blank.

#include <QString>

namespace RadioBrowser {

// Without Unicode space separators and tabs at either end.
[[nodiscard]] QString trimmedBlank(const QString &text);
// Also without line breaks (U+000A to U+000D, U+0085, U+2028, U+2029) at either end.
[[nodiscard]] QString trimmedBlankAndBreaks(const QString &text);

} // namespace RadioBrowser
