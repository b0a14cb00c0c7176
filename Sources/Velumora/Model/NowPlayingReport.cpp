/*
 * Carries the player's state to the desktop's media controls and their commands back to the model.
 * The shown method gathers volume, station, status, texts and picture into one value, with the
 * picture as a function that can be called later; perform turns a command into a player toggle, a
 * station step or a window action. While the station's logo is not there yet, shown also leaves a
 * watch on its box that asks for an update when the image changes.
 */
#include "Velumora/Model/NowPlayingReport.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/SystemActions.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/Ports/HotKeyAction.h"
#include "Velumora/Model/Services/LogoBox.h"
#include "VelumoraCore/PlaybackState.h"

#include <QPointer>

namespace {

// Points a side of the station's picture in the media controls.
constexpr int nowPlayingPictureSize = 300;

} // namespace

NowPlaying::Status NowPlayingReport::status(const PlaybackState &state)
{
    switch (state.kind()) {
    case PlaybackState::stopped:
        return NowPlaying::Status::stopped;
    case PlaybackState::connecting:
    case PlaybackState::buffering:
    case PlaybackState::playing:
        return NowPlaying::Status::playing;
    case PlaybackState::paused:
    case PlaybackState::failed:
        break;
    }
    return NowPlaying::Status::paused;
}

NowPlaying::Shown NowPlayingReport::shown(AppModel &model)
{
    NowPlaying::Shown shown;
    shown.volume = model.sound()->volume();
    const std::optional<Station> &station = model.player()->currentStation();
    // Without a station only the volume is set, and the other fields keep their defaults.
    if (!station)
        return shown;
    shown.hasStation = true;
    shown.stationId = station->id;
    shown.status = status(model.player()->state());
    shown.album = station->name;
    const std::optional<TrackInfo> &track = model.player()->track();
    // The station's name fills the gaps: a track "Song" without an artist shows "Song" by the
    // station, while no track at all shows the name as the title and leaves the artist unset.
    shown.title = track ? track->title : station->name;
    if (track)
        shown.artist = track->artist.value_or(station->name);

    // The functions made below can outlive this call and the model, so they hold a QPointer, which
    // turns null when the model is destroyed.
    const QPointer<AppModel> self(&model);
    if (!model.trackFlow()->trackCover().isNull()) {
        const std::optional<TrackDetails> &details = model.trackFlow()->trackDetails();
        // The prefix keeps cover keys apart from the station keys built below; a cover without a
        // known address has the bare prefix as its key.
        shown.pictureKey = QStringLiteral("cover:")
            + (details && details->artwork ? details->artwork->toString(QUrl::FullyEncoded) : QString());
        shown.picture = [self] { return self ? self->trackFlow()->trackCover() : QImage(); };
        return shown;
    }
    LogoBox *box = model.trackFlow()->logoBox(*station);
    // The watch is a child of the box, found again by its object name, so repeated calls add no
    // second connection and it goes when the box does.
    if (box && box->image().isNull() && !box->findChild<QObject *>(QLatin1String(logoWatch), Qt::FindDirectChildrenOnly)) {
        // The logo arriving changes the picture's key: shown anew then (one watch per box).
        auto *watch = new QObject(box);
        watch->setObjectName(QLatin1String(logoWatch));
        QObject::connect(box, &LogoBox::imageChanged, watch, [self] {
            if (self && self->nowPlaying())
                self->nowPlaying()->update();
        });
    }
    // With ID "a" and artwork "b.png" the key is "ab.png", and "ab.png+logo" once the logo is
    // loaded.
    shown.pictureKey = station->id + model.library()->tree().artwork.value(station->id)
        + (box && !box->image().isNull() ? QStringLiteral("+logo") : QString());
    // The station is captured by value, because the player may have moved to another one when the
    // picture is asked for.
    shown.picture = [self, station = *station] {
        if (!self)
            return QImage();
        // The user's own picture, else the station's picture (its logo, or its generated tile).
        QImage own = self->library()->artwork(station);
        if (!own.isNull())
            return own;
        return self->trackFlow()->stationPicture(station, nowPlayingPictureSize);
    };
    return shown;
}

void NowPlayingReport::perform(AppModel &model, NowPlaying::Command command)
{
    // Play toggles only while inactive, pause and stop only while active, so a repeated command
    // does not undo the first.
    const bool active = model.player()->state().isActive();
    switch (command) {
    case NowPlaying::Command::play:
        if (!active)
            model.player()->togglePlayPause();
        break;
    case NowPlaying::Command::pause:
    case NowPlaying::Command::stop:
        if (active)
            model.player()->togglePlayPause();
        break;
    case NowPlaying::Command::togglePlayPause:
        model.player()->togglePlayPause();
        break;
    case NowPlaying::Command::next:
        model.systemActions()->stepStation(true);
        break;
    case NowPlaying::Command::previous:
        model.systemActions()->stepStation(false);
        break;
    case NowPlaying::Command::raise:
        model.systemActions()->perform(HotKeyAction::showWindow);
        break;
    }
}
