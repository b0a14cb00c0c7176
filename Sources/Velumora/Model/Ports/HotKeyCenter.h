#pragma once

// What the model uses of the global key combinations: the map of combinations, the pause while
// one is being recorded, their registration with the desktop and the pressed action.
//
// This class itself registers nothing: apply() refuses no combination and none is ever pressed.
// The desktop's hot-key centre derives from it.

#include "Velumora/Model/Ports/HotKey.h"
#include "Velumora/Model/Ports/HotKeyAction.h"

#include <QHash>
#include <QSet>

#include <functional>

class HotKeyCenter {
public:
    virtual ~HotKeyCenter() = default;

    [[nodiscard]] const QHash<HotKeyAction, HotKey> &keys() const { return m_keys; }
    void setKeys(const QHash<HotKeyAction, HotKey> &keys) { m_keys = keys; }
    // True while a combination is being recorded; nothing is registered then.
    [[nodiscard]] virtual bool isPaused() const { return false; }
    // Acts only on a change: pausing lets go of every combination, resuming registers keys()
    // again (its refusals unused).
    virtual void setPaused(bool paused) { (void)paused; }
    // Unregisters every combination and registers those of keys(); the actions whose combination
    // the desktop refused.
    [[nodiscard]] virtual QSet<HotKeyAction> apply() { return {}; }
    // False where the desktop offers no global combinations at all (then none is refused); it may
    // be learnt only after the start, and onRegistered tells then.
    [[nodiscard]] virtual bool isAvailable() const { return true; }

    // Called on the main thread when the registration changed on its own, with the actions now
    // refused: the keys were registered again after the keyboard changed, or the desktop answered
    // late whether it offers global combinations.
    std::function<void(const QSet<HotKeyAction> &taken)> onRegistered;

    // Called on the main thread with the action of a pressed combination.
    std::function<void(HotKeyAction)> onAction;

private:
    QHash<HotKeyAction, HotKey> m_keys;
};
