/*
 * Turns the model's live state into plain values for the widget, and hands the widget's commands
 * and log lines to the model. Signals of the player, track flow, recording and library reach
 * changed(), which only calls onChange and carries no data. widgetState() builds a complete new
 * state at each call, and on the way item() subscribes to the logos of the stations it includes.
 * Those subscriptions last until the next widgetState(), so item() belongs inside that call.
 */
#include "Velumora/App/Adapters/AppModelWidgetSource.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "VelumoraCore/OutsideText.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "VelumoraCore/PlaybackState.h"
#include "Velumora/App/Adapters/StationPictureRenderer.h"
#include "VelumoraCore/WidgetShared.h"


AppModelWidgetSource::AppModelWidgetSource(AppModel *model) : m_model(model)
{
    // The model is the context of these connections, so they end with it. The lambda holds `this`,
    // though, so the destructor has to cut them when this object goes first. The model must not be
    // null here; the later calls check for it.
    const auto notify = [this] { changed(); };
    // The list has one element type, so signals in the same loop must share their class and
    // signature.
    for (const auto signal : {&Player::stateChanged, &Player::currentStationChanged, &Player::trackChanged})
        m_connections.append(QObject::connect(model->player(), signal, model, notify));
    for (const auto signal : {&TrackFlow::trackCoverChanged, &TrackFlow::showLogosChanged})
        m_connections.append(QObject::connect(model->trackFlow(), signal, model, notify));
    m_connections.append(QObject::connect(model->recording(), &Recording::recordingStatusChanged, model, notify));
    m_connections.append(QObject::connect(model->library(), &StationLibrary::treeChanged, model, notify));
}

AppModelWidgetSource::~AppModelWidgetSource()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    for (const QMetaObject::Connection &connection : std::as_const(m_logoConnections))
        QObject::disconnect(connection);
}

void AppModelWidgetSource::changed()
{
    if (onChange)
        onChange();
}

WidgetSnapshot::State AppModelWidgetSource::snapshotState(int playbackCase)
{
    // Buffering looks like connecting to the widget. A number that matches no case leaves the
    // switch and counts as stopped.
    switch (PlaybackState::Case(playbackCase)) {
    case PlaybackState::connecting:
    case PlaybackState::buffering:
        return WidgetSnapshot::State::connecting;
    case PlaybackState::playing:
        return WidgetSnapshot::State::playing;
    case PlaybackState::paused:
        return WidgetSnapshot::State::paused;
    case PlaybackState::failed:
        return WidgetSnapshot::State::failed;
    case PlaybackState::stopped:
        break;
    }
    return WidgetSnapshot::State::stopped;
}

// Inside this class plain Station is the widget's type, and ::Station is the model's.
WidgetSource::Station AppModelWidgetSource::item(const ::Station &station)
{
    // Names kept from before (or typed) are shown as the player shows outside text.
    Station made{station.id, OutsideText::shown(station.name), m_model->library()->tree().artwork.value(station.id), false};
    // With logos turned off no box is asked for and logoLoaded stays false, as it does when there
    // is no box.
    if (m_model->trackFlow()->showLogos())
        if (LogoBox *box = m_model->trackFlow()->logoBox(station)) {
            // A logo still loading gives false now. When its image arrives, changed() runs and the
            // next widgetState() reads true.
            made.logoLoaded = !box->image().isNull();
            m_logoConnections.append(QObject::connect(box, &LogoBox::imageChanged, m_model.data(), [this] { changed(); }));
        }
    return made;
}

WidgetSource::State AppModelWidgetSource::widgetState()
{
    State state;
    if (!m_model)
        return state;
    // Cut before item() connects anew below. Otherwise the connections would pile up, and after
    // three calls one arriving logo could call onChange three times.
    for (const QMetaObject::Connection &connection : std::as_const(m_logoConnections))
        QObject::disconnect(connection);
    m_logoConnections.clear();

    // From here on each part starts from its default: without a current station or a track, those
    // fields stay as State makes them.
    state.state = snapshotState(m_model->player()->state().kind());
    if (const std::optional<::Station> &current = m_model->player()->currentStation())
        state.station = item(*current);
    if (const std::optional<TrackInfo> &track = m_model->player()->track()) {
        state.title = track->title;
        state.artist = track->artist;
    }
    // The address is given only once the picture itself is there, so a state that names a cover
    // comes when coverPicture() has one to give.
    if (!m_model->trackFlow()->trackCover().isNull())
        if (const std::optional<TrackDetails> &details = m_model->trackFlow()->trackDetails(); details && details->artwork)
            state.coverAddress = details->artwork->toString(QUrl::FullyEncoded);
    state.isRecording = m_model->recording()->isRecording();
    // Only the stations the widget lists are looked at, so only their logos start to load.
    constexpr int listed = WidgetShared::stationLimit;
    const QList<::Station> favorites = m_model->library()->favorites();
    for (qsizetype i = 0; i < favorites.size() && i < listed; ++i)
        state.favorites.append(item(favorites.at(i)));
    // Featured stations stand in only when there are no favorites at all; a single favorite leaves
    // this list empty.
    if (favorites.isEmpty()) {
        const QList<::Station> featured = m_model->catalog().featured();
        for (qsizetype i = 0; i < featured.size() && i < listed; ++i)
            state.featured.append(item(featured.at(i)));
    }
    return state;
}

QImage AppModelWidgetSource::stationPicture(const QString &stationID)
{
    if (!m_model)
        return {};
    // An id the library does not know gives a null image, the same answer as when the model is
    // gone.
    const std::optional<::Station> station = m_model->library()->station(stationID);
    return station ? StationPictureRenderer::render(*m_model, *station, 80) : QImage();
}

QImage AppModelWidgetSource::coverPicture()
{
    return m_model ? m_model->trackFlow()->trackCover() : QImage();
}

void AppModelWidgetSource::handle(const WidgetCommand &command)
{
    // A command that comes after the model has gone is dropped.
    if (m_model)
        m_model->systemActions()->handle(command);
}

void AppModelWidgetSource::log(const QString &line)
{
    if (m_model)
        m_model->eventLog()->addLog(line);
}
