/*
 * Shows one row per hot-key action and keeps no copy of their state: data reads the followed
 * model's SystemActions at each call. toggle, stop, clear and press pass the request to
 * SystemActions, and its signals make refresh announce the rows afresh. The row count comes from
 * HotKeyActions::all(), so a row number is a position in that list and no row is inserted or
 * removed.
 */
#include "Velumora/Model/ViewModels/HotKeyRows.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Ports/HotKeyAction.h"
#include "Velumora/Model/Ports/HotKeyPress.h"

#include <QCoreApplication>

HotKeyRows::HotKeyRows(QObject *parent) : QAbstractListModel(parent) {}

void HotKeyRows::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&SystemActions::hotKeysChanged, &SystemActions::takenHotKeysChanged, &AppModel::languageChanged}, this,
                    &HotKeyRows::refresh);
    // The recording shows both in the rows and in the recording property, so both are announced.
    m_model.connect({&SystemActions::recordingHotKeyChanged}, this, [this] {
        refresh();
        Q_EMIT recordingChanged();
    });
    m_model.connect({&SystemActions::hotKeysAvailableChanged}, this, &HotKeyRows::availableChanged);
    refresh();
    Q_EMIT modelChanged();
    Q_EMIT recordingChanged();
    Q_EMIT availableChanged();
}

bool HotKeyRows::available() const
{
    return !m_model || m_model->systemActions()->hotKeysAvailable();
}

bool HotKeyRows::recording() const
{
    return m_model && m_model->systemActions()->recordingHotKey().has_value();
}

int HotKeyRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(HotKeyActions::all().size());
}

QVariant HotKeyRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HotKeyAction action = HotKeyActions::all().at(index.row());
    const SystemActions *actions = m_model ? m_model->systemActions() : nullptr;
    const bool isRecording = actions && actions->recordingHotKey() == action;
    // Without a model this iterator belongs to no container; assigned is false then, which keeps
    // it from being compared or read.
    const auto key = actions ? actions->hotKeys().constFind(action) : SystemActions::HotKeys::const_iterator();
    const bool assigned = actions && key != actions->hotKeys().constEnd();
    switch (role) {
    case ActionRole: return HotKeyActions::rawValue(action);
    case Qt::DisplayRole:
    case TitleRole: return HotKeyActions::title(action);
    case LabelRole:
        // Tested before the combination, so a field that records hides the one it already has.
        if (isRecording)
            return QCoreApplication::translate("Velumora", "Натисніть клавіші…");
        if (assigned)
            return HotKeyPress::display(*key);
        return QCoreApplication::translate("Velumora", "Не задано");
    case AssignedRole: return assigned;
    case RecordingRole: return isRecording;
    case TakenRole: return actions && actions->takenHotKeys().contains(action);
    default: return {};
    }
}

QHash<int, QByteArray> HotKeyRows::roleNames() const
{
    return {{ActionRole, "action"},       {TitleRole, "title"},         {LabelRole, "label"},
            {AssignedRole, "assigned"},   {RecordingRole, "recording"}, {TakenRole, "taken"}};
}

void HotKeyRows::toggle(int row)
{
    // Row numbers come from the view, and at() below must not be given one outside the list.
    if (!m_model || row < 0 || row >= rowCount())
        return;
    const HotKeyAction action = HotKeyActions::all().at(row);
    SystemActions *actions = m_model->systemActions();
    // A second click on a recording field cancels it.
    if (actions->recordingHotKey() == action)
        actions->stopRecordingHotKey();
    else
        actions->startRecordingHotKey(action);
}

void HotKeyRows::stop()
{
    if (m_model)
        m_model->systemActions()->stopRecordingHotKey();
}

void HotKeyRows::clear(int row)
{
    if (!m_model || row < 0 || row >= rowCount())
        return;
    m_model->systemActions()->clearHotKey(HotKeyActions::all().at(row));
}

bool HotKeyRows::press(int key, int modifiers, int scanCode)
{
    if (!m_model || !m_model->systemActions()->recordingHotKey())
        return false;
    m_model->systemActions()->takeHotKeyPress(key, Qt::KeyboardModifiers(modifiers), quint32(scanCode));
    return true;
}

void HotKeyRows::refresh()
{
    // No roles are named, which tells views that any of them may have changed. All rows are
    // covered, since moving the recording from one field to another changes two of them.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}
