#pragma once

// A person at the X display's keyboard and pointer: every call sends real input through the X
// server's XTest extension (xdotool), so the program gets it as it gets a person's, through its
// X connection, with the pointer grabs, focus and popups that come with it. Points are on the
// screen; onItem() finds where an item shows. The calls return once the server has the input;
// what comes of it arrives through the event loop, which runs while xdotool sends it (a drag's
// loop in this process takes each move as it comes), so a test then waits for the effect.
//
//     XUser::click(XUser::onItem(button));
//     ASSERT_TRUE(PeerTools::waitFor([&] { return model->sheet(); }, 5000));

#include "Support/PeerError.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace XUser {

// The tools the calls need, for VELUMORA_SKIP_WITHOUT.
[[nodiscard]] QStringList programs();

// The screen point at `at` inside the item (its middle when none), once its layouts have placed it.
[[nodiscard]] QPoint onItem(QQuickItem *item);
[[nodiscard]] QPoint onItem(QQuickItem *item, QPointF at);

Expected<void, PeerError> move(QPoint point);
// Moves there, rests a moment (as a hand does, so hover follows) and clicks.
Expected<void, PeerError> click(QPoint point, int button = 1);
// Turns the wheel over the point: positive notches away from the person (up), negative towards.
Expected<void, PeerError> wheel(QPoint point, int notches);
// Presses and releases keys in xdotool's words, in turn: "Down", "ctrl+comma", "alt+f".
Expected<void, PeerError> keys(const QStringList &keys);
Expected<void, PeerError> key(const QString &key);
// Types the text key by key.
Expected<void, PeerError> type(const QString &text);
// A left-button drag along the path: pressed at the first point, moved in `steps` even steps (a
// pause between them, as a hand moves) through each further point, released at the last one
// after a pause.
Expected<void, PeerError> drag(const QList<QPoint> &path, int steps = 12);

} // namespace XUser
