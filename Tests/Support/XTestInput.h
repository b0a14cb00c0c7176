#pragma once

// The pointer and the keyboard as a person uses them, through the X server's XTest extension
// (xdotool): the events come from the server like a real mouse's and keyboard's, so they pass
// through every grab, drag loop and input method a program has. Each call returns once xdotool
// has sent its events, with Qt events flowing meanwhile, so that a program in this process takes
// them as they come.

#include "Support/PeerError.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace XTestInput {

[[nodiscard]] QStringList programs();

// Moves the pointer to the screen point (no button pressed).
Expected<void, PeerError> moveTo(QPoint point);
// A left click at the screen point.
Expected<void, PeerError> click(QPoint point);
// A left-button drag along the path, in screen points: pressed at the first point, moved in
// `steps` even steps (a pause between them, as a hand moves) through each further point, released
// at the last one after a pause.
Expected<void, PeerError> drag(const QList<QPoint> &path, int steps = 12);
// Types the text key by key.
Expected<void, PeerError> type(const QString &text);
// Presses and releases a key or combination by its X name ("Escape", "ctrl+a").
Expected<void, PeerError> key(const QString &keys);

} // namespace XTestInput
