#include "Velumora/App/PageLeftTrim.h"

#include "Platform/HeapTrim.h"

PageLeftTrim::PageLeftTrim(QObject *parent) : QObject(parent)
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
    HeapTrim::returnFreePages();
    if (onTrimmed)
        onTrimmed();
}
