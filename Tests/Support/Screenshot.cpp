/*
 * Turns a live Qt Quick scene into a QImage and offers the checks that tests make on it.
 * ScreenshotView builds a root object from QML, puts an item into its own window or takes a window
 * root as it is, and take() passes that window through grab() and then save(). The pixel functions
 * work on the finished image, with no window needed. The item functions walk the visual tree from
 * an item or a window's content item, or ask a menu for its entries. Failures come back as a
 * PeerError with a message, and the waits run through PeerTools::waitFor with a limit.
 */
#include "Support/Screenshot.h"

#include "Support/PeerTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtMath>

namespace {

// Items whose pictures are still loading hold the first frame back.
bool imagesLoading(QQuickItem *item)
{
    if (!item)
        return false;
    const QVariant status = item->property("status");
    // Image.Loading is 2 for Image, AnimatedImage and BorderImage alike.
    if (item->inherits("QQuickImageBase") && status.isValid() && status.toInt() == 2)
        return true;
    // Goes down the visual children, so one loading picture at any depth is enough to answer true.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (imagesLoading(child))
            return true;
    return false;
}

QString componentErrors(const QQmlComponent &component)
{
    // One line per error, so a test's failure message carries the whole list that the QML engine
    // reported.
    QStringList lines;
    for (const QQmlError &error : component.errors())
        lines.append(error.toString());
    return lines.join(u'\n');
}

} // namespace

namespace Screenshot {

QString folder()
{
    const QString path = QStringLiteral(VELUMORA_BINARY_DIR "/Screenshots");
    QDir().mkpath(path);
    return path;
}

Expected<QString, PeerError> save(const QImage &image, const QString &name)
{
    const QString path = folder() + u'/' + name + QStringLiteral(".png");
    if (!image.save(path, "PNG"))
        return peerFailure(QStringLiteral("cannot write %1").arg(path));
    return path;
}

Expected<QImage, PeerError> grab(QQuickWindow &window, int timeoutMs)
{
    // The lambda writes to this local by reference, so the connection must be cut before the
    // function returns, on the failure path too. It is made before show(), so the first frame
    // cannot be missed.
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&swapped] { swapped = true; });
    if (!window.isVisible())
        window.show();
    // A frame even when nothing changed since the last one.
    window.update();
    const bool drawn = PeerTools::waitFor([&] { return window.isExposed() && swapped; }, timeoutMs);
    QObject::disconnect(connection);
    if (!drawn)
        return peerFailure(QStringLiteral("the window drew no frame in %1 ms").arg(timeoutMs));
    // The result is dropped on purpose of the flow: a picture still loading at the limit does not
    // fail the grab. This wait has a timeoutMs of its own, so the call can last longer than one
    // timeoutMs.
    PeerTools::waitFor([&] { return !imagesLoading(window.contentItem()); }, timeoutMs);
    // A few more frames, for bindings and images that settled on the first one.
    for (int frame = 0; frame < 3; ++frame) {
        // Cleared on each round so that an earlier frame does not count for this one. A round that
        // sees no frame within 500 ms is passed over, which adds at most about 1.5 seconds for the
        // three.
        swapped = false;
        const auto again = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&swapped] { swapped = true; });
        window.requestUpdate();
        PeerTools::waitFor([&] { return swapped; }, 500);
        QObject::disconnect(again);
    }
    const QImage image = window.grabWindow();
    if (image.isNull())
        return peerFailure(QStringLiteral("grabbing the window gave no picture"));
    // One fixed format, whatever the window's renderer gave, so pixel checks and saved files see
    // the same layout.
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    // The null check above has to come first, since a null image has no pixel at 0, 0. Every other
    // pixel is compared with this one, alpha included, and the first difference ends the search.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

QColor meanColor(const QImage &image, const QRect &region)
{
    // A region that reaches past the picture is cut to it: QRect(5, 0, 50, 50) on a 10 by 10 image
    // leaves 5 columns and 10 rows, so 50 pixels are averaged. With nothing left the result is an
    // invalid QColor, which also avoids dividing by zero.
    const QRect area = region.intersected(image.rect());
    if (area.isEmpty())
        return {};
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            r += pixel.redF();
            g += pixel.greenF();
            b += pixel.blueF();
            a += pixel.alphaF();
        }
    // QRect's right() and bottom() are the last column and row inside it, so the loops above with
    // <= visit exactly width times height pixels. The product is taken in double, so it cannot
    // overflow an int.
    const double count = double(area.width()) * area.height();
    return QColor::fromRgbF(float(r / count), float(g / count), float(b / count), float(a / count));
}

double distance(const QColor &a, const QColor &b)
{
    // Straight-line distance over the 0 to 255 channels. Black to white is the square root of 3 *
    // 255 * 255, about 441.67, the largest value for two RGB colours.
    const double dr = a.red() - b.red(), dg = a.green() - b.green(), db = a.blue() - b.blue();
    return qSqrt(dr * dr + dg * dg + db * db);
}

int countNear(const QImage &image, const QRect &region, const QColor &colour, double tolerance)
{
    // With no overlap the intersection is a null rectangle whose bottom lies above its top, so the
    // loops do not run and the count is 0. A pixel exactly at the tolerance counts.
    const QRect area = region.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += distance(image.pixelColor(x, y), colour) <= tolerance ? 1 : 0;
    return count;
}

QQuickItem *findItem(QObject *root, const QString &objectName)
{
    // A window is not an item, so this cast gives null for it and the search starts at its content
    // item instead. An object that is neither ends the search with null.
    QQuickItem *item = qobject_cast<QQuickItem *>(root);
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        item = window->contentItem();
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    // Depth first, in child order: with the same objectName in two branches, the earlier branch
    // wins even if its match lies deeper.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

QQuickItem *findShownItem(QObject *root, const QString &objectName)
{
    QQuickItem *item = qobject_cast<QQuickItem *>(root);
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        item = window->contentItem();
    // isVisible() already takes the item's parents into account, so stopping here drops the whole
    // hidden branch without looking into it.
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findShownItem(child, objectName))
            return found;
    return nullptr;
}

QPoint centreInWindow(QQuickItem *item)
{
    // Built from the item up to the root with prepend, so the outermost comes first. A layout sets
    // the size of its children when polished, so polishing a child before its parent would use a
    // stale size.
    QList<QQuickItem *> chain;
    for (QQuickItem *up = item; up; up = up->parentItem())
        chain.prepend(up);
    for (QQuickItem *up : std::as_const(chain))
        up->ensurePolished();
    // A popup just opened (a submenu) is placed against items outside this chain: one frame
    // drawn places everything the window shows.
    if (QQuickWindow *window = item->window(); window && window->isExposed()) {
        // The spy exists before update() asks for the frame, so that frame is counted. If none
        // comes within a second, the point is worked out from the positions known so far.
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        window->update();
        drawn.wait(1000);
    }
    // Mapped last, after the polish and the frame, since either may move or resize the item.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QStringList shownTexts(QObject *root)
{
    QQuickItem *item = qobject_cast<QQuickItem *>(root);
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        item = window->contentItem();
    if (!item || !item->isVisible())
        return {};
    QStringList texts;
    // Read by property name, so any item type with a string text is covered. Other types of that
    // property and empty strings are skipped. A control and the label inside it can both hold the
    // same text, which then appears twice.
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        texts << text.toString();
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        texts << shownTexts(child);
    return texts;
}

QList<QQuickItem *> menuItems(QObject *menu)
{
    QList<QQuickItem *> items;
    // A list in a popup of its own (a picker's): the rows it has made.
    if (!menu->inherits("QQuickMenu")) {
        auto *list = menu->property("listView").value<QQuickItem *>();
        // A null list ends the loop at once. A ListView returns null for a row it has not created,
        // and such rows are left out, so a position in the result may differ from the row's index.
        for (int i = 0; list && i < list->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            if (entry)
                items << entry;
        }
        return items;
    }
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (entry)
            items << entry;
    }
    return items;
}

QQuickItem *itemOpening(QObject *menu, QObject *submenu)
{
    // An entry without a subMenu, such as a divider, reads as null and so does not match a real
    // submenu.
    for (QQuickItem *entry : menuItems(menu))
        if (entry->property("subMenu").value<QObject *>() == submenu)
            return entry;
    return nullptr;
}

} // namespace Screenshot

ScreenshotView::ScreenshotView(QSize size)
    : m_size(size), m_engine(std::make_unique<QQmlEngine>()), m_window(std::make_unique<QQuickWindow>())
{
    // Equal minimum and maximum sizes keep the window at the requested size, so pictures come out
    // with known dimensions.
    m_window->resize(size);
    m_window->setMinimumSize(size);
    m_window->setMaximumSize(size);
}

ScreenshotView::~ScreenshotView()
{
    // An item's textures go at the next frame of its window: delete the root item, let one more
    // frame pass, then end the window, the engine and what they left for deleteLater.
    if (qobject_cast<QQuickItem *>(m_root.data())) {
        // m_root is a QPointer and turns null here, so the later delete does nothing for an item
        // root. That later delete serves a root that is a window or another kind of object.
        delete m_root.data();
        if (m_window->isExposed()) {
            bool swapped = false;
            QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(), [&swapped] { swapped = true; });
            m_window->update();
            PeerTools::waitFor([&] { return swapped; }, 1000);
        }
    }
    m_window.reset();
    delete m_root.data();
    // The engine goes after the objects it made, as their bindings and JavaScript depend on it.
    m_engine.reset();
    // Deferred deletes normally wait for an event loop, which may not run again before the next
    // test, so they are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickWindow &ScreenshotView::window()
{
    if (auto *own = qobject_cast<QQuickWindow *>(m_root.data()))
        return *own;
    return *m_window;
}

Expected<void, PeerError> ScreenshotView::load(const QByteArray &qml, const QVariantMap &initialProperties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/screenshot/View.qml")));
    return create(component, initialProperties);
}

Expected<void, PeerError> ScreenshotView::load(const QUrl &url, const QVariantMap &initialProperties)
{
    QQmlComponent component(m_engine.get(), url);
    return create(component, initialProperties);
}

Expected<void, PeerError> ScreenshotView::create(QQmlComponent &component, const QVariantMap &initialProperties)
{
    if (component.isError())
        return peerFailure(componentErrors(component));
    // The properties are set before creation completes, so required properties are filled and
    // Component.onCompleted sees the given values.
    QObject *object = component.createWithInitialProperties(initialProperties);
    if (!object)
        return peerFailure(componentErrors(component));
    // The old root goes once its successor exists, so a load that fails to compile or create
    // leaves the earlier view in place.
    delete m_root.data();
    m_root = object;
    if (auto *window = qobject_cast<QQuickWindow *>(object)) {
        window->resize(m_size);
        return {};
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return peerFailure(QStringLiteral("the loaded root is neither an item nor a window"));
    // This sets the visual parent, without which the item would not be drawn. Deleting the object
    // stays the task of m_root.
    item->setParentItem(m_window->contentItem());
    item->setSize(QSizeF(m_size));
    // The item is the context object of both connections, so they end when a later load deletes it
    // and the lambdas never touch a dead item.
    QObject::connect(m_window->contentItem(), &QQuickItem::widthChanged, item,
                     [item, content = m_window->contentItem()] { item->setWidth(content->width()); });
    QObject::connect(m_window->contentItem(), &QQuickItem::heightChanged, item,
                     [item, content = m_window->contentItem()] { item->setHeight(content->height()); });
    return {};
}

Expected<QImage, PeerError> ScreenshotView::take(const QString &name, int timeoutMs)
{
    auto image = Screenshot::grab(window(), timeoutMs);
    if (!image)
        return image;
    // A picture that cannot be written counts as a failure, even though the grab itself worked.
    if (const auto saved = Screenshot::save(*image, name); !saved)
        return peerFailure(saved.error());
    return image;
}
