#pragma once

// Runs the ffmpeg program for tests that need real media made at test time.

#include <QString>
#include <QStringList>

#include <QProcess>

#include <memory>

namespace FFmpeg {

// The program's path, or empty when it is not installed.
[[nodiscard]] QString program();

// Runs ffmpeg quietly with the arguments (overwriting outputs) and waits up to two minutes.
// Returns ffmpeg's error output when it fails, an empty text when it succeeds.
[[nodiscard]] QString run(const QStringList &arguments, const QString &workingDirectory = {});

inline constexpr char missing[] = "ffmpeg is not installed";

// An ffmpeg that runs until it is told to stop, for live outputs (an HLS stream written in real
// time). Ended with kill() when the test ends without stopping it.
class Live {
public:
    Live() = default;
    ~Live();
    Live(const Live &) = delete;
    Live &operator=(const Live &) = delete;

    // Starts ffmpeg with the arguments in the folder; false when it could not start.
    [[nodiscard]] bool start(const QStringList &arguments, const QString &workingDirectory);
    // Asks ffmpeg to finish its outputs (as the q key does) and waits for it to end.
    [[nodiscard]] bool stop();
    // Ends it at once, leaving its outputs as they are.
    void kill();
    [[nodiscard]] QString errorOutput() const;

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace FFmpeg
