#pragma once

// The one text-folding rule that every search and every text comparison for search in the program
// uses (catalog and library search, track-lookup keys, the history's filter and reopen test), and
// the code-point order that sorted lists of texts share.

#include <QString>
#include <QStringView>

namespace TextFolding {

// Case-, diacritic- and width-insensitive, the same in every locale: canonical decomposition,
// combining marks dropped, case folded, full- and half-width forms to their ordinary ones.
[[nodiscard]] QString fold(const QString &text);
// The fold of text, appended to out (for search buffers made in one piece).
void appendFolded(QStringView text, QString &out);
// Code-point order of two texts (UTF-16 order differs beyond the basic plane).
[[nodiscard]] bool codePointLess(const QString &left, const QString &right);

} // namespace TextFolding
