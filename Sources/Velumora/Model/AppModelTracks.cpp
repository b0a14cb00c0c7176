// What a new title on air sets going: its history entry, Last.fm, the details and cover lookup,
// the one notification of each play, and the station logos the views ask for.

#include "Velumora/Model/AppModel.h"

#include "Velumora/Model/Ports/CoverImages.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/Scrobbler.h"
#include "Velumora/Model/Ports/TrackDetailsLookup.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "Velumora/Model/Services/NotificationPictures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>

namespace {

// The size in points of a station's picture in a notification.
constexpr int notificationPictureSize = 160;

// Each field from the known details when they hold it, else from the answer.
std::optional<TrackDetails> merged(const std::optional<TrackDetails> &known, const std::optional<TrackDetails> &found)
{
    if (!found)
        return known;
    if (!known)
        return found;
    TrackDetails details;
    details.artwork = known->artwork ? known->artwork : found->artwork;
    details.appleMusic = known->appleMusic ? known->appleMusic : found->appleMusic;
    details.album = known->album ? known->album : found->album;
    details.duration = known->duration ? known->duration : found->duration;
    return details;
}

} // namespace

void AppModel::setNotificationPictures(std::shared_ptr<NotificationPictures> pictures)
{
    m_notificationPictures = std::move(pictures);
}

void AppModel::setStationPicture(std::function<QImage(const Station &station, int size)> picture)
{
    m_stationPicture = std::move(picture);
}

void AppModel::setApplicationIsActive(std::function<bool()> isActive)
{
    m_applicationIsActive = std::move(isActive);
}

void AppModel::titleChanged()
{
    setTrackDetails(std::nullopt);
    if (!m_trackCover.isNull())
        setTrackCover(QImage());
    // The history has opened the title's entry by now; a reopened entry keeps what was found before.
    const std::optional<PlayedTrack> current = m_listening->history().current();
    if (m_player->currentStation() && m_player->track() && current && m_listening->currentPlayID() == current->id) {
        setTrackDetails(current->details);
        lookUpDetails(*m_player->track(), current->id, current->details);
    }
    if (m_nowPlaying)
        m_nowPlaying->update();
    if (m_engine && !m_player->track())
        m_notifier->removeTrackNotifications();
}

void AppModel::lookUpDetails(const TrackInfo &track, const QUuid &playID, const std::optional<TrackDetails> &known)
{
    if (!m_engine)
        return;
    const bool online = m_lookUpCovers && track.artist && !track.artist->trimmed().isEmpty();
    if (!online && !known) {
        notifyTrackIfNeeded(playID, QImage());
        return;
    }

    // A slow lookup does not hold the notification back for longer than this.
    QTimer::singleShot(m_trackTimings.notificationWait, this, [this, playID] { notifyTrackIfNeeded(playID, QImage()); });

    if (!online) {
        detailsFound(playID, known);
        return;
    }
    const QPointer<AppModel> self(this);
    m_lookup->details(track, [self, playID, known](const std::optional<TrackDetails> &found) {
        if (self)
            self->detailsFound(playID, merged(known, found));
    });
}

void AppModel::detailsFound(const QUuid &playID, const std::optional<TrackDetails> &details)
{
    if (!details) {
        notifyTrackIfNeeded(playID, QImage());
        return;
    }
    // The entry keeps its details even when another title is on by now.
    m_listening->setDetails(*details, playID);
    if (m_listening->currentPlayID() != playID)
        return;
    setTrackDetails(details);
    if (!details->artwork) {
        setTrackCover(QImage());
        if (m_nowPlaying)
            m_nowPlaying->update();
        notifyTrackIfNeeded(playID, QImage());
        return;
    }
    const QPointer<AppModel> self(this);
    m_images->image(*details->artwork, 0, [self, playID](const QImage &cover) {
        if (self)
            self->coverFound(playID, cover);
    });
}

void AppModel::coverFound(const QUuid &playID, const QImage &cover)
{
    if (m_listening->currentPlayID() != playID)
        return;
    setTrackCover(cover);
    if (m_nowPlaying)
        m_nowPlaying->update();
    notifyTrackIfNeeded(playID, cover);
}

void AppModel::notifyTrackIfNeeded(const QUuid &playID, const QImage &cover)
{
    if (m_listening->currentPlayID() != playID || m_notifiedPlayID == playID)
        return;
    // The decision for this play is taken here, whether or not a notification follows.
    m_notifiedPlayID = playID;
    if (!m_systemActions->notifyTracks())
        return;
    const bool active = m_applicationIsActive
        ? m_applicationIsActive()
        : qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The user is looking at the window.
    if (active && m_mainWindowIsKey)
        return;
    if (!m_player->track() || !m_player->currentStation())
        return;
    m_notifier->postTrack(*m_player->track(), *m_player->currentStation(), notificationPicture(cover), m_recorder != nullptr);
}

std::optional<QString> AppModel::notificationPicture(const QImage &cover)
{
    if (!m_notificationPictures) {
        m_notificationPictures = NotificationPictures::standard();
        const QPointer<AppModel> self(this);
        m_notificationPictures->onLog = [self](const QString &line) {
            if (self)
                self->m_eventLog->addLog(line);
        };
    }
    if (!m_picturesClearedAtQuit) {
        // The program's end leaves no picture behind.
        m_picturesClearedAtQuit = true;
        addFlushStep([this] {
            if (m_notificationPictures)
                m_notificationPictures->clear();
        });
    }
    if (!cover.isNull())
        if (auto path = m_notificationPictures->write(cover))
            return path;
    QImage picture;
    if (m_stationPicture)
        picture = m_stationPicture(*m_player->currentStation(), notificationPictureSize);
    else if (m_player->currentStation()->logo)
        if (LogoBox *box = m_logoBoxes.value(*m_player->currentStation()->logo))
            picture = box->image();
    return m_notificationPictures->write(picture);
}

LogoBox *AppModel::logoBox(const Station &station)
{
    if (!m_showLogos || !station.logo)
        return nullptr;
    if (LogoBox *box = m_logoBoxes.value(*station.logo))
        return box;
    auto *box = m_logoCache ? new LogoBox(*m_logoCache, LogoBox::firstRetry, this) : new LogoBox(this);
    // Views that ask keep no box alive and must never delete one.
    QQmlEngine::setObjectOwnership(box, QQmlEngine::CppOwnership);
    m_logoBoxes.insert(*station.logo, box);
    if (m_engine)
        box->load(*station.logo);
    return box;
}
