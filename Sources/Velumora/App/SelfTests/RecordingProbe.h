#pragma once

// The recording self tests, both ending with RecordingCheck over the files they made:
// - record: a station (from the catalog, or an address with a scheme) recorded through a silent
//   engine for a while, into a folder, in a format;
// - recordSplit: no network: a 20-second AAC stream of its own fed to the recorder as a station
//   would send it, joined mid-frame, with two title changes and the song on air saved, which must
//   leave three files cut at the right frames.
// Each works on test settings of its own and fails with "cannot open test settings" without them.

#include "Velumora/App/SelfTests/RecordingCheck.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/StationCatalog.h"

#include <QString>
#include <QTextStream>

#include <chrono>

class RecordingProbe {
public:
    struct Settings {
        // The run loop keeps turning this long once the recorder has closed its files, for its
        // last reports.
        std::chrono::milliseconds liveSettle{2000};
        std::chrono::milliseconds splitSettle{1500};
        RecordingCheck::Settings check;
    };

    // The split test's stream: 20 blocks of 44100 frames of a quiet sine, stereo.
    static constexpr int sampleRate = 44100;
    static constexpr int blocks = 20;
    static constexpr qint64 streamFrames = qint64(sampleRate) * blocks;
    // Bytes per delivered chunk, and the bytes never delivered at the start (the recorder joins
    // in the middle of the first frame).
    static constexpr qsizetype chunkSize = 3001;
    static constexpr qsizetype joinedAt = 5;

    // 0 pass, 1 fail, no such station or no test settings.
    [[nodiscard]] static int record(const QString &stationID, double seconds, const QString &folder, RecordingFormat format,
                                    const StationCatalog &catalog, QTextStream &out);
    [[nodiscard]] static int record(const QString &stationID, double seconds, const QString &folder, RecordingFormat format,
                                    const StationCatalog &catalog, QTextStream &out, Settings settings);
    // 0 pass, 1 fail or no test settings.
    [[nodiscard]] static int recordSplit(const QString &folder, RecordingFormat format, QTextStream &out);
    [[nodiscard]] static int recordSplit(const QString &folder, RecordingFormat format, QTextStream &out, Settings settings);
};
