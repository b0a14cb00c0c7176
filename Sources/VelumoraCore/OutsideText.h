#pragma once

// Text that comes from outside (station names and titles from the directory, streams, imported
// files, the recognizer) made safe to show or to use as a name. Direction overrides, embeddings
// and isolates (U+202A to U+202E, U+2066 to U+2069) would make what follows them read in another
// order than it is written: "Forged \u202Eemankcab" shows as "Forged backname".

#include <QString>

namespace OutsideText {

// Drops controls (Cc) and format characters (Cf: direction overrides and isolates, zero-width
// characters, the byte-order mark), and halves of surrogate pairs that stand alone: for names on
// disk.
[[nodiscard]] QString withoutControls(const QString &text);

// Drops the direction embeddings, overrides and isolates, and controls other than tabs and line
// breaks: for names and titles shown in the windows, the widget and the desktop. The direction
// marks (U+200E, U+200F, U+061C) and the joiners that scripts and emoji need stay, as they
// reorder nothing beyond their neighbours.
[[nodiscard]] QString shown(const QString &text);

// Whether the character reorders the text after it.
[[nodiscard]] constexpr bool isDirectionControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace OutsideText
