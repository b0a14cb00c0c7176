/*
 * Forwards the playback engine's meter, or null while there is no engine.
 */
#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/PlaybackEngine.h"

SpectrumMeter *AppModel::meter() const
{
    return m_engine ? m_engine->meter() : nullptr;
}
