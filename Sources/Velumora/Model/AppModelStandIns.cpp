// Operations of the model whose full behaviour comes with the recording and system work; until
// then each does the least that keeps the model consistent.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/DeferredSave.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"

void AppModel::checkSchedule()
{
}

void AppModel::addRecording(const QJsonObject &recording)
{
    QJsonArray recordings = m_recordings;
    recordings.prepend(recording);
    setRecordings(recordings);
    m_recordingsSave->writeNow(m_recordings);
}
