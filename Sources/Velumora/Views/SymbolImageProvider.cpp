/*
 * Splits an image id into a symbol name and a colour, settles the pixel size and has Symbol render
 * the picture.
 */
#include "Velumora/Views/SymbolImageProvider.h"

#include "Platform/Symbol.h"

#include <QUrl>
#include <QUrlQuery>

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Without a question mark this is -1, and left(-1) returns the whole id as the name.
    const qsizetype mark = id.indexOf(u'?');
    const QString name = QUrl::fromPercentEncoding(id.left(mark).toUtf8());
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    // A missing colour leaves a bare "#", which is invalid and falls back to black.
    QColor color = QColor::fromString(u'#' + query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
    if (!color.isValid())
        color = Qt::black;
    QSize pixels = requestedSize;
    // One given side sets both: 0 by 24 becomes 24 by 24.
    if (pixels.width() <= 0 && pixels.height() <= 0)
        pixels = QSize(defaultPixels, defaultPixels);
    else if (pixels.width() <= 0)
        pixels.setWidth(pixels.height());
    else if (pixels.height() <= 0)
        pixels.setHeight(pixels.width());
    const QImage image = Symbol::image(name, pixels, color);
    if (size)
        *size = image.size();
    return image;
}
