#include "Velumora/Model/ViewModels/MainViewModel.h"

#include "Velumora/Model/AppModel.h"

#include <QCoreApplication>

MainViewModel::MainViewModel(QObject *parent) : QObject(parent) {}

void MainViewModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&AppModel::sheetChanged}, this, &MainViewModel::sheetChanged);
    m_model.connect({&AppModel::pendingRemovalChanged, &AppModel::languageChanged}, this, &MainViewModel::pendingRemovalChanged);
    m_model.connect({&Player::currentStationChanged}, this, &MainViewModel::currentStationChanged);
    m_model.connect({&Player::stateChanged}, this, &MainViewModel::stateChanged);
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
    return m_model && m_model->sheet() ? m_model->sheet()->id() : QString();
}

int MainViewModel::sheetKind() const
{
    return m_model && m_model->sheet() ? int(m_model->sheet()->kind()) : -1;
}

bool MainViewModel::hasPendingRemoval() const
{
    return m_model && m_model->pendingRemoval().has_value();
}

QString MainViewModel::pendingRemovalTitle() const
{
    const QString name = hasPendingRemoval() ? m_model->pendingRemoval()->name : QString();
    return QCoreApplication::translate("Velumora", "Видалити «%1»?").arg(name);
}

void MainViewModel::dismissSheet()
{
    if (m_model)
        m_model->setSheet(std::nullopt);
}

void MainViewModel::openURLSheet()
{
    if (m_model)
        m_model->setSheet(AppSheet::openURLSheet());
}

void MainViewModel::confirmRemoval()
{
    if (!m_model || !m_model->pendingRemoval())
        return;
    const Station station = *m_model->pendingRemoval();
    m_model->setPendingRemoval(std::nullopt);
    m_model->removeFromLibrary(station);
}

void MainViewModel::cancelRemoval()
{
    if (m_model)
        m_model->setPendingRemoval(std::nullopt);
}

void MainViewModel::playRandomStation()
{
    if (m_model)
        m_model->player()->playRandomStation();
}
