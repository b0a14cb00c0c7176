/*
 * Lists the editor's station names as checkable choices tagged with their positions and hands a
 * chosen position back, rebuilding on the editor's changed signal because it names no model
 * signals to watch.
 */
#include "Velumora/Model/ViewModels/ScheduleStationChoices.h"

#include "Velumora/Model/ViewModels/ScheduleEditorModel.h"

ScheduleStationChoices::ScheduleStationChoices(ScheduleEditorModel &editor, QObject *parent) : MenuChoices(parent), m_editor(editor)
{
    connect(&editor, &ScheduleEditorModel::changed, this, &ScheduleStationChoices::refresh);
}

QList<MenuChoices::Choice> ScheduleStationChoices::build(const AppModel &) const
{
    const QStringList names = m_editor.stationNames();
    const int chosen = m_editor.stationIndex();
    QList<Choice> choices;
    for (int index = 0; index < names.size(); ++index) {
        Choice choice = Choice::item(names.at(index), index);
        choice.checkable = true;
        choice.checked = index == chosen;
        choices.append(choice);
    }
    return choices;
}

void ScheduleStationChoices::take(AppModel &, const QVariant &tag)
{
    // chooseStation() ignores a position outside its present list.
    m_editor.chooseStation(tag.toInt());
}
