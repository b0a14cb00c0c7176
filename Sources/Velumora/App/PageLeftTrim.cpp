/*
 * Restarts a single timer at each page left, so quick page changes share one trim.
 */
#include "Velumora/App/PageLeftTrim.h"

#include "Platform/HeapTrim.h"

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
    // Collected first, so that the memory this frees can go back too.
    if (m_engine)
        m_engine->collectGarbage();
    HeapTrim::returnFreePages();
    if (onTrimmed)
        onTrimmed();
}
