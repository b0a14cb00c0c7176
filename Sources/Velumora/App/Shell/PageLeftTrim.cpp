#include "Velumora/App/Shell/PageLeftTrim.h"

#include "Platform/HeapTrim.h"

#include <QtQuick/private/qquickpixmapcache_p.h>

PageLeftTrim::PageLeftTrim(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(delay);
    connect(&m_wait, &QTimer::timeout, this, &PageLeftTrim::trim);
}

void PageLeftTrim::pageLeft()
{
    m_wait.start();
}

void PageLeftTrim::trim()
{
    if (m_engine)
        m_engine->collectGarbage();
    // The left page's pictures: Qt Quick keeps the ones no item shows for minutes.
    QQuickPixmap::purgeCache();
    HeapTrim::returnFreePages();
    if (onTrimmed)
        onTrimmed();
}
