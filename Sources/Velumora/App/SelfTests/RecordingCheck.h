#pragma once

// The verdict of the recording self tests on what they wrote: one line per finished recording
// with its size, the length the recorder listed, the length its file decodes to and its tags;
// where the test knows what it should have made, every expected recording found by its artist and
// a length within half a second, and nothing else. A file whose listed length is not the one it
// decodes to (beyond a frame and a server's burst) fails. The files are read on a thread of their own
// while the caller's run loop turns; files that do not answer in time (a stalled mount, a pipe
// where a file should be) fail the check rather than holding it for ever.

#include "Platform/AudioFileReader.h"
#include "VelumoraCore/Expected.h"
#include "VelumoraCore/Recording/RecordedTrack.h"

#include <QList>
#include <QString>
#include <QTextStream>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class RecordingCheck {
public:
    // Artist (empty for none) and seconds, in the order the recordings should come.
    using Expectation = QList<std::pair<QString, double>>;
    using Reader = std::function<Expected<AudioFileReader::Contents, QString>(const QString &path)>;

    struct Settings {
        // How long reading every file back may take.
        std::chrono::milliseconds longest{30000};
        // Reads one file; the platform's reader unless a test gives another.
        Reader read;
    };

    // A recording matches an expected one whose length is at most this far from its own.
    static constexpr double tolerance = 0.5;
    // The listed length of a file may differ from its decoded one by the longest frame or Ogg
    // page, and, where a recorder had only the clock to count by, by what a server sends a new
    // listener at once (Icecast's burst); more fails the check.
    static constexpr double longestFrame = 1.0;
    static constexpr qint64 burstBytes = 65536;
    // That allowance, in seconds, for a file of this size and decoded length.
    [[nodiscard]] static double lengthTolerance(qint64 bytes, double decodedSeconds);

    // Prints the report to `out`, "Recording OK" or "Recording FAILED" last; whether it passed.
    [[nodiscard]] static bool run(const QList<RecordedTrack> &tracks, const std::optional<Expectation> &expect, QTextStream &out);
    [[nodiscard]] static bool run(const QList<RecordedTrack> &tracks, const std::optional<Expectation> &expect, QTextStream &out,
                                  Settings settings);
};
