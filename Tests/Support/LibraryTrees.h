#pragma once

// Library trees written as short text for tests: "a F( b G( c ) ) d" is the station a, the folder
// F holding the station b and the folder G (which holds c), then the station d. A word that ends
// in "(" opens a folder named by the word, ")" closes it, any other word is a station identifier.
// Folder identifiers are derived from the folder's name, so the same text gives the same tree.

#include "VelumoraCore/Library.h"

#include <QString>
#include <QUuid>

#include <ostream>

namespace LibraryTrees {

[[nodiscard]] QUuid folderID(const QString &name);
[[nodiscard]] QList<LibraryNode> parse(const QString &text);
[[nodiscard]] QString render(const QList<LibraryNode> &nodes);
// A library holding the tree, last changed at a fixed moment in the past.
[[nodiscard]] Library library(const QString &text);
[[nodiscard]] QDateTime pastMoment();

} // namespace LibraryTrees

void PrintTo(const LibraryNode &node, std::ostream *out);
void PrintTo(const Library &library, std::ostream *out);
