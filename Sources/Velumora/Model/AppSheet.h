#pragma once

// The modal sheet of the main window. The window presents a sheet by its identity: a value with
// another identity replaces the sheet shown.

#include "Velumora/Model/StationDraft.h"
#include "VelumoraCore/Recording/ScheduledRecording.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppSheet {
    Q_GADGET
    Q_PROPERTY(Case kind READ kind)
    Q_PROPERTY(QString id READ id)

public:
    enum Case : quint8 { stationEditor, schedule, openURL };
    Q_ENUM(Case)

    [[nodiscard]] static AppSheet editor(const StationDraft &draft);
    // The schedule editor for the scheduled recording with this identifier.
    [[nodiscard]] static AppSheet scheduleEditor(const QUuid &recordingID);
    // The schedule editor for this entry, new or one of the schedule, which it edits in a copy.
    [[nodiscard]] static AppSheet scheduleEditor(const ScheduledRecording &entry);
    [[nodiscard]] static AppSheet openURLSheet();

    [[nodiscard]] Case kind() const { return m_case; }
    // The draft of the station editor; null for the other kinds.
    [[nodiscard]] const StationDraft *draft() const { return m_draft ? &*m_draft : nullptr; }
    // The scheduled recording of the schedule editor; null for the other kinds.
    [[nodiscard]] const QUuid &recordingID() const { return m_recording; }
    // The entry the schedule editor opens with; null when the sheet names only its identifier.
    [[nodiscard]] const ScheduledRecording *scheduleEntry() const { return m_entry ? &*m_entry : nullptr; }

    // "editor-" and the draft's id, "schedule-" and the recording's id, or "openURL"; UUIDs in
    // upper case.
    [[nodiscard]] QString id() const;

    bool operator==(const AppSheet &) const = default;

private:
    explicit AppSheet(Case value) : m_case(value) {}

    Case m_case;
    std::optional<StationDraft> m_draft;
    QUuid m_recording;
    std::optional<ScheduledRecording> m_entry;
};
