/*
 * Holds one entry and derives from it what the views read. reload() is the single way in: folder
 * changes, the program's coming or going and the widget's own commands all lead there, and it ends
 * with changed(), on which the views read the getters again. Button presses go the other way, from
 * WidgetIntent through deliver() to the program.
 */
#include "VelumoraWidget/Views/WidgetPlayer.h"

#include "VelumoraCore/Localization.h"
#include "VelumoraCore/WidgetShared.h"
#include "VelumoraWidget/Link/PlayerProvider.h"
#include "VelumoraWidget/Link/WidgetIntent.h"
#include "VelumoraWidget/Views/WidgetLooks.h"
#include "VelumoraWidget/Views/WidgetPictures.h"

#include <QDir>
#include <QFileInfo>

WidgetPlayer::WidgetPlayer(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_stations(this)
{
    // The program replaces the snapshot by renaming a new file over it, which the folder sees.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &WidgetPlayer::reload);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &WidgetPlayer::reload);
    // A program that crashed leaves a snapshot that says it runs; its name leaving the bus tells.
    if (!m_options.preview && m_options.desktop.watchProgram)
        m_options.desktop.watchProgram(this, [this] { reload(); });
    // Fills the first entry and, through watch(), gives the watcher its first paths; until then it
    // has none to report on.
    reload();
}

void WidgetPlayer::reload()
{
    m_entry = m_options.preview ? PlayerProvider::preview(m_options.container) : PlayerProvider::current(m_options.container);
    // Corrects a snapshot that claims a running program when the desktop says otherwise, which
    // also makes deliver() choose the launch. Without a programRunning hook the snapshot's claim
    // stands.
    if (!m_options.preview && m_entry.snapshot.appRunning && m_options.desktop.programRunning
        && !m_options.desktop.programRunning())
        m_entry.snapshot = m_entry.snapshot.ended();
    // Needs the corrected entry, and must come before changed(), as must the station list, so that
    // views reading on the signal find picture, texts and list from the same entry.
    m_artwork = shownArtwork();
    m_stations.setEntry(m_entry);
    // Repeated on every reload because the widget folder may have appeared since the last one.
    watch();
    Q_EMIT changed();
}

void WidgetPlayer::retranslate()
{
    // The other texts are made when read, so the signal is enough for them; the list is told
    // separately, and first.
    m_stations.retranslate();
    Q_EMIT changed();
}

void WidgetPlayer::watch()
{
    if (m_options.preview || m_options.container.isEmpty())
        return;
    // The container until the program makes the widget folder, then the folder itself.
    const QString folder = WidgetShared::folder(m_options.container);
    QStringList wanted{m_options.container};
    if (QFileInfo(folder).isDir())
        wanted.append(folder);
    // Skips paths already watched. Qt drops a folder that is deleted, so one made again is added
    // here on a later reload.
    for (const QString &path : wanted)
        if (!m_watcher.directories().contains(path))
            m_watcher.addPath(path);
}

QString WidgetPlayer::status() const
{
    return WidgetLooks::status(m_entry.snapshot);
}

QString WidgetPlayer::title() const
{
    return WidgetLooks::title(m_entry.snapshot);
}

QString WidgetPlayer::subtitle() const
{
    return WidgetLooks::subtitle(m_entry.snapshot).value_or(QString());
}

QString WidgetPlayer::header() const
{
    return WidgetLooks::header(m_entry.snapshot);
}

QString WidgetPlayer::noStationsText() const
{
    return WidgetLooks::noStations();
}

// Takes a picture only when loads() can decode it, so the views never get an address already known
// to fail. An empty result leaves them the generated tile or the placeholder.
QString WidgetPlayer::shownArtwork() const
{
    // A cover that cannot be read falls back to the station's own picture.
    if (WidgetPictures::loads(m_entry, m_entry.snapshot.cover))
        return WidgetPictures::source(m_entry, m_entry.snapshot.cover);
    if (m_entry.snapshot.station && WidgetPictures::loads(m_entry, m_entry.snapshot.station->artwork))
        return WidgetPictures::source(m_entry, m_entry.snapshot.station->artwork);
    return {};
}

QString WidgetPlayer::stationInitial() const
{
    return m_entry.snapshot.station ? WidgetLooks::initial(m_entry.snapshot.station->name) : QString();
}

QColor WidgetPlayer::tileFirstColor() const
{
    // An invalid colour without a station, since there is no identifier to derive a tile from; the
    // background has fixed colours for that case.
    return m_entry.snapshot.station ? WidgetLooks::tileColors(m_entry.snapshot.station->id).first : QColor();
}

QColor WidgetPlayer::tileSecondColor() const
{
    return m_entry.snapshot.station ? WidgetLooks::tileColors(m_entry.snapshot.station->id).second : QColor();
}

QColor WidgetPlayer::backgroundFirstColor() const
{
    return WidgetLooks::backgroundColors(m_entry.snapshot.station).first;
}

QColor WidgetPlayer::backgroundSecondColor() const
{
    return WidgetLooks::backgroundColors(m_entry.snapshot.station).second;
}

QString WidgetPlayer::playLabel() const
{
    return WidgetLooks::playLabel(m_entry.snapshot.state);
}

QString WidgetPlayer::nextLabel() const
{
    return WidgetLooks::stepLabel(true);
}

QString WidgetPlayer::previousLabel() const
{
    return WidgetLooks::stepLabel(false);
}

QString WidgetPlayer::recordingLabel() const
{
    return Localization::text("Іде запис");
}

void WidgetPlayer::togglePlayback()
{
    deliver(WidgetIntent::togglePlayback());
}

void WidgetPlayer::playStation(const QString &stationID)
{
    // An empty identifier names no station, so nothing is sent.
    if (!stationID.isEmpty())
        deliver(WidgetIntent::playStation(stationID));
}

void WidgetPlayer::step(bool forward)
{
    deliver(WidgetIntent::stepStation(forward));
}

// The common end of the three button methods. A preview stops here, before anything reaches the
// program.
void WidgetPlayer::deliver(const WidgetCommand &command)
{
    if (m_options.preview)
        return;
    // What the widget last saw decides: a button while the program runs, a link otherwise. The
    // sender itself starts the program when it has quit since.
    if (m_entry.snapshot.appRunning)
        CommandSender::send(command, m_options.desktop, m_entry.snapshot);
    else if (m_options.desktop.launch)
        m_options.desktop.launch(CommandSender::startAddress(command, m_entry.snapshot));
    // Picks up the present snapshot right away instead of waiting for the watcher to report a
    // change.
    reload();
}
