#pragma once

// Which OpenGL renderer this desktop has, asked once at start. Mesa emulates OpenGL on the
// processor where there is no usable graphics card (llvmpipe, softpipe, swrast): a scene drawn
// through it redraws the whole window on the processor each frame, which costs far more than
// Qt Quick's own software renderer, which repaints only what changed.
//
// The question is asked in a short-lived child process: making one OpenGL context loads the
// driver (Mesa's with LLVM), which would stay mapped in the program for good, about 55 MB of
// resident memory.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class OpenGLRenderer {
public:
    // The argument that makes the program the child that answers.
    static constexpr char childFlag[] = "--opengl-renderer";
    static constexpr std::chrono::milliseconds patience{3000};

    // The renderer's name (GL_RENDERER) from a context on an offscreen surface in this process;
    // nothing where no OpenGL context can be made. Needs the application object.
    [[nodiscard]] static std::optional<QString> probe();
    // The child: its own application object, the probe, the answer on standard output; the
    // process's exit status.
    static int answerAsChild(int argc, char **argv);
    // Starts `program` with childFlag and reads its answer; nothing when it cannot say (no OpenGL,
    // no answer in time).
    [[nodiscard]] static std::optional<QString> probeInChild(const QString &program,
                                                             std::chrono::milliseconds wait = patience);
    // The same in two steps, so that the child answers while the program goes on starting: the
    // started child, then its answer (waiting for it at most `wait`).
    [[nodiscard]] static std::unique_ptr<QProcess> startChild(const QString &program);
    [[nodiscard]] static std::optional<QString> answerOf(QProcess &child, std::chrono::milliseconds wait = patience);
    // The renderer in the child's answer ("renderer: NAME" on a line of its own); nothing without one.
    [[nodiscard]] static std::optional<QString> parseAnswer(const QByteArray &output);

    // Whether that renderer draws on the processor; no OpenGL at all counts as one.
    [[nodiscard]] static bool drawsOnProcessor(const std::optional<QString> &renderer);
};
