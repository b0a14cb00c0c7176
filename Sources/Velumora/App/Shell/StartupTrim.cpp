#include "Velumora/App/Shell/StartupTrim.h"

#include "Platform/HeapTrim.h"

#include <QtQuick/private/qquickpixmapcache_p.h>

StartupTrim::StartupTrim(QQuickWindow *window, QQmlEngine *engine, ResidentPages::Files files, std::chrono::milliseconds delay,
                         QObject *parent)
    : QObject(parent), m_engine(engine), m_files(std::move(files))
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(delay);
    connect(&m_wait, &QTimer::timeout, this, &StartupTrim::trim);
    // Counted from the first frame: a window made hidden (in the tray) has read no drawing code yet.
    connect(window, &QQuickWindow::frameSwapped, &m_wait, qOverload<>(&QTimer::start), Qt::SingleShotConnection);
}

void StartupTrim::trim()
{
    if (m_engine)
        m_engine->collectGarbage();
    QQuickPixmap::purgeCache();
    HeapTrim::returnFreePages();
    const std::uint64_t handedBack = ResidentPages::handBack(m_files);
    if (onTrimmed)
        onTrimmed(handedBack);
}
