#pragma once

// The engine self test: plays one station through a real, audible engine with the volume at zero
// and watches, 60 times a second, the playback state, the track and the spectrum of what the
// output plays. Runs on the main thread, which it keeps turning while it samples.

#include "Velumora/Audio/RadioEngine.h"
#include "VelumoraCore/Station.h"
#include "VelumoraCore/StationCatalog.h"
#include "VelumoraCore/TrackInfo.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextStream>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EngineProbe {
public:
    struct Settings {
        std::chrono::milliseconds frame{17}; // one sampling step: 1/60 s, rounded up
        std::chrono::milliseconds settle{300}; // the run loop keeps turning this long after the stop
        // Longer sampling than this is cut short, so that no number on the command line makes
        // the test run for ever.
        double longestSeconds = 24 * 60 * 60;
    };

    // Plays the catalog's station with the identifier, or else the identifier as an address with
    // a scheme, for `seconds`, printing its findings to `out`: the exit status (0 pass, 1 fail or
    // no such station).
    [[nodiscard]] static int run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out);
    // The same with another engine (tests).
    [[nodiscard]] static int run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out,
                                 const std::function<std::unique_ptr<RadioEngine>()> &makeEngine, Settings settings);

    // The station the identifier names: the catalog's, else a station "Probe" for an address
    // with a scheme.
    [[nodiscard]] static std::optional<Station> station(const QString &stationID, const StationCatalog &catalog);

private:
    EngineProbe(std::unique_ptr<RadioEngine> engine, QTextStream &out, Settings settings);
    ~EngineProbe();

    [[nodiscard]] bool play(const Station &station, double seconds);
    void sample();
    void turnRunLoop(std::chrono::milliseconds duration);
    void print(const QString &text);
    [[nodiscard]] QList<float> levels();

    const Settings m_settings;
    std::unique_ptr<RadioEngine> m_engine;
    QTextStream &m_out;
    QElapsedTimer m_clock; // started when the engine is ready

    // What the engine last said, as the program's model keeps it.
    RadioEngine::Status m_state;
    std::optional<TrackInfo> m_track;

    RadioEngine::Status m_printedState;
    std::optional<QString> m_printedTrack;
    qint64 m_frames = 0; // sampled while playing
    qint64 m_moved = 0; // of those, frames whose levels differ from the frame before
    float m_peak = 0;
    QList<float> m_previousLevels;
    // Reports the engine posted before the probe ended find it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
