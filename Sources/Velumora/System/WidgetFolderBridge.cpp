/*
 * Publishes the player's state to the desktop widget through a private folder and runs the
 * commands the widget leaves there. Model changes and nudges meet in one debounce timer, whose
 * timeout builds a snapshot, draws missing pictures and writes the file if its bytes differ from
 * the last written. Clearing m_lastData forces that next write even when nothing changed. Commands
 * run at once when read, and their effect reaches the widget with the delayed snapshot. start()
 * must come before changes or nudges are noticed, and stop() leaves a closing snapshot and shuts
 * the timer off.
 */
#include "Velumora/System/WidgetFolderBridge.h"

#include "Platform/PrivateFile.h"
#include "Platform/RuntimeFolder.h"
#include "Platform/WidgetSignal.h"
#include "VelumoraCore/DataFile.h"
#include "VelumoraCore/WidgetShared.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

namespace {

// QSaveFile writes to a temporary file and renames it over the path in commit(), so a reader sees
// the old content or the new, not a half-written file. On failure the old file stays.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // What plays and the favourites are the listener's own, as the data files are (a file system
    // without modes still gets the file).
    if (opened)
        (void)file.setPermissions(DataFile::privateFile);
    // A short write, as on a full disk, counts as a failure too. The error text is copied before
    // cancelWriting() discards the temporary file.
    if (!opened || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

WidgetSnapshot::Item plainItem(const WidgetSource::Station &station)
{
    return WidgetSnapshot::Item{station.id, station.name, std::nullopt};
}

} // namespace

// Null means no bridge; the source was handed over by value, so it is destroyed on that path as
// well.
std::unique_ptr<WidgetFolderBridge> WidgetFolderBridge::make(std::unique_ptr<WidgetSource> source, Options options)
{
    if (!source || options.container.isEmpty() || !DataFile::makePrivateFolder(options.container))
        return nullptr;
    // Folders only this user can enter: the widget trusts what it finds in them.
    const auto folder = RuntimeFolder::prepare(options.container, QStringLiteral("Widget"));
    if (!folder)
        return nullptr;
    for (const char *inner : {WidgetShared::artworkFolder, WidgetShared::commandsFolder})
        if (!RuntimeFolder::prepare(folder.value(), QLatin1String(inner)))
            return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<WidgetFolderBridge>(new WidgetFolderBridge(std::move(source), std::move(options), folder.value()));
}

// Only sets up the timer; nothing is written or listened to before start().
WidgetFolderBridge::WidgetFolderBridge(std::unique_ptr<WidgetSource> source, Options options, QString folder)
    : m_source(std::move(source)), m_options(std::move(options)), m_folder(std::move(folder))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(m_options.debounceMs);
    connect(&m_pending, &QTimer::timeout, this, [this] { write(makeSnapshot()); });
}

WidgetFolderBridge::~WidgetFolderBridge()
{
    // The callback holds this, and m_source is the last member destroyed, after the timer. A
    // change reported that late must not reach scheduleUpdate().
    if (m_source)
        m_source->onChange = nullptr;
}

bool WidgetFolderBridge::isListening() const
{
    return m_signal && m_signal->isListening();
}

void WidgetFolderBridge::start()
{
    m_signal = std::make_unique<WidgetSignal>(m_options.bus);
    connect(m_signal.get(), &WidgetSignal::nudged, this, &WidgetFolderBridge::readCommands);
    m_source->onChange = [this] { scheduleUpdate(); };
    write(makeSnapshot());
    // Commands left while the program was starting.
    if (takeCommands() > 0) {
        // Forgetting the last bytes makes the scheduled write happen even if the commands left the
        // state as it was.
        m_lastData.reset();
        scheduleUpdate();
    }
}

void WidgetFolderBridge::stop()
{
    // The timer is stopped and m_stopped set before the last write, so no delayed update replaces
    // the ended snapshot with a running one.
    m_pending.stop();
    m_stopped = true;
    write(makeSnapshot().ended());
}

void WidgetFolderBridge::scheduleUpdate()
{
    // start() on a running timer begins the wait again: with 500 ms, changes at 0, 300 and 600 ms
    // give one write at 1100 ms.
    if (!m_stopped)
        m_pending.start();
}

QList<WidgetSource::Station> WidgetFolderBridge::offered(const WidgetSource::State &state)
{
    // One list or the other, never a mix: a single favourite hides all featured stations. Past the
    // limit, the first entries stay.
    QList<WidgetSource::Station> list = state.favorites.isEmpty() ? state.featured : state.favorites;
    if (list.size() > WidgetShared::stationLimit)
        list.resize(WidgetShared::stationLimit);
    return list;
}

WidgetSnapshot WidgetFolderBridge::makeSnapshot()
{
    const WidgetSource::State state = m_source->widgetState();
    WidgetSnapshot snapshot;
    snapshot.appRunning = true;
    snapshot.state = state.state;
    if (state.station)
        snapshot.station = item(*state.station);
    snapshot.title = state.title;
    // An artist is passed on only together with a title.
    snapshot.artist = state.title ? state.artist : std::nullopt;
    snapshot.cover = coverFile(state);
    snapshot.isRecording = state.isRecording;
    for (const WidgetSource::Station &station : offered(state))
        snapshot.stations.append(item(station));
    snapshot.stationsAreFavorites = !state.favorites.isEmpty();
    return snapshot;
}

QString WidgetFolderBridge::artworkPath(const QString &name) const
{
    return QDir(QDir(m_folder).filePath(QLatin1String(WidgetShared::artworkFolder))).filePath(name);
}

// The file name is a hash of all that decides the picture, so "x|a.png|" becomes "x|a.png|logo"
// once the logo is loaded and a new file is drawn. If drawing or writing fails, the station is
// still listed, without artwork.
WidgetSnapshot::Item WidgetFolderBridge::item(const WidgetSource::Station &station)
{
    WidgetSnapshot::Item made = plainItem(station);
    const QString name = QStringLiteral("s-") + hash(station.id + u'|' + station.artworkFile + u'|'
                                                     + (station.logoLoaded ? QStringLiteral("logo") : QString()))
                         + QStringLiteral(".png");
    // A drawn picture is never drawn again: its name changes with what it shows.
    if (QFileInfo::exists(artworkPath(name)) || writePNG(m_source->stationPicture(station.id), artworkPath(name), 160))
        made.artwork = name;
    return made;
}

std::optional<QString> WidgetFolderBridge::coverFile(const WidgetSource::State &state)
{
    if (!state.coverAddress)
        return std::nullopt;
    const QString name = QStringLiteral("c-") + hash(*state.coverAddress) + QStringLiteral(".png");
    if (QFileInfo::exists(artworkPath(name)))
        return name;
    // Asked for only when no file exists yet. A null picture leaves nothing on disk, so the next
    // snapshot tries again.
    const QImage cover = m_source->coverPicture();
    if (cover.isNull() || !writePNG(cover, artworkPath(name), 200))
        return std::nullopt;
    return name;
}

bool WidgetFolderBridge::write(const WidgetSnapshot &snapshot)
{
    const std::optional<QByteArray> bytes = snapshot.encoded();
    if (!bytes || (m_lastData && *m_lastData == *bytes))
        return false;
    QString error;
    if (!writeWhole(QDir(m_folder).filePath(QLatin1String(WidgetShared::snapshotFile)), *bytes, &error)) {
        m_source->log(QStringLiteral("Widget: ") + error);
        return false;
    }
    // Set only after a successful write, so the same bytes are tried again after a failure.
    m_lastData = *bytes;
    // The Artwork folder holds what this snapshot names and nothing else.
    const QSet<QString> named = snapshot.files();
    // Cleaned after the new snapshot is in place: the file on disk no longer names the pictures
    // removed here, and those it does name were drawn before it was written.
    const QDir artwork(QDir(m_folder).filePath(QLatin1String(WidgetShared::artworkFolder)));
    for (const QString &entry : artwork.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!named.contains(entry))
            QFile::remove(artwork.filePath(entry));
    return true;
}

// The count of commands is ignored, as a nudge is answered even when it brought none.
void WidgetFolderBridge::readCommands()
{
    takeCommands();
    // Every nudge gets the real state back, even an unchanged one; a write already waiting is
    // that answer, so a stream of nudges cannot hold it back.
    m_lastData.reset();
    if (!m_pending.isActive())
        scheduleUpdate();
}

int WidgetFolderBridge::takeCommands()
{
    const QDir commands(QDir(m_folder).filePath(QLatin1String(WidgetShared::commandsFolder)));
    // Read once, so all files of this pass are judged fresh or stale against the same moment.
    const QDateTime now = m_options.now();
    QList<WidgetCommand> fresh;
    for (const QString &name : commands.entryList(QDir::Files | QDir::System)) {
        // Files whose names carry no command id are left where they are.
        const std::optional<QUuid> id = WidgetShared::commandFileID(name);
        if (!id)
            continue;
        const std::optional<QByteArray> bytes = PrivateFile::read(commands.filePath(name), WidgetShared::commandSizeLimit);
        // A file read is done with, run or refused: left, it would be read at every nudge, and
        // one dated ahead would run late on some unrelated nudge.
        QFile::remove(commands.filePath(name));
        const std::optional<WidgetCommand> command = bytes ? WidgetCommand::decode(*bytes) : std::nullopt;
        // A file whose name and content disagree is no command of the widget's.
        if (!command || command->id != *id || !command->isFresh(now) || m_handled.contains(command->id))
            continue;
        // Remembered for this run only, and before the command is carried out, so a file left
        // again with the same id is refused.
        m_handled.insert(command->id);
        fresh.append(*command);
    }
    // Oldest first, so two taps run in the order they were made.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const WidgetCommand &a, const WidgetCommand &b) { return a.date < b.date; });
    // Commands run after the whole folder was read and its files removed, so one that ends the
    // program is not found again at the next start.
    for (const WidgetCommand &command : fresh)
        m_source->handle(command);
    return int(fresh.size());
}

QString WidgetFolderBridge::hash(const QString &text)
{
    // The same text gives the same name in every run, so a picture already on disk can be used
    // again.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(8).toHex());
}

bool WidgetFolderBridge::writePNG(const QImage &image, const QString &path, int pixels)
{
    if (image.isNull() || pixels <= 0)
        return false;
    QImage square(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the clear fill also keeps see-through parts of the
    // picture see-through.
    square.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The larger ratio fills the square and the overhang is cut evenly. A 400 by 200 image at
        // 160 pixels takes 0.8, not 0.4, is drawn 320 by 160 from x = -80, and loses 80 pixels on
        // each side.
        const double scale = std::max(double(pixels) / std::max(image.width(), 1), double(pixels) / std::max(image.height(), 1));
        const QSizeF drawn(image.width() * scale, image.height() * scale);
        painter.drawImage(QRectF(QPointF((pixels - drawn.width()) / 2, (pixels - drawn.height()) / 2), drawn), image);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!square.save(&buffer, "PNG"))
            return false;
    }
    return writeWhole(path, bytes);
}
