/*
 * Turns a symbol's name into an icon or a one-colour picture by way of a fixed table. Each public
 * function looks names up in that table, so they agree on which ones exist. icon() leaves the
 * choice between theme and bundled drawing to QIcon, while image() picks a source itself, renders
 * it and uses only its alpha as a mask for the colour. Nothing is cached here: each call of
 * image() renders anew.
 */
#include "Platform/Symbol.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace {

// Both pointers must be set: the code reads the first character of themeName to see whether it is
// empty, without testing for null.
struct Entry {
    const char *name;
    const char *themeName; // a freedesktop symbolic icon, or empty
};

// Names as the views use them; the theme names come from the freedesktop icon naming and the
// symbolic icons of the common themes. Entries without a theme name have no close match there.
constexpr std::array table{
    Entry{"play.fill", "media-playback-start-symbolic"},
    Entry{"pause.fill", "media-playback-pause-symbolic"},
    Entry{"stop.fill", "media-playback-stop-symbolic"},
    Entry{"forward.fill", "media-skip-forward-symbolic"},
    Entry{"backward.fill", "media-skip-backward-symbolic"},
    Entry{"record.circle", "media-record-symbolic"},
    Entry{"record.circle.fill", "media-record-symbolic"},
    Entry{"stop.circle.fill", ""},
    Entry{"star", "non-starred-symbolic"},
    Entry{"star.fill", "starred-symbolic"},
    Entry{"music.note", "audio-x-generic-symbolic"},
    Entry{"music.note.list", ""},
    Entry{"music.mic", ""},
    Entry{"mic", "audio-input-microphone-symbolic"},
    Entry{"dot.radiowaves.left.and.right", ""},
    Entry{"antenna.radiowaves.left.and.right", ""},
    Entry{"radio", "radio-symbolic"},
    Entry{"speaker.fill", "audio-volume-low-symbolic"},
    Entry{"speaker.wave.2.fill", "audio-volume-medium-symbolic"},
    Entry{"speaker.wave.3.fill", "audio-volume-high-symbolic"},
    Entry{"speaker.slash.fill", "audio-volume-muted-symbolic"},
    Entry{"speaker.slash", "audio-volume-muted-symbolic"},
    Entry{"hifispeaker", "audio-speakers-symbolic"},
    Entry{"headphones", "audio-headphones-symbolic"},
    Entry{"airpods", "audio-headphones-symbolic"},
    Entry{"earpods", "audio-headset-symbolic"},
    Entry{"laptopcomputer", "computer-symbolic"},
    Entry{"airplayaudio", ""},
    Entry{"checkmark", "object-select-symbolic"},
    Entry{"checkmark.circle.fill", "emblem-ok-symbolic"},
    Entry{"xmark.circle.fill", ""},
    Entry{"exclamationmark.triangle", "dialog-warning-symbolic"},
    Entry{"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    Entry{"exclamationmark.circle.fill", "dialog-error-symbolic"},
    Entry{"questionmark.circle", "dialog-question-symbolic"},
    Entry{"doc.on.doc", "edit-copy-symbolic"},
    Entry{"trash", "user-trash-symbolic"},
    Entry{"plus", "list-add-symbolic"},
    Entry{"minus.circle", ""},
    Entry{"folder", "folder-symbolic"},
    Entry{"folder.fill", ""},
    Entry{"folder.badge.plus", "folder-new-symbolic"},
    Entry{"folder.badge.questionmark", ""},
    Entry{"magnifyingglass", "edit-find-symbolic"},
    Entry{"gearshape", "emblem-system-symbolic"},
    Entry{"power", "system-shutdown-symbolic"},
    Entry{"macwindow", ""},
    Entry{"house", "go-home-symbolic"},
    Entry{"clock", ""},
    Entry{"clock.arrow.circlepath", "document-open-recent-symbolic"},
    Entry{"chart.bar", ""},
    Entry{"waveform", ""},
    Entry{"waveform.circle", ""},
    Entry{"square.grid.2x2", "view-grid-symbolic"},
    Entry{"globe.europe.africa", ""},
    Entry{"globe.americas", ""},
    Entry{"network", "network-workgroup-symbolic"},
    Entry{"chevron.right", "go-next-symbolic"},
    Entry{"delete.left", "edit-clear-symbolic"},
    Entry{"arrow.up.forward.square", ""},
    Entry{"square.and.arrow.down", "document-save-symbolic"},
    Entry{"square.and.arrow.down.fill", "document-save-symbolic"},
    Entry{"calendar", "x-office-calendar-symbolic"},
    Entry{"calendar.badge.plus", ""},
    Entry{"bell.badge.fill", "preferences-system-notifications-symbolic"},
    Entry{"lock.shield", "security-high-symbolic"},
    Entry{"slider.vertical.3", ""},
    Entry{"keyboard", "input-keyboard-symbolic"},
    Entry{"keyboard.fill", "input-keyboard-symbolic"},
    Entry{"line.3.horizontal.decrease.circle", ""},
    Entry{"list.bullet.rectangle", "view-list-symbolic"},
    Entry{"moon.stars", "weather-clear-night-symbolic"},
    Entry{"moon.zzz", ""},
    Entry{"moon.zzz.fill", ""},
    Entry{"shazam.logo", ""},
    Entry{"guitars", ""},
    Entry{"pianokeys", ""},
    Entry{"film", "video-x-generic-symbolic"},
    Entry{"sparkles", ""},
    Entry{"teddybear", ""},
    Entry{"sportscourt", ""},
    Entry{"shuffle", "media-playlist-shuffle-symbolic"},
    Entry{"wifi.exclamationmark", "network-wireless-no-route-symbolic"},
    Entry{"circle.dashed", ""},
};

// Goes through the table in order and compares exactly, case included, so "Star" does not find
// "star". The pointer leads into the constant table and stays valid for the whole run; it is null
// for an unknown name.
const Entry *find(const QString &name)
{
    for (const Entry &entry : table)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

// Our drawing, scaled into the square box (centred, aspect kept).
QImage renderBundled(const QString &path, QSize size)
{
    QSvgRenderer renderer(path);
    // A drawing that is missing or cannot be parsed gives a null image, which image() passes on to
    // its caller.
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; what the drawing leaves uncovered must have alpha 0 to
    // work as a mask.
    image.fill(Qt::transparent);
    QSizeF drawn = renderer.defaultSize();
    // Grows or shrinks the drawing until it touches the box on one axis; the rest is split evenly
    // on the other. A 24 by 12 drawing in a 48 by 48 box becomes 48 by 24 and starts at (0, 12).
    drawn.scale(size, Qt::KeepAspectRatio);
    const QRectF target((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2, drawn.width(),
                        drawn.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    return image;
}

} // namespace

namespace Symbol {

QStringList names()
{
    QStringList result;
    result.reserve(qsizetype(table.size()));
    for (const Entry &entry : table)
        result.append(QLatin1String(entry.name));
    return result;
}

bool contains(const QString &name)
{
    return find(name) != nullptr;
}

QString themeName(const QString &name)
{
    const Entry *entry = find(name);
    // An unknown name gives a null string and a known one without a theme icon an empty string;
    // isEmpty() is true for both.
    return entry ? QLatin1String(entry->themeName) : QString();
}

QString bundledPath(const QString &name)
{
    // The name is checked first, so a path is built only from names in the table.
    return find(name) ? QStringLiteral(":/Resources/Icons/") + name + QStringLiteral(".svg") : QString();
}

QIcon icon(const QString &name)
{
    const Entry *entry = find(name);
    if (!entry)
        return {};
    const QIcon bundled(bundledPath(name));
    if (*entry->themeName == '\0')
        return bundled;
    // The bundled icon is the fallback Qt returns when the current theme lacks the name.
    return QIcon::fromTheme(QLatin1String(entry->themeName), bundled);
}

QImage image(const QString &name, QSize pixelSize, const QColor &color, Source source)
{
    const Entry *entry = find(name);
    // isEmpty() is true as soon as width or height is zero or less, so no image without pixels
    // reaches the painter.
    if (!entry || pixelSize.isEmpty())
        return {};
    QImage shape;
    // Asking hasThemeIcon() first leaves shape null when the theme lacks the icon, which leads to
    // the bundled drawing below.
    if (source == Source::themeFirst && *entry->themeName != '\0' && QIcon::hasThemeIcon(QLatin1String(entry->themeName)))
        shape = QIcon::fromTheme(QLatin1String(entry->themeName)).pixmap(pixelSize).toImage();
    // Reached with a null shape for bundledOnly, for an entry without a theme name, for a theme
    // without the icon and for a theme icon that gave no pixmap.
    if (shape.isNull())
        shape = renderBundled(bundledPath(name), pixelSize);
    if (shape.isNull())
        return {};
    // The mask needs an alpha channel, and a theme's pixmap may come in another format.
    shape = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shape);
    // SourceIn keeps the colour only in proportion to the alpha already there and drops the
    // shape's own colours. With opaque red, a pixel of alpha 255 turns full red, one of alpha 128
    // half-transparent red, and one of alpha 0 stays clear. The colour's own alpha multiplies in
    // as well.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), color);
    return shape;
}

} // namespace Symbol
