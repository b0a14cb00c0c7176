#pragma once

// Lengths and initials in user-perceived characters (extended grapheme clusters), so that a flag,
// an accented letter or a joined emoji counts once.

#include <QString>

[[nodiscard]] qsizetype graphemeCount(const QString &text);
// The first user-perceived character; empty for an empty text.
[[nodiscard]] QString firstGrapheme(const QString &text);
