/*
 * Turns the state of the followed AppModel's parts into plain values, computed afresh at each
 * read, so that only the followed model and a timer are held here. setModel hooks the parts'
 * signals to refresh, which starts or stops the timer and announces the properties, and bindings
 * then call the getters again. A missing model reads as no station, stopped and silent. The
 * actions test the same getters that views bind to before they call into a part.
 */
#include "Velumora/Model/ViewModels/NowPlayingModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/Recognition.h"
#include "Velumora/Model/Parts/Recording.h"
#include "Velumora/Model/Parts/Sleep.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/Parts/TrackFlow.h"
#include "Velumora/Model/SleepTimer.h"
#include "Velumora/Model/ViewModels/NowPlayingText.h"
#include "VelumoraCore/PlaybackState.h"

#include <QCoreApplication>

NowPlayingModel::NowPlayingModel(QObject *parent) : QObject(parent)
{
    m_clock.setInterval(1000);
    // A tick announces only the two clock texts. Sending changed here would make views read the
    // cover, the lines and the rest again every second.
    connect(&m_clock, &QTimer::timeout, this, &NowPlayingModel::clockChanged);
}

void NowPlayingModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The getters keep no values, so a binding is only as fresh as this list: a getter that reads
    // further state needs that state's signal added here. languageChanged is among them because
    // several lines are translated at the moment they are read.
    m_model.connect({&Player::currentStationChanged, &Player::trackChanged, &Player::stateChanged,
                     &StationLibrary::treeChanged, &Recording::recordingStatusChanged, &Sound::volumeChanged,
                     &Sleep::sleepTimerChanged, &Sound::outputsChanged, &Sound::outputIDChanged,
                     &TrackFlow::trackCoverChanged, &AppModel::trackJustCopiedChanged, &AppModel::languageChanged},
                    this, &NowPlayingModel::refresh);
    Q_EMIT modelChanged();
    // Attaching a model need not be followed by a signal from its parts, so the first refresh is
    // made by hand. Without a model it also stops a timer left running for the previous one.
    refresh();
}

void NowPlayingModel::refresh()
{
    if (clockShows()) {
        // QTimer::start on a running timer begins its interval again. As refresh runs for each
        // followed signal, volume changes every 200 ms would otherwise hold the tick back for as
        // long as they kept coming.
        if (!m_clock.isActive())
            m_clock.start();
    } else {
        m_clock.stop();
    }
    Q_EMIT changed();
    // The clock texts notify through this signal alone. When the timer has just stopped no tick
    // will follow, so without this a finished recording's time would stay on screen.
    Q_EMIT clockChanged();
}

bool NowPlayingModel::clockShows() const
{
    if (!m_model)
        return false;
    const auto &status = m_model->recording()->recordingStatus();
    // The sleep part asks for the timer's kind, not whether its countdown is visible. With an end
    // four hours away the text is still empty, yet the ticks must run, since no other signal marks
    // the moment when it comes within the limit.
    return (status.isRecording && status.started) || m_model->sleep()->sleepTimer().kind() == SleepTimer::until;
}

bool NowPlayingModel::hasStation() const
{
    // The other station getters dereference currentStation only after this test, which covers both
    // the model and the optional.
    return m_model && m_model->player()->currentStation();
}

QString NowPlayingModel::stationId() const
{
    return hasStation() ? m_model->player()->currentStation()->id : QString();
}

QString NowPlayingModel::stationName() const
{
    return hasStation() ? m_model->player()->currentStation()->name : QString();
}

QVariantMap NowPlayingModel::station() const
{
    if (!hasStation())
        return {};
    const Station &station = *m_model->player()->currentStation();
    return artworkStation(station.id, station.name, station.tags);
}

QVariantMap NowPlayingModel::artworkStation(const QString &id, const QString &name, const QStringList &tags)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("tags"), tags}};
}

bool NowPlayingModel::hasTrack() const
{
    return m_model && m_model->player()->track();
}

QString NowPlayingModel::primaryLine() const
{
    if (!m_model)
        return NowPlayingText::primaryLine(std::nullopt, std::nullopt);
    return NowPlayingText::primaryLine(m_model->player()->currentStation(), m_model->player()->track());
}

QString NowPlayingModel::secondaryLine() const
{
    // The copied notice comes before all else, so for as long as the flag is set it hides even a
    // failure's message.
    if (trackJustCopied())
        return QCoreApplication::translate("Velumora", "Скопійовано");
    // The state given here has no effect: a missing station is answered first, with the prompt.
    if (!m_model)
        return NowPlayingText::secondaryLine(PlaybackState::stopped, std::nullopt, std::nullopt);
    return NowPlayingText::secondaryLine(m_model->player()->state(), m_model->player()->currentStation(), m_model->player()->track());
}

QString NowPlayingModel::panelTitle() const
{
    return hasStation() ? NowPlayingText::panelTitle(*m_model->player()->currentStation(), m_model->player()->track()) : QString();
}

QString NowPlayingModel::panelSubtitle() const
{
    if (trackJustCopied())
        return QCoreApplication::translate("Velumora", "Скопійовано");
    return hasStation() ? NowPlayingText::panelSubtitle(*m_model->player()->currentStation(), m_model->player()->track()) : QString();
}

bool NowPlayingModel::trackJustCopied() const
{
    return m_model && m_model->trackJustCopied();
}

int NowPlayingModel::stateKind() const
{
    return m_model ? int(m_model->player()->state().kind()) : int(PlaybackState::stopped);
}

bool NowPlayingModel::active() const
{
    return m_model && m_model->player()->state().isActive();
}

bool NowPlayingModel::playing() const
{
    return m_model && m_model->player()->state().kind() == PlaybackState::playing;
}

bool NowPlayingModel::live() const
{
    return m_model && (m_model->player()->state().kind() == PlaybackState::playing || m_model->player()->state().kind() == PlaybackState::buffering);
}

QColor NowPlayingModel::tint() const
{
    return m_model ? NowPlayingText::tint(m_model->player()->currentStation()) : QColor();
}

bool NowPlayingModel::isFavorite() const
{
    // Membership goes by identifier, so a station played from outside the library counts as a
    // favourite if the tree holds its identifier.
    return hasStation() && m_model->library()->tree().contains(m_model->player()->currentStation()->id);
}

bool NowPlayingModel::canRecord() const
{
    return hasStation();
}

bool NowPlayingModel::canSaveSong() const
{
    // The recorder is tested first, so the part's own answer counts only when there is one.
    return m_model && m_model->recording()->recorder() && m_model->recording()->canSaveSong();
}

bool NowPlayingModel::isRecording() const
{
    return m_model && m_model->recording()->recordingStatus().isRecording;
}

bool NowPlayingModel::isSavingSong() const
{
    return m_model && m_model->recording()->recordingStatus().isSavingSong;
}

QString NowPlayingModel::recordingFile() const
{
    return m_model ? m_model->recording()->recordingStatus().file.value_or(QString()) : QString();
}

QString NowPlayingModel::recordingTime() const
{
    if (!m_model)
        return {};
    const auto &status = m_model->recording()->recordingStatus();
    // The same condition as in clockShows, so the timer runs whenever there is a time to show. A
    // recording that has no start yet gives an empty text, not 0:00.
    if (!status.isRecording || !status.started)
        return {};
    return NowPlayingText::elapsed(*status.started, m_model->now());
}

double NowPlayingModel::volume() const
{
    // Without a model the volume is 0, and volumeSymbol, which reads it from here, shows the
    // crossed-out speaker.
    return m_model ? m_model->sound()->volume() : 0;
}

QString NowPlayingModel::volumeSymbol() const
{
    return NowPlayingText::volumeSymbol(volume());
}

bool NowPlayingModel::sleepOn() const
{
    return m_model && m_model->sleep()->sleepTimer().isOn();
}

bool NowPlayingModel::sleepUntil() const
{
    return m_model && m_model->sleep()->sleepTimer().kind() == SleepTimer::until;
}

QString NowPlayingModel::sleepSummary() const
{
    return NowPlayingText::sleepSummary(m_model ? m_model->sleep()->sleepTimer() : SleepTimer(SleepTimer::off));
}

QString NowPlayingModel::sleepCountdown() const
{
    if (!m_model)
        return {};
    // One reading of the time serves both the limit test and the digits. Two readings could fall
    // on either side of a second and disagree.
    const QDateTime now = m_model->now();
    const SleepTimer &timer = m_model->sleep()->sleepTimer();
    return NowPlayingText::showsCountdown(timer, now) ? NowPlayingText::countdown(timer.end(), now) : QString();
}

QString NowPlayingModel::outputSymbol() const
{
    return m_model ? NowPlayingText::outputSymbol(m_model->sound()->outputs(), m_model->sound()->outputID()) : QStringLiteral("hifispeaker");
}

bool NowPlayingModel::hasCover() const
{
    return m_model && !m_model->trackFlow()->trackCover().isNull();
}

QImage NowPlayingModel::cover() const
{
    return m_model ? m_model->trackFlow()->trackCover() : QImage();
}

bool NowPlayingModel::isCurrentStation(const QString &id) const
{
    // A method has no notify signal, so a QML binding that calls this must also read a property
    // such as stationId to be evaluated again when the station changes.
    return hasStation() && m_model->player()->currentStation()->id == id;
}

void NowPlayingModel::toggleFavorite()
{
    if (!hasStation())
        return;
    // A copy: the edit may replace the current station.
    const Station station = *m_model->player()->currentStation();
    m_model->library()->toggleFavorite(station);
}

void NowPlayingModel::toggleRecording()
{
    // A current station is enough, whatever the playback state, whereas recognize asks for an
    // active one.
    if (canRecord())
        m_model->recording()->toggleRecording();
}

void NowPlayingModel::saveSong()
{
    if (canSaveSong())
        m_model->recording()->saveCurrentSong();
}

void NowPlayingModel::recognize()
{
    // active is false without a model, so the pointer can be used once it has passed.
    if (active())
        m_model->recognition()->recognizeSong(true);
}
