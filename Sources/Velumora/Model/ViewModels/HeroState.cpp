/*
 * Works out a now-playing card in two steps: inputs() takes a snapshot of the followed model, and
 * the static face() turns that snapshot into texts, symbols and button states without touching the
 * model. Each connected signal runs both again through refresh() and replaces the stored face
 * whole, so its fields agree with each other. The button methods check the stored face before they
 * call the model's parts, and the result comes back to the card through those signals.
 */
#include "Velumora/Model/ViewModels/HeroState.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Genre.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "VelumoraCore/PlaybackState.h"
#include "VelumoraCore/StationPalette.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace {

QString text(const char *key)
{
    return QCoreApplication::translate("Velumora", key);
}

// A help text with its shortcut, written as the desktop writes keys.
QString withKeys(const char *key, const char *keys)
{
    return text(key).arg(QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText));
}

// Failure shows the state's own message instead of a fixed text. There is no default case, so a
// compiler can warn when a new kind is left out.
QString statusText(const PlaybackState &state)
{
    switch (state.kind()) {
    case PlaybackState::connecting: return text("Підключення…");
    case PlaybackState::buffering: return text("Буферизація…");
    case PlaybackState::paused: return text("Пауза");
    case PlaybackState::failed: return state.message();
    case PlaybackState::stopped:
    case PlaybackState::playing: break;
    }
    return text("Зараз в ефірі");
}

} // namespace

HeroState::HeroState(QObject *parent) : QObject(parent) {}

HeroState::Face HeroState::face(const Inputs &in)
{
    Face face;
    // Both sides are const optionals of one type, so this binds to the chosen one without copying
    // it; the reference is good as long as the inputs are.
    const std::optional<Station> &station = in.current ? in.current : in.featured;
    if (!station)
        return face;
    face.shown = true;
    face.station = *station;
    face.current = in.current.has_value();
    // The playback state belongs to the current station, so a recommended one stays inactive
    // whatever the state says.
    face.active = face.current && in.state.isActive();
    face.playing = face.current && in.state.kind() == PlaybackState::playing;
    const bool track = face.current && in.track.has_value();
    face.status = face.current ? statusText(in.state) : text("Рекомендуємо");
    // The copy notice goes before the track, and the track before the station's own line. The
    // leading :: is needed there, as the member subtitle() hides the free function of that name.
    if (face.current && in.copied)
        face.subtitle = text("Скопійовано");
    else if (track)
        face.subtitle = in.track->display();
    else
        face.subtitle = ::subtitle(*station);
    face.offersCopyMenu = track;

    face.playTitle = face.active ? text("Пауза") : text("Слухати");
    face.playSymbol = face.active ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    face.favoriteSymbol = in.inLibrary ? QStringLiteral("star.fill") : QStringLiteral("star");
    face.favoriteHelp = in.inLibrary ? text("Прибрати з улюблених") : text("Додати в улюблені");
    face.buttons = {QStringLiteral("play"), QStringLiteral("favorite")};
    // A recommendation ends here with play and favorite; the record, save and copy fields keep
    // their defaults, which leave record and save disabled.
    if (!face.current)
        return face;

    face.spectrumOpacity = face.playing ? 0.45 : 0.15;
    face.buttons << QStringLiteral("record");
    face.recordSymbol = in.recording ? QStringLiteral("stop.circle.fill") : QStringLiteral("record.circle");
    face.recordRed = in.recording;
    face.recordEnabled = in.recorderAvailable;
    if (!in.recorderAvailable)
        face.recordHelp = in.recorderUnavailable;
    else
        face.recordHelp = in.recording ? withKeys("Зупинити запис (%1)", "Ctrl+Shift+R") : withKeys("Записувати ефір (%1)", "Ctrl+Shift+R");
    // Save is left out while a recording runs. With a track the row is play, favorite, record,
    // save, copy; once recording starts it is play, favorite, record, copy.
    if (track && !in.recording) {
        face.buttons << QStringLiteral("save");
        face.saveSymbol = in.savingSong ? QStringLiteral("checkmark") : QStringLiteral("square.and.arrow.down");
        face.saveRed = in.savingSong;
        // A song already being saved keeps the button enabled even when canSaveSong is false, so
        // its checkmark does not look disabled.
        face.saveEnabled = in.recorderAvailable && (in.canSaveSong || in.savingSong);
        if (!in.recorderAvailable)
            face.saveHelp = in.recorderUnavailable;
        else
            face.saveHelp = in.savingSong ? text("Пісня зберігається до кінця") : withKeys("Зберегти цю пісню (%1)", "Ctrl+S");
    }
    if (track) {
        face.buttons << QStringLiteral("copy");
        face.copySymbol = in.copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
        face.copyHelp = withKeys("Скопіювати назву треку (%1)", "Ctrl+Shift+C");
    }
    return face;
}

// The recording inputs are read here only, so that they follow recording to its new home.
HeroState::Inputs HeroState::inputs() const
{
    Inputs in;
    if (!m_model)
        return in;
    in.current = m_model->player()->currentStation();
    const QList<Station> featured = m_model->catalog().featured();
    if (!featured.isEmpty())
        in.featured = featured.first();
    in.state = m_model->player()->state();
    // Must pick the station the same way as face(), or the star would describe a station other
    // than the one shown.
    const std::optional<Station> &shown = in.current ? in.current : in.featured;
    in.inLibrary = shown && m_model->library()->tree().contains(shown->id);
    in.recording = m_model->recording()->isRecording();
    in.savingSong = m_model->recording()->isSavingSong();
    in.canSaveSong = m_model->recording()->canSaveSong();
    // A model without an engine (previews) has no recorder.
    in.recorderAvailable = m_model->recording()->recorder() != nullptr;
    in.track = m_model->player()->track();
    in.copied = m_model->trackJustCopied();
    return in;
}

void HeroState::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&Player::currentStationChanged, &Player::stateChanged, &Player::trackChanged, &StationLibrary::treeChanged,
                     &Recording::recordingStatusChanged, &AppModel::trackJustCopiedChanged, &AppModel::languageChanged},
                    this, &HeroState::refresh);
    // Runs for a null model too: inputs() then returns its defaults and the card empties.
    refresh();
    Q_EMIT modelChanged();
}

void HeroState::refresh()
{
    m_face = face(inputs());
    Q_EMIT changed();
}

QVariantMap HeroState::station() const
{
    if (!m_face.shown)
        return {};
    return {{QStringLiteral("id"), m_face.station.id}, {QStringLiteral("name"), m_face.station.name}, {QStringLiteral("tags"), m_face.station.tags}};
}

double HeroState::hue() const
{
    return StationPalette(m_face.station.id).hue;
}

double HeroState::secondHue() const
{
    return StationPalette(m_face.station.id).secondHue;
}

void HeroState::pressPlay()
{
    if (!m_model || !m_face.shown)
        return;
    // Goes by the stored face, so the press acts on the station the card shows: the current one is
    // toggled, a recommended one starts playing.
    if (m_face.current)
        m_model->player()->togglePlayPause();
    else
        m_model->player()->play(m_face.station);
}

void HeroState::toggleFavorite()
{
    if (m_model && m_face.shown)
        m_model->library()->toggleFavorite(m_face.station);
}

void HeroState::toggleRecording()
{
    // recordEnabled is as of the last refresh, and it is true only when a recorder was there.
    if (m_model && m_face.current && m_face.recordEnabled)
        m_model->recording()->toggleRecording();
}

void HeroState::saveSong()
{
    // Asks the model now instead of using saveEnabled, which is also true while a song is already
    // being saved.
    if (m_model && m_face.current && m_model->recording()->canSaveSong())
        m_model->recording()->saveCurrentSong();
}

void HeroState::copyTrack()
{
    if (m_model && m_face.current)
        m_model->copyTrack();
}
