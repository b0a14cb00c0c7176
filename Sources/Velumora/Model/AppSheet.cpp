/*
 * Builds each kind of sheet in a factory that fills just the fields its kind needs, from which
 * id() then derives the identity.
 */
#include "Velumora/Model/AppSheet.h"

#include "VelumoraCore/LibraryFolder.h"

AppSheet AppSheet::editor(const StationDraft &draft)
{
    AppSheet sheet(stationEditor);
    sheet.m_draft = draft;
    return sheet;
}

AppSheet AppSheet::scheduleEditor(const QUuid &recordingID)
{
    AppSheet sheet(schedule);
    sheet.m_recording = recordingID;
    return sheet;
}

AppSheet AppSheet::scheduleEditor(const ScheduledRecording &entry)
{
    AppSheet sheet(schedule);
    sheet.m_recording = entry.id;
    sheet.m_entry = entry;
    return sheet;
}

AppSheet AppSheet::openURLSheet()
{
    return AppSheet(openURL);
}

QString AppSheet::id() const
{
    switch (m_case) {
    case stationEditor:
        // editor() always sets the draft, so this dereference holds.
        return QStringLiteral("editor-") + LibraryFolder::uuidText(m_draft->id);
    case schedule:
        // Both schedule factories set m_recording, so an entry and its bare identifier give the
        // same identity.
        return QStringLiteral("schedule-") + LibraryFolder::uuidText(m_recording);
    case openURL:
        break;
    }
    return QStringLiteral("openURL");
}
