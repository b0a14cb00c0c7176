#pragma once

// What the interface shows for a genre tag: a display name and the name of a symbol for tiles,
// artwork and menus; and the one-line description under a station's name.

#include "VelumoraCore/Station.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Genre {

// The symbol of a tag the vocabulary does not know, and of no tag.
inline constexpr char fallbackSymbol[] = "dot.radiowaves.left.and.right";

// The translated name of a known tag (tags match exactly, case included); any other tag with its
// first character upper-cased, untranslated.
[[nodiscard]] QString name(const QString &tag);
// A symbol name, never translated.
[[nodiscard]] QString symbol(const std::optional<QString> &tag);
// The vocabulary's 45 tags, in its own order.
[[nodiscard]] QStringList tags();

} // namespace Genre

// The line under a station's name: flag, genre, and the bitrate (or, without one, the codec),
// as "🇺🇦 Рок · 128 кбіт/с".
[[nodiscard]] QString subtitle(const Station &station);
