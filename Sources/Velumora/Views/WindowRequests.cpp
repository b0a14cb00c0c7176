#include "Velumora/Views/WindowRequests.h"

#include <QQmlEngine>

WindowRequests *WindowRequests::forEngine(QQmlEngine &engine)
{
    if (auto *made = engine.findChild<WindowRequests *>(QString(), Qt::FindDirectChildrenOnly))
        return made;
    return new WindowRequests(&engine);
}

WindowRequests *WindowRequests::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    (void)scriptEngine;
    WindowRequests *requests = forEngine(*engine);
    // The engine keeps it; QML must not delete it with a script's garbage.
    QJSEngine::setObjectOwnership(requests, QJSEngine::CppOwnership);
    return requests;
}
