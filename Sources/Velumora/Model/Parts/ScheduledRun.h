#pragma once

// One scheduled recording in progress: a silent engine of its own with a recorder of its own
// attached, so it neither interrupts nor follows what the listener hears, and several can record
// at once. Everything is fixed when it starts; the interval is the run as the schedule gave it
// then, never updated.

#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "Velumora/Model/Ports/Recorder.h"
#include "VelumoraCore/Metadata/DateInterval.h"
#include "VelumoraCore/Station.h"

#include <QUuid>

#include <memory>

class ScheduledRun final {
public:
    // Attaches the recorder to the engine's raw events (held weakly); starts nothing.
    ScheduledRun(QUuid entryID, Station station, DateInterval interval, std::shared_ptr<PlaybackEngine> engine,
                 std::shared_ptr<Recorder> recorder);
    ScheduledRun(const ScheduledRun &) = delete;
    ScheduledRun &operator=(const ScheduledRun &) = delete;

    [[nodiscard]] const QUuid &entryID() const { return m_entryID; }
    [[nodiscard]] const Station &station() const { return m_station; }
    [[nodiscard]] const DateInterval &interval() const { return m_interval; }
    [[nodiscard]] PlaybackEngine &engine() const { return *m_engine; }
    [[nodiscard]] Recorder &recorder() const { return *m_recorder; }

private:
    const QUuid m_entryID;
    const Station m_station;
    const DateInterval m_interval;
    const std::shared_ptr<PlaybackEngine> m_engine;
    const std::shared_ptr<Recorder> m_recorder;
};
