/*
 * Plays one station for a set time and judges the engine by its state and spectrum. The static
 * functions resolve the station and build a probe; play then samples in a loop until the time is
 * up, stops the engine and prints the verdict. The engine's callbacks only store the latest state
 * and track, and sample compares them with what was last printed, so the report lists changes
 * rather than every frame. Waiting is done in an event loop, which lets reports posted to this
 * thread arrive between samples.
 */
#include "Velumora/App/SelfTests/EngineProbe.h"

#include "Velumora/Audio/AudioOutput.h"
#include "Velumora/Audio/SpectrumMeter.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

int EngineProbe::run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out)
{
    // Audible: the whole output graph runs, the equalizer and the meter included.
    return run(stationID, seconds, catalog, out, [] { return std::make_unique<RadioEngine>(false); }, Settings());
}

int EngineProbe::run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out,
                     const std::function<std::unique_ptr<RadioEngine>()> &makeEngine, Settings settings)
{
    // The station is resolved before makeEngine is called, so an unknown identifier ends the test
    // without creating an engine.
    const std::optional<Station> found = station(stationID, catalog);
    if (!found) {
        out << "No station " << stationID << '\n';
        out.flush();
        return 1;
    }
    EngineProbe probe(makeEngine(), out, settings);
    return probe.play(*found, seconds) ? 0 : 1;
}

std::optional<Station> EngineProbe::station(const QString &stationID, const StationCatalog &catalog)
{
    if (std::optional<Station> station = catalog.station(stationID))
        return station;
    // The catalog has the first say. A word that parses as an address but has no scheme counts as
    // unknown.
    const std::optional<QUrl> address = Station::parseAddress(stationID);
    if (!address || address->scheme().isEmpty())
        return std::nullopt;
    Station probe;
    probe.id = QStringLiteral("probe");
    probe.name = QStringLiteral("Probe");
    probe.streams = {*address};
    return probe;
}

EngineProbe::EngineProbe(std::unique_ptr<RadioEngine> engine, QTextStream &out, Settings settings)
    : m_settings(settings), m_engine(std::move(engine)), m_out(out)
{
    // The callbacks capture this but hold the flag weakly, so they don't prolong its life. m_alive
    // is declared last and therefore destroyed first: when the engine member goes, lock() already
    // gives null.
    const std::weak_ptr<bool> alive = m_alive;
    m_engine->setOnStatus([this, alive](const RadioEngine::Status &status) {
        if (alive.lock())
            m_state = status;
    });
    m_engine->setOnTrack([this, alive](const std::optional<TrackInfo> &track) {
        if (alive.lock())
            m_track = track;
    });
    // Nothing is heard, yet everything up to the device runs.
    if (AudioOutput *output = m_engine->output())
        output->setUserVolume(0);
    // The clock must run before the log callback is set, because print reads it. The state at this
    // point counts as printed, so only a change from it is reported.
    m_clock.start();
    m_printedState = m_state;
    // The engine's log goes to the report, with the time it was heard.
    m_engine->setOnLog([this, alive](const QString &line) {
        if (alive.lock())
            print(QStringLiteral("log: ") + line);
    });
}

EngineProbe::~EngineProbe()
{
    *m_alive = false;
    m_engine->setOnStatus({});
    m_engine->setOnTrack({});
    m_engine->setOnLog({});
}

bool EngineProbe::play(const Station &station, double seconds)
{
    // Not a number samples nothing; more than the longest is cut to it.
    const double limit = std::isnan(seconds) ? 0.0 : std::min(seconds, m_settings.longestSeconds);
    m_engine->play(station);
    // Time counts from the constructor, not from play. The limit is checked between samples, so
    // the last one may run past it; with zero or negative seconds nothing is sampled, the peak
    // stays 0 and the test fails.
    while (double(m_clock.nsecsElapsed()) / 1e9 < limit)
        sample();

    print(QStringLiteral("spectrum peak: %1").arg(double(m_peak), 0, 'f', 2));
    // Without playing frames there is nothing to divide by. Multiplying first keeps the
    // whole-number percentage: 50 of 60 gives 5000 / 60 = 83, where 50 / 60 alone would give 0.
    if (m_frames > 0)
        print(QStringLiteral("spectrum moved in %1 of %2 frames at 60 per second (%3%)")
                  .arg(m_moved)
                  .arg(m_frames)
                  .arg(m_moved * 100 / m_frames));
    // Decided before the stop, since the state is overwritten just below.
    const bool passed = m_state.kind() == RadioEngine::Status::playing && m_peak > 0;

    m_state = RadioEngine::Status::stopped;
    m_engine->stop();
    // The log callback is still set, so lines the engine sends while stopping are printed ahead of
    // the verdict.
    turnRunLoop(m_settings.settle);
    m_out << (passed ? "Engine OK" : "Engine FAILED") << '\n';
    m_out.flush();
    return passed;
}

void EngineProbe::sample()
{
    // Turning the loop comes first, so the state and track read below include what arrived during
    // this frame.
    turnRunLoop(m_settings.frame);
    const QList<float> current = levels();
    const bool playing = m_state.kind() == RadioEngine::Status::playing;
    if (playing) {
        ++m_frames;
        if (current != m_previousLevels)
            ++m_moved;
    }
    if (m_state != m_printedState) {
        print(QStringLiteral("state: ") + m_state.name());
        m_printedState = m_state;
    }
    // A track that disappears leaves the last printed text in place, so the same text coming back
    // is not printed twice.
    if (m_track) {
        const QString text = m_track->display();
        if (text != m_printedTrack) {
            print(QStringLiteral("track: ") + text);
            m_printedTrack = text;
        }
    }
    // max_element on an empty list would return the end, which must not be dereferenced. The peak
    // counts in every state, unlike the frame counts.
    if (!current.isEmpty())
        m_peak = std::max(m_peak, *std::max_element(current.cbegin(), current.cend()));
    m_previousLevels = current;
}

QList<float> EngineProbe::levels()
{
    AudioOutput *output = m_engine->output();
    if (!output)
        return {};
    // The clock's ticks turned into seconds: with nanosecond ticks, 2500000000 becomes 2.5.
    const double now = double(std::chrono::steady_clock::now().time_since_epoch().count())
                       * std::chrono::steady_clock::period::num / std::chrono::steady_clock::period::den;
    return output->meter().levels(now);
}

void EngineProbe::turnRunLoop(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void EngineProbe::print(const QString &text)
{
    // Seconds since the clock started, padded to five places: 3.14159 prints as " 3.14 " before
    // the text.
    m_out << QString::asprintf("%5.2f ", double(m_clock.nsecsElapsed()) / 1e9) << EventLogModel::withoutCredentials(text) << '\n';
    // Line by line: whoever watches the test sees it as it happens.
    m_out.flush();
}
