#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Parts/StoredSetting.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Ports/CoverImages.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/NowPlaying.h"
#include "Velumora/Model/Ports/TrackDetailsLookup.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "Velumora/Model/Services/NotificationPictures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

const QString lookUpCoversKey = QStringLiteral("lookUpCovers");
const QString showLogosKey = QStringLiteral("showLogos");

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

TrackFlow::TrackFlow(AppModel &model, UserDefaults &defaults) : QObject(&model), m_model(model), m_defaults(defaults) {}

void TrackFlow::readSettings()
{
    m_lookUpCovers = m_defaults.boolean(lookUpCoversKey).value_or(true);
    m_showLogos = m_defaults.boolean(showLogosKey).value_or(true);
}

void TrackFlow::setTrackDetails(const std::optional<TrackDetails> &value)
{
    if (m_trackDetails == value)
        return;
    m_trackDetails = value;
    Q_EMIT trackDetailsChanged();
}

void TrackFlow::setTrackCover(const QImage &value)
{
    // Comparing picture objects costs nothing; comparing pixels would.
    const bool changed = m_trackCover.cacheKey() != value.cacheKey();
    m_trackCover = value;
    if (changed)
        Q_EMIT trackCoverChanged();
}

void TrackFlow::setLookUpCovers(bool value)
{
    storeSetting(this, m_lookUpCovers, value, m_defaults, lookUpCoversKey, &TrackFlow::lookUpCoversChanged);
}

void TrackFlow::setShowLogos(bool value)
{
    storeSetting(this, m_showLogos, value, m_defaults, showLogosKey, &TrackFlow::showLogosChanged);
}

void TrackFlow::setNotificationPictures(std::shared_ptr<NotificationPictures> pictures)
{
    m_notificationPictures = std::move(pictures);
}

void TrackFlow::setStationPicture(std::function<QImage(const Station &station, int size)> picture)
{
    m_stationPicture = std::move(picture);
}

void TrackFlow::setApplicationIsActive(std::function<bool()> isActive)
{
    m_applicationIsActive = std::move(isActive);
}

void TrackFlow::updateNowPlaying()
{
    if (NowPlaying *nowPlaying = m_model.nowPlaying())
        nowPlaying->update();
}

void TrackFlow::titleChanged()
{
    setTrackDetails(std::nullopt);
    if (!m_trackCover.isNull())
        setTrackCover(QImage());
    const Player &player = *m_model.player();
    const Listening &listening = *m_model.listening();
    // The model hands a new title to the history first, so its entry is open; a reopened entry keeps
    // what was found before.
    const std::optional<PlayedTrack> current = listening.history().current();
    if (player.currentStation() && player.track() && current && listening.currentPlayID() == current->id) {
        setTrackDetails(current->details);
        lookUpDetails(*player.track(), current->id, current->details);
    }
    if (m_model.engine() && !player.track())
        m_model.notifier().removeTrackNotifications();
}

void TrackFlow::lookUpDetails(const TrackInfo &track, const QUuid &playID, const std::optional<TrackDetails> &known)
{
    if (!m_model.engine())
        return;
    const bool online = m_lookUpCovers && track.artist && !track.artist->trimmed().isEmpty();
    if (!online && !known) {
        notifyTrackIfNeeded(playID, QImage());
        return;
    }

    // A slow lookup does not hold the notification back for longer than this.
    QTimer::singleShot(m_timings.notificationWait, this, [this, playID] { notifyTrackIfNeeded(playID, QImage()); });

    if (!online) {
        detailsFound(playID, known);
        return;
    }
    const QPointer<TrackFlow> self(this);
    m_model.lookup().details(track, [self, playID, known](const std::optional<TrackDetails> &found) {
        if (self)
            self->detailsFound(playID, merged(known, found));
    });
}

void TrackFlow::detailsFound(const QUuid &playID, const std::optional<TrackDetails> &details)
{
    if (!details) {
        notifyTrackIfNeeded(playID, QImage());
        return;
    }
    Listening &listening = *m_model.listening();
    // The entry keeps its details even when another title is on by now.
    listening.setDetails(*details, playID);
    if (listening.currentPlayID() != playID)
        return;
    setTrackDetails(details);
    if (!details->artwork) {
        setTrackCover(QImage());
        updateNowPlaying();
        notifyTrackIfNeeded(playID, QImage());
        return;
    }
    const QPointer<TrackFlow> self(this);
    m_model.images().image(*details->artwork, 0, [self, playID](const QImage &cover) {
        if (self)
            self->coverFound(playID, cover);
    });
}

void TrackFlow::coverFound(const QUuid &playID, const QImage &cover)
{
    if (m_model.listening()->currentPlayID() != playID)
        return;
    setTrackCover(cover);
    updateNowPlaying();
    notifyTrackIfNeeded(playID, cover);
}

void TrackFlow::notifyTrackIfNeeded(const QUuid &playID, const QImage &cover)
{
    if (m_model.listening()->currentPlayID() != playID || m_notifiedPlayID == playID)
        return;
    // The decision for this play is taken here, whether or not a notification follows.
    m_notifiedPlayID = playID;
    if (!m_model.systemActions()->notifyTracks())
        return;
    const bool active = m_applicationIsActive
        ? m_applicationIsActive()
        : qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The user is looking at the window.
    if (active && m_model.mainWindowIsKey())
        return;
    const Player &player = *m_model.player();
    if (!player.track() || !player.currentStation())
        return;
    m_model.notifier().postTrack(*player.track(), *player.currentStation(), notificationPicture(cover), m_model.recording()->recorder() != nullptr);
}

std::optional<QString> TrackFlow::notificationPicture(const QImage &cover)
{
    if (!m_notificationPictures) {
        m_notificationPictures = NotificationPictures::standard();
        const QPointer<AppModel> model(&m_model);
        m_notificationPictures->onLog = [model](const QString &line) {
            if (model)
                model->eventLog()->addLog(line);
        };
    }
    if (!m_picturesClearedAtQuit) {
        // The program's end leaves no picture behind.
        m_picturesClearedAtQuit = true;
        m_model.addFlushStep([this] {
            if (m_notificationPictures)
                m_notificationPictures->clear();
        });
    }
    if (!cover.isNull())
        if (auto path = m_notificationPictures->write(cover))
            return path;
    return m_notificationPictures->write(stationPicture(*m_model.player()->currentStation(), notificationPictureSize));
}

QImage TrackFlow::stationPicture(const Station &station, int size)
{
    if (m_stationPicture)
        return m_stationPicture(station, size);
    if (station.logo)
        if (LogoBox *box = m_logoBoxes.value(*station.logo))
            return box->image();
    return {};
}

LogoBox *TrackFlow::logoBox(const Station &station)
{
    if (!m_showLogos || !station.logo)
        return nullptr;
    if (LogoBox *box = m_logoBoxes.value(*station.logo))
        return box;
    auto *box = m_logoCache ? new LogoBox(*m_logoCache, LogoBox::firstRetry, this) : new LogoBox(this);
    // Views that ask keep no box alive and must never delete one.
    QQmlEngine::setObjectOwnership(box, QQmlEngine::CppOwnership);
    m_logoBoxes.insert(*station.logo, box);
    if (m_model.engine())
        box->load(*station.logo);
    return box;
}
