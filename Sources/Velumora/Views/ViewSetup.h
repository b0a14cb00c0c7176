#pragma once

// What a QML engine needs before it loads any of our views: the module's compiled-in folder on
// the import path, the image providers of the symbols and the station artwork, and what assistive
// technology reads of the controls (ControlAccessible). The program's
// engine and every view test call it.
//
// connectModel then ties the engine's views to one model: the station pictures come from the
// user's own pictures and the downloaded logos (and load again when either changes), and every
// live level view of the engine reads the engine's spectrum meter.

class AppModel;
class ArtworkImageProvider;
class QQmlEngine;
class SpectrumMeter;

namespace ViewSetup {

void prepare(QQmlEngine &engine);
// The engine's artwork provider, for its owner to give it the own-picture and logo lookups;
// null before prepare.
[[nodiscard]] ArtworkImageProvider *artwork(QQmlEngine &engine);

// Prepares the engine and hands its views the model's pictures, logos and meter. The model
// outlives the engine's views.
void connectModel(QQmlEngine &engine, AppModel &model);

// The meter the engine's live level views read when none is given to them; null for none.
void setMeter(QQmlEngine &engine, SpectrumMeter *meter);
[[nodiscard]] SpectrumMeter *meter(const QQmlEngine &engine);

} // namespace ViewSetup
