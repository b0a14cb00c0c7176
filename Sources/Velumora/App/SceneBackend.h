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
    // The environment's backend setting, "" for none.
    [[nodiscard]] static QString userBackend();
    // Starts the real OpenGL probe where the environment names no backend, so that it answers
    // while the program reads its library; apply takes the answer.
    static void startProbe();
    // Chooses with the real OpenGL probe (the one started, else one now) and applies the choice;
    // returns it for the log.
    static Choice apply();
};
