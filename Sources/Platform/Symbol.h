#pragma once

// The interface's symbols by their names ("play.fill", "star", "music.note"): each name maps to a
// freedesktop icon of the user's theme and to a drawing of our own in Resources/Icons, used where
// the theme has none and wherever a picture must look the same on every desktop (the generated
// station artwork). Symbols are drawn as shapes in one colour: a theme's symbolic icon or our SVG
// serves as a mask that is filled with the colour asked for.
//
// A name outside the table is a programming error: it gives no picture at run time, and the
// symbol test fails for every such name in the views.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Symbol {

// Every name of the table, in table order.
[[nodiscard]] QStringList names();
[[nodiscard]] bool contains(const QString &name);
// The freedesktop icon name tried first; empty when only our drawing exists.
[[nodiscard]] QString themeName(const QString &name);
// The resource path of our drawing, ":/Resources/Icons/<name>.svg"; empty for an unknown name.
[[nodiscard]] QString bundledPath(const QString &name);

// The theme's icon, else ours; a null icon for an unknown name.
[[nodiscard]] QIcon icon(const QString &name);

enum class Source {
    themeFirst,   // the desktop's look
    bundledOnly,  // the same picture everywhere
};

// The symbol's shape as alpha in a picture of that size (centred, aspect kept), painted in the
// colour; a null image for an unknown name or an empty size.
[[nodiscard]] QImage image(const QString &name, QSize pixelSize, const QColor &color,
                           Source source = Source::themeFirst);

} // namespace Symbol
