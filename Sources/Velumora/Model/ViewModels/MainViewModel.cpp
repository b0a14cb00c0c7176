/*
 * Joins the main window to the navigation, player and library parts of the model. The getters read
 * those parts at each call and store nothing, so bindings stay right only through the signals that
 * setModel() relays. The actions write to the parts and emit nothing themselves. Without a model
 * the getters give neutral values and the actions do nothing.
 */
#include "Velumora/Model/ViewModels/MainViewModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "VelumoraCore/PlaybackState.h"

#include <QCoreApplication>

MainViewModel::MainViewModel(QObject *parent) : QObject(parent) {}

void MainViewModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Navigation::sheetChanged}, this, &MainViewModel::sheetChanged);
    // The title is translated text, so a change of language alters it as well.
    m_model.connect({&Navigation::pendingRemovalChanged, &AppModel::languageChanged}, this, &MainViewModel::pendingRemovalChanged);
    m_model.connect({&Player::currentStationChanged}, this, &MainViewModel::currentStationChanged);
    m_model.connect({&Player::stateChanged}, this, &MainViewModel::stateChanged);
    // Another model can differ in each of these values without its parts having signalled
    // anything, so the bindings are told by hand to read again.
    Q_EMIT modelChanged();
    Q_EMIT sheetChanged();
    Q_EMIT pendingRemovalChanged();
    Q_EMIT currentStationChanged();
    Q_EMIT stateChanged();
}

bool MainViewModel::isPlaying() const
{
    return m_model && m_model->player()->state().kind() == PlaybackState::playing;
}

QString MainViewModel::currentStationID() const
{
    return m_model && m_model->player()->currentStation() ? m_model->player()->currentStation()->id : QString();
}

QString MainViewModel::sheetID() const
{
    return m_model && m_model->navigation()->sheet() ? m_model->navigation()->sheet()->id() : QString();
}

int MainViewModel::sheetKind() const
{
    return m_model && m_model->navigation()->sheet() ? int(m_model->navigation()->sheet()->kind()) : -1;
}

bool MainViewModel::hasPendingRemoval() const
{
    return m_model && m_model->navigation()->pendingRemoval().has_value();
}

QString MainViewModel::pendingRemovalTitle() const
{
    const QString name = hasPendingRemoval() ? m_model->navigation()->pendingRemoval()->name : QString();
    // The name goes in after the lookup, since the translation is found by the text with %1 still
    // in it.
    return QCoreApplication::translate("Velumora", "Видалити «%1»?").arg(name);
}

void MainViewModel::dismissSheet()
{
    if (m_model)
        m_model->navigation()->setSheet(std::nullopt);
}

void MainViewModel::openURLSheet()
{
    if (m_model)
        m_model->navigation()->setSheet(AppSheet::openURLSheet());
}

void MainViewModel::confirmRemoval()
{
    if (!m_model || !m_model->navigation()->pendingRemoval())
        return;
    // Copied first, because the next call clears the pending station this one comes from.
    const Station station = *m_model->navigation()->pendingRemoval();
    // Cleared before the library is touched, so the confirmation is no longer pending while the
    // removal runs.
    m_model->navigation()->setPendingRemoval(std::nullopt);
    m_model->library()->removeFromLibrary(station);
}

void MainViewModel::cancelRemoval()
{
    if (m_model)
        m_model->navigation()->setPendingRemoval(std::nullopt);
}

void MainViewModel::playRandomStation()
{
    if (m_model)
        m_model->player()->playRandomStation();
}
