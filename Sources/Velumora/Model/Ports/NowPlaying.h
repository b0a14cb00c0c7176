#pragma once

// The desktop's "now playing" display and its remote commands (play, pause, stop, toggle, next,
// previous), which act on the model. Made by the model's system hook-up, holding the model weakly.
//
// This class itself publishes nothing; the desktop's adapter derives from it.

class NowPlaying {
public:
    virtual ~NowPlaying() = default;

    // Publishes the model's current station, title, picture and state.
    virtual void update() {}
};
