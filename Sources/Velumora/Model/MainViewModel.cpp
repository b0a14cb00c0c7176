/*
 * Forwards a followed AppModel's state and commands: the model's change signals are passed on as
 * this object's own, the getters read the model afresh on every call, and the actions go straight
 * to it. No model value is cached here, so the getters and actions first check that a model is set
 * and otherwise give a neutral answer or do nothing.
 */
#include "Velumora/Model/MainViewModel.h"

#include "Velumora/Model/AppModel.h"

#include <QCoreApplication>

MainViewModel::MainViewModel(QObject *parent) : QObject(parent) {}

void MainViewModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&AppModel::sheetChanged}, this, &MainViewModel::sheetChanged);
    // The removal title is translated text, so a language change alters it even while the pending
    // station stays the same.
    m_model.connect({&AppModel::pendingRemovalChanged, &AppModel::languageChanged}, this, &MainViewModel::pendingRemovalChanged);
    m_model.connect({&AppModel::currentStationChanged}, this, &MainViewModel::currentStationChanged);
    m_model.connect({&AppModel::stateChanged}, this, &MainViewModel::stateChanged);
    // Every property may differ under the new model, so each signal is emitted once after
    // connecting; otherwise listeners would keep the old values until the new model next changed.
    Q_EMIT modelChanged();
    Q_EMIT sheetChanged();
    Q_EMIT pendingRemovalChanged();
    Q_EMIT currentStationChanged();
    Q_EMIT stateChanged();
}

bool MainViewModel::isPlaying() const
{
    return m_model && m_model->state().kind() == PlaybackState::playing;
}

QString MainViewModel::currentStationID() const
{
    return m_model && m_model->currentStation() ? m_model->currentStation()->id : QString();
}

void MainViewModel::play(const QString &stationID)
{
    if (!m_model)
        return;
    const Library &library = m_model->library();
    // The library's entry wins over the catalog's when both know the ID; an ID known to neither
    // plays nothing.
    const std::optional<Station> station =
        library.stations.contains(stationID) ? std::optional<Station>(library.stations.value(stationID)) : m_model->catalog().station(stationID);
    if (station)
        m_model->play(*station);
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
    // Copied first: once the pending removal is cleared, the station can no longer be read from
    // it.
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
        m_model->playRandomStation();
}

bool MainViewModel::drop(const QStringList &texts, const QString &folder, int index)
{
    if (!m_model)
        return false;
    // A negative index is announced as the library's item count: with 7 items, -1 becomes 7.
    const int position = index >= 0 ? index : int(m_model->library().items.size());
    Q_EMIT dropped(texts, folder, position);
    // Empty text has to become no target here, since fromString would turn it into a null UUID.
    const std::optional<QUuid> target = folder.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(folder));
    // A negative index is the end of the folder (or the top level): the model places it there.
    return m_model->drop(texts, target, index >= 0 ? std::optional<qint64>(index) : std::nullopt);
}
