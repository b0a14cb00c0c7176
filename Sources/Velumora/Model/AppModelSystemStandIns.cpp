// The few actions of recording that the system actions use, in their simplest form, until the
// recording work brings the real ones.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/Ports/PlaybackEngine.h"
#include "VelumoraCore/Localization.h"

bool AppModel::recorderAvailable() const
{
    return false;
}

QString AppModel::recorderUnavailableText()
{
    return Localization::text("Запис поки що недоступний");
}

bool AppModel::canSaveSong() const
{
    return false;
}

void AppModel::saveCurrentSong()
{
}

void AppModel::toggleRecording()
{
}

void AppModel::finishRecordings()
{
    if (m_recorder)
        m_recorder->finish();
}
