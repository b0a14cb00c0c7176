/*
 * Derives a card's properties on demand from the followed model and the station's identifier,
 * storing no copy of the station. Changes in the player, the library tree or the language are
 * funnelled into the one signal changed, upon which QML reads the properties again. Clicks pass
 * through the gate to pressPlay, which acts on the player.
 */
#include "Velumora/Model/ViewModels/StationCardState.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "VelumoraCore/PlaybackState.h"
#include "VelumoraCore/StationPalette.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

StationCardState::StationCardState(QObject *parent) : QObject(parent) {}

void StationCardState::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // hue is not served by this signal: it depends on the identifier alone and is announced by
    // stationIDChanged.
    m_model.connect({&Player::currentStationChanged, &Player::stateChanged, &StationLibrary::treeChanged, &AppModel::languageChanged}, this,
                    &StationCardState::changed);
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

void StationCardState::setStationID(const QString &id)
{
    if (m_stationID == id)
        return;
    m_stationID = id;
    Q_EMIT stationIDChanged();
    Q_EMIT changed();
}

std::optional<Station> StationCardState::station() const
{
    if (!m_model || m_stationID.isEmpty())
        return std::nullopt;
    return m_model->library()->station(m_stationID);
}

bool StationCardState::current() const
{
    if (!m_model)
        return false;
    // Identifiers are compared, not whole stations, so a current station whose name was edited
    // still matches its card.
    const auto &playing = m_model->player()->currentStation();
    return playing && playing->id == m_stationID;
}

bool StationCardState::active() const
{
    // current is false without a model, so testing it first also guards the pointer behind it;
    // playing relies on the same order.
    return current() && m_model->player()->state().isActive();
}

bool StationCardState::playing() const
{
    return current() && m_model->player()->state().kind() == PlaybackState::playing;
}

bool StationCardState::inLibrary() const
{
    return m_model && m_model->library()->tree().contains(m_stationID);
}

QString StationCardState::subtitle() const
{
    const auto found = station();
    // The leading :: reaches the free function, which the member of the same name hides here.
    return found ? ::subtitle(*found) : QString();
}

double StationCardState::hue() const
{
    return StationPalette(m_stationID).hue;
}

QString StationCardState::playHelp() const
{
    return active() ? QCoreApplication::translate("Velumora", "Пауза") : QCoreApplication::translate("Velumora", "Слухати");
}

QString StationCardState::favoriteHelp() const
{
    return inLibrary() ? QCoreApplication::translate("Velumora", "Прибрати з улюблених")
                       : QCoreApplication::translate("Velumora", "Додати в улюблені");
}

void StationCardState::click()
{
    // Read at each click, so a changed desktop setting counts at once. value_or evaluates its
    // argument even when an interval was set.
    const std::chrono::milliseconds interval = m_interval.value_or(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    if (m_gate.click(interval))
        pressPlay();
}

void StationCardState::pressPlay()
{
    if (!m_model)
        return;
    // Tested before the library lookup, so a current station that the library does not find can
    // still be paused and resumed.
    if (current()) {
        m_model->player()->togglePlayPause();
        return;
    }
    if (const auto found = station())
        m_model->player()->play(*found);
}

void StationCardState::toggleFavorite()
{
    if (const auto found = station())
        m_model->library()->toggleFavorite(*found);
}
