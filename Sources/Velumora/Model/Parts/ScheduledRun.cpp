/*
 * Feeds one scheduled recording's recorder from the raw events of its own engine.
 */
#include "Velumora/Model/Parts/ScheduledRun.h"

ScheduledRun::ScheduledRun(QUuid entryID, Station station, DateInterval interval, std::shared_ptr<PlaybackEngine> engine,
                           std::shared_ptr<Recorder> recorder)
    : m_entryID(entryID), m_station(std::move(station)), m_interval(std::move(interval)), m_engine(std::move(engine)),
      m_recorder(std::move(recorder))
{
    // A shared pointer captured here would let the engine's callback keep the recorder alive.
    const std::weak_ptr<Recorder> weak = m_recorder;
    m_engine->setOnRaw([weak](const PlaybackEngine::RawEvent &event) {
        if (const auto alive = weak.lock())
            alive->handle(event);
    });
}
