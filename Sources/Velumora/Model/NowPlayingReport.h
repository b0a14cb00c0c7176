#pragma once

// What the model shows the desktop's "now playing" display, and what the display's commands do
// to the model.

#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/Ports/NowPlaying.h"

class AppModel;

struct NowPlayingReport {
    // Playing while connecting, buffering or playing; paused when paused or failed.
    [[nodiscard]] static NowPlaying::Status status(const PlaybackState &state);
    [[nodiscard]] static NowPlaying::Shown shown(AppModel &model);
    // Play and pause act only when they change something; toggle always does.
    static void perform(AppModel &model, NowPlaying::Command command);

    // The side of a station's picture, in points.
    static constexpr int pictureSize = 300;
    // The object that follows a logo box for the display.
    static constexpr char logoWatch[] = "nowPlayingLogoWatch";
};
