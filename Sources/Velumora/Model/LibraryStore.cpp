#include "Velumora/Model/LibraryStore.h"

#include "Velumora/Model/Services/ImageCache.h"
#include "Velumora/Model/Services/ServiceClock.h"
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRectF>
#include <QStandardPaths>
#include <QUuid>
#include <QtMath>

#include <algorithm>

namespace {

// A single name inside the data folder; the names are the program's own, this only keeps a
// mistaken one from writing elsewhere.
bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(QChar(0));
}

} // namespace

LibraryStore::LibraryStore(QString folder, std::chrono::milliseconds quietPeriod, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)),
      // The system clock's waits are precise timers: the quiet period is a lower bound.
      m_librarySave(this, QLatin1String(libraryFile), quietPeriod, ServiceClock::system(), this)
{
    // Older versions left it open to every user; a missing one is made at the first write.
    if (QFileInfo(m_folder).isDir())
        (void)DataFile::makePrivateFolder(m_folder);
}

LibraryStore::~LibraryStore()
{
    flush();
}

QString LibraryStore::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::unique_ptr<LibraryStore> LibraryStore::standard()
{
    return std::make_unique<LibraryStore>(standardFolder());
}

QString LibraryStore::scrobbleQueuePath() const
{
    return QDir(m_folder).filePath(QLatin1String(scrobbleQueueFile));
}

std::optional<QDateTime> LibraryStore::lastWritten(const QString &name) const
{
    const QFileInfo info(QDir(m_folder).filePath(name));
    if (!info.exists())
        return std::nullopt;
    return info.lastModified().toUTC();
}

std::optional<Library> LibraryStore::loadLibrary()
{
    return loadJSON(QLatin1String(libraryFile), [](const QJsonValue &json) -> Expected<Library, JsonError> {
        auto library = Library::fromJson(json);
        if (library && library->version > Library::currentVersion)
            return Unexpected(JsonError{JsonError::Kind::invalidValue, QStringLiteral("version"),
                                        QStringLiteral("version %1 is newer than this program's %2")
                                            .arg(library->version)
                                            .arg(Library::currentVersion)});
        return library;
    });
}

void LibraryStore::save(const Library &library)
{
    // Each save replaces the one waiting.
    m_librarySave.schedule([library] { return QJsonValue(library.toJson()); });
}

void LibraryStore::flush()
{
    m_librarySave.flush();
}

void LibraryStore::saveJSON(const QJsonValue &value, const QString &name)
{
    if (DataFile *file = dataFile(name))
        (void)write(*file, value);
}

std::optional<QString> LibraryStore::storeArtwork(const QByteArray &png, const std::optional<QString> &name)
{
    const QString fileName = name ? *name : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() + QStringLiteral(".png");
    const std::optional<QString> path = artworkPath(fileName);
    if (!path)
        return std::nullopt;
    makeFolder();
    DataFile file(*path);
    if (!file.write(png))
        return std::nullopt;
    Q_EMIT fileWritten(QLatin1String(artworkFolder) + u'/' + fileName);
    return fileName;
}

std::optional<QString> LibraryStore::artworkPath(const QString &name) const
{
    return LibraryBackup::artworkPath(QDir(m_folder).filePath(QLatin1String(artworkFolder)), name);
}

QImage LibraryStore::artwork(const QString &name) const
{
    const std::optional<QString> path = artworkPath(name);
    if (!path)
        return {};
    // A picture restored from a backup may be of any size; the model keeps what it reads.
    QImageReader reader(*path);
    return ImageCache::read(reader);
}

void LibraryStore::removeArtwork(const QString &name)
{
    if (const std::optional<QString> path = artworkPath(name))
        (void)QFile::remove(*path);
}

std::optional<QByteArray> LibraryStore::squarePNG(const QImage &image, int side)
{
    if (image.width() <= 0 || image.height() <= 0 || side <= 0)
        return std::nullopt;
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    if (square.isNull())
        return std::nullopt;
    square.fill(Qt::transparent);

    const double scale = double(side) / std::min(image.width(), image.height());
    const double width = image.width() * scale;
    const double height = image.height() * scale;
    // Scaled smoothly first: the painter's filter looks at neighbouring pixels only and would
    // alias a large photograph.
    const QImage scaled = image.scaled(qCeil(width), qCeil(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF((side - width) / 2, (side - height) / 2, width, height), scaled);
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !square.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

void LibraryStore::makeFolder()
{
    // Also when another part of the program made it first. A folder that cannot be made shows as
    // a failed write.
    (void)DataFile::makePrivateFolder(m_folder);
}

DataFile *LibraryStore::dataFile(const QString &name)
{
    if (!isFileName(name))
        return nullptr;
    auto found = m_files.find(name);
    if (found == m_files.end()) {
        DataFile file(QDir(m_folder).filePath(name), [this](const QString &line) {
            if (onLog)
                onLog(line);
        });
        found = m_files.emplace(name, std::move(file)).first;
    }
    return &found->second;
}

bool LibraryStore::write(DataFile &file, const QJsonValue &value)
{
    const QString name = QFileInfo(file.name()).fileName();
    makeFolder();
    const auto written = file.writeJson(value);
    if (!written) {
        // A file that could not be kept aside is logged by the file itself; a folder that stays
        // unwritable logs once, not on every save.
        if (written.error() != DataFile::WriteFailure::notKeptAside && !m_failedWrites.contains(name)) {
            m_failedWrites.insert(name);
            if (onLog)
                onLog(QStringLiteral("Could not write %1 in %2").arg(name, m_folder));
        }
        return false;
    }
    m_failedWrites.remove(name);
    Q_EMIT fileWritten(file.name());
    return true;
}
