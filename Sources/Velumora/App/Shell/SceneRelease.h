#pragma once

// When every window of the program has been closed for a while (it plays on in the tray), its
// windows and QML engine are let go: their memory is the largest part of the program's, and none
// of it is needed to play. The program makes them again when a window is asked for; where the
// listener was (the page, the station, the search) lives in the model and is shown as it was.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class SceneRelease : public QObject {
    Q_OBJECT

public:
    // A window closed and opened again soon after finds its scene as it left it.
    static constexpr std::chrono::milliseconds standardDelay{10000};

    explicit SceneRelease(std::chrono::milliseconds delay = standardDelay, QObject *parent = nullptr);

    // Asked when the time is up: false keeps the scene (it is asked again a delay later).
    std::function<bool()> mayRelease;
    // Lets the windows go; called once for each time all of them are closed.
    std::function<void()> release;

    // Looks at the windows now: the wait starts when none shows, and stops when one does.
    void check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool anyWindowShown();
    void timeUp();

    QTimer m_wait;
    bool m_checkPending = false;
    // Released, and no window shown since: nothing more to let go.
    bool m_released = false;
};
