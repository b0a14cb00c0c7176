#pragma once

// What a QML engine needs before it loads any of our views: the module's compiled-in folder on
// the import path, and the image providers of the symbols and the station artwork. The program's engine and every view test call it.

class ArtworkImageProvider;
class QQmlEngine;

namespace ViewSetup {

void prepare(QQmlEngine &engine);
// The engine's artwork provider, for its owner to give it the own-picture and logo lookups;
// null before prepare.
[[nodiscard]] ArtworkImageProvider *artwork(QQmlEngine &engine);

} // namespace ViewSetup
