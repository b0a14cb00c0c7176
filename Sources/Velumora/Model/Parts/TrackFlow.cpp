/*
 * Turns a title change into shown details, a cover and a notification decision. titleChanged drops
 * the last title's details and starts lookUpDetails; answers pass through detailsFound and, when
 * there is artwork, coverFound, while a timer limits how long the notification waits. The play's
 * identifier travels with each callback and is compared with the current play, so a late answer
 * cannot change what a newer title shows. Station logos are kept apart from this, one box per logo
 * address.
 */
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Parts/StoredSetting.h"

#include "Velumora/Model/Parts/Listening.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Ports/CoverImages.h"
#include "Velumora/Model/Ports/Notifier.h"
#include "Velumora/Model/Ports/TrackDetailsLookup.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "Velumora/Model/Services/NotificationPictures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Both texts are the names the choices are stored under; changing one would lose the saved choice.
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
    // Known fields win one by one: a known album without artwork, merged with an answer holding
    // another album and artwork, keeps the known album and takes the found artwork.
    TrackDetails details;
    details.artwork = known->artwork ? known->artwork : found->artwork;
    details.appleMusic = known->appleMusic ? known->appleMusic : found->appleMusic;
    details.album = known->album ? known->album : found->album;
    details.duration = known->duration ? known->duration : found->duration;
    return details;
}

} // namespace

TrackFlow::TrackFlow(PlaybackEngine *engine, UserDefaults &defaults, Notifier &notifier, TrackDetailsLookup &lookup,
                     CoverImages &images, const Player &player, const Listening &listening, const SystemActions &systemActions,
                     const Recording &recording, std::function<bool()> mainWindowIsActive, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_defaults(defaults),
      m_notifier(notifier),
      m_lookup(lookup),
      m_images(images),
      m_player(player),
      m_listening(listening),
      m_systemActions(systemActions),
      m_recording(recording),
      m_mainWindowIsActive(std::move(mainWindowIsActive))
{
}

void TrackFlow::readSettings()
{
    // The members are set directly because the setters would write back what was just read; a
    // setting that is absent counts as on.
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
    // The keys are compared before this assignment, since afterwards they would be equal. Null
    // pictures have the key 0, so none over none is silent.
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
    // Switching logos off removes no box: logoBox stops handing them out, but stationPicture still
    // uses those already made.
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

void TrackFlow::clearNotificationPictures()
{
    // The flag is set before the first write, so a store that was handed in but not used by this
    // object is left alone.
    if (m_picturesWritten && m_notificationPictures)
        m_notificationPictures->clear();
}

void TrackFlow::titleChanged()
{
    setTrackDetails(std::nullopt);
    if (!m_trackCover.isNull())
        setTrackCover(QImage());
    // The model hands a new title to the history first, so its entry is open; a reopened entry keeps
    // what was found before.
    const std::optional<PlayedTrack> current = m_listening.history().current();
    // The identifiers must match, or the lookup would be tied to an entry other than the play now
    // on.
    if (m_player.currentStation() && m_player.track() && current && m_listening.currentPlayID() == current->id) {
        setTrackDetails(current->details);
        lookUpDetails(*m_player.track(), current->id, current->details);
    }
    if (m_engine && !m_player.track())
        m_notifier.removeTrackNotifications();
}

void TrackFlow::lookUpDetails(const TrackInfo &track, const QUuid &playID, const std::optional<TrackDetails> &known)
{
    if (!m_engine)
        return;
    const bool online = m_lookUpCovers && track.artist && !track.artist->trimmed().isEmpty();
    // With nothing to look up and nothing known, waiting would gain nothing, so the decision is
    // taken at once without a cover.
    if (!online && !known) {
        notifyTrackIfNeeded(playID, QImage());
        return;
    }

    // A slow lookup does not hold the notification back for longer than this.
    QTimer::singleShot(m_timings.notificationWait, this, [this, playID] { notifyTrackIfNeeded(playID, QImage()); });

    // A reopened play's known details still go through detailsFound, which fetches their artwork
    // without a new lookup.
    if (!online) {
        detailsFound(playID, known);
        return;
    }
    // The answer may come after this object is gone; the guarded pointer is then null and the
    // answer is dropped.
    const QPointer<TrackFlow> self(this);
    m_lookup.details(track, [self, playID, known](const std::optional<TrackDetails> &found) {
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
    // The entry keeps its details even when another title is on by now.
    Q_EMIT detailsKnown(*details, playID);
    if (m_listening.currentPlayID() != playID)
        return;
    setTrackDetails(details);
    // Details without artwork settle the cover as none, so the notification need not wait for the
    // timer.
    if (!details->artwork) {
        setTrackCover(QImage());
        Q_EMIT coverSettled();
        notifyTrackIfNeeded(playID, QImage());
        return;
    }
    const QPointer<TrackFlow> self(this);
    m_images.image(*details->artwork, 0, [self, playID](const QImage &cover) {
        if (self)
            self->coverFound(playID, cover);
    });
}

void TrackFlow::coverFound(const QUuid &playID, const QImage &cover)
{
    // The title may have changed again while the picture loaded, so the check made in detailsFound
    // is repeated.
    if (m_listening.currentPlayID() != playID)
        return;
    // The cover is stored before the signal, whose receivers read it again. A null cover takes the
    // same way and leaves the notification to the station's picture.
    setTrackCover(cover);
    Q_EMIT coverSettled();
    notifyTrackIfNeeded(playID, cover);
}

void TrackFlow::notifyTrackIfNeeded(const QUuid &playID, const QImage &cover)
{
    // The timer and the lookup both end here and the first one decides. With the default 4000 ms,
    // a cover after 1 s is used and the timer then returns; a cover after 6 s is still shown, but
    // the notification went without it.
    if (m_listening.currentPlayID() != playID || m_notifiedPlayID == playID)
        return;
    // The decision for this play is taken here, whether or not a notification follows.
    m_notifiedPlayID = playID;
    // A play decided while notifications are off stays decided, so switching them on midway brings
    // no late one.
    if (!m_systemActions.notifyTracks())
        return;
    // Without a GUI application the cast gives null and the program counts as inactive.
    const bool active = m_applicationIsActive
        ? m_applicationIsActive()
        : qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The user is looking at the window.
    if (active && m_mainWindowIsActive && m_mainWindowIsActive())
        return;
    // The title may have gone while the timer ran; both values are dereferenced below, the station
    // also in notificationPicture.
    if (!m_player.track() || !m_player.currentStation())
        return;
    m_notifier.postTrack(*m_player.track(), *m_player.currentStation(), notificationPicture(cover), m_recording.recorder() != nullptr);
}

std::optional<QString> TrackFlow::notificationPicture(const QImage &cover)
{
    // Only the standard store gets this log connection; one that was handed in keeps its own.
    if (!m_notificationPictures) {
        m_notificationPictures = NotificationPictures::standard();
        m_notificationPictures->onLog = [self = QPointer<TrackFlow>(this)](const QString &line) {
            if (self)
                Q_EMIT self->logLine(line);
        };
    }
    // The program's end clears what is written from here on.
    m_picturesWritten = true;
    // A cover that cannot be written falls through to the station's picture.
    if (!cover.isNull())
        if (auto path = m_notificationPictures->write(cover))
            return path;
    return m_notificationPictures->write(stationPicture(*m_player.currentStation(), notificationPictureSize));
}

QImage TrackFlow::stationPicture(const Station &station, int size)
{
    if (m_stationPicture)
        return m_stationPicture(station, size);
    // Nothing is loaded here: a logo that logoBox was not asked for yet gives a null picture.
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
    // The box is a child of this object and stays in the map, so stations with the same logo
    // address share it.
    auto *box = m_logoCache ? new LogoBox(*m_logoCache, LogoBox::firstRetry, this) : new LogoBox(this);
    // Views that ask keep no box alive and must never delete one.
    QQmlEngine::setObjectOwnership(box, QQmlEngine::CppOwnership);
    m_logoBoxes.insert(*station.logo, box);
    if (m_engine)
        box->load(*station.logo);
    return box;
}
