#pragma once

// The scene graph's backend, chosen once at start before any window exists: Qt Quick's software
// renderer where OpenGL would be emulated on the processor or is missing (it repaints only what
// changed, where OpenGL through llvmpipe redraws the whole window each frame), else Qt's own
// choice. A backend the user names (QT_QUICK_BACKEND, QSG_RHI_BACKEND) always wins.

#include <QString>

#include <functional>
#include <optional>

class SceneBackend {
public:
    struct Choice {
        bool software = false;
        QString logLine;
        bool operator==(const Choice &) const = default;
    };
    // The renderer's name, or nothing without OpenGL.
    using Probe = std::function<std::optional<QString>()>;

    // userBackend: what the environment names ("" for nothing); the probe runs only without it.
    [[nodiscard]] static Choice choose(const QString &userBackend, const Probe &probe);
    // Whether the scene is drawn on the processor: chosen so, or the user's QT_QUICK_BACKEND.
    [[nodiscard]] static bool drawsOnProcessor(const QString &userBackend, const Choice &choice);
    // The environment's backend setting, "" for none.
    [[nodiscard]] static QString userBackend();
    // Starts the real OpenGL probe where the environment names no backend, so that it answers
    // while the program reads its library; apply takes the answer.
    static void startProbe();
    // Chooses with the real OpenGL probe (the one started, else one now) and applies the choice;
    // returns it for the log. Where the processor draws, the global thread pool keeps one thread:
    // the raster engine spreads each fill of more than about 100 lines over that pool, and waking
    // a thread per core for the small areas that change at each frame cost the program a tenth
    // of its processor time with a station playing.
    static Choice apply();
};
