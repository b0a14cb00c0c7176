/*
 * Carries a picture from an entry to the screen: source() turns its name into an address, and Qt
 * Quick brings that address back to requestImage(), which checks the name again because it has no
 * entry to ask. Both requestImage() and loads() end in decode(), so the same limits hold for
 * showing and for testing.
 */
#include "VelumoraWidget/Views/WidgetPictures.h"

#include "Platform/PrivateFile.h"
#include "VelumoraCore/WidgetShared.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

WidgetPictures::WidgetPictures(QString artworkFolder)
    : QQuickImageProvider(QQuickImageProvider::Image), m_folder(std::move(artworkFolder))
{
}

QImage WidgetPictures::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // A revision may follow the name ("s-….png?2") so that a redrawn file is read again.
    const QString name = id.section(u'?', 0, 0);
    QImage image;
    if (!m_folder.isEmpty() && WidgetShared::isArtworkName(name))
        image = decode(QDir(m_folder).filePath(name), requestedSize);
    if (size)
        *size = image.size();
    return image;
}

QString WidgetPictures::source(const PlayerEntry &entry, const std::optional<QString> &name)
{
    if (!entry.picture(name))
        return {};
    return QStringLiteral("image://widget/") + *name;
}

bool WidgetPictures::loads(const PlayerEntry &entry, const std::optional<QString> &name)
{
    const std::optional<QString> path = entry.picture(name);
    // Really decodes, so a damaged file counts as missing; the tiny size keeps the resulting image
    // small.
    return path && !decode(*path, QSize(1, 1)).isNull();
}

QImage WidgetPictures::decode(const QString &path, const QSize &requestedSize)
{
    const std::optional<QByteArray> bytes = PrivateFile::read(path, fileSizeLimit);
    if (!bytes)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMB);
    // Scales to cover the requested box, keeping proportions: 600×300 asked for as 100×100 becomes
    // 200×100. With no usable request or no known source size, the picture keeps its full size.
    if (requestedSize.isValid() && !requestedSize.isEmpty() && reader.size().isValid())
        reader.setScaledSize(reader.size().scaled(requestedSize, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}
