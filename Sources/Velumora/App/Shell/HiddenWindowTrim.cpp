/*
 * Waits until a window has shown nothing for the whole delay, then frees its memory in two steps.
 * Exposure changes start or stop a single-shot timer, and its timeout runs trim, which checks the
 * exposure once more.
 */
#include "Velumora/App/Shell/HiddenWindowTrim.h"

#include "Platform/HeapTrim.h"
#include "Velumora/Views/WindowExposure.h"

#include <QtQuick/private/qquickpixmapcache_p.h>

HiddenWindowTrim::HiddenWindowTrim(QQuickWindow *window, QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_window(window), m_engine(engine), m_exposure(new WindowExposure(this))
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(delay);
    connect(&m_wait, &QTimer::timeout, this, &HiddenWindowTrim::trim);
    connect(m_exposure, &WindowExposure::shownChanged, this, &HiddenWindowTrim::shownChanged);
    m_exposure->setWindow(window);
    // Takes in the present state by hand, so a window that is hidden from the start begins its
    // wait too.
    shownChanged();
}

void HiddenWindowTrim::shownChanged()
{
    if (m_exposure->shown())
        m_wait.stop();
    else if (m_window)
        m_wait.start();
}

void HiddenWindowTrim::trim()
{
    auto *window = qobject_cast<QQuickWindow *>(m_window.data());
    if (!window || m_exposure->shown())
        return;
    window->releaseResources();
    if (m_engine) {
        m_engine->collectGarbage();
        m_engine->trimComponentCache();
    }
    // The scene graph lets go of its nodes on the next sync; the heap is trimmed after it.
    QTimer::singleShot(0, this, [this] {
        // Purged before the heap is trimmed, so the memory of unused pixmaps can go back as well.
        QQuickPixmap::purgeCache();
        HeapTrim::returnFreePages();
        if (onTrimmed)
            onTrimmed();
    });
}
