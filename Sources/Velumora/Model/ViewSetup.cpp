/*
 * Registers an import path and two image providers on a QML engine, and finds the artwork provider
 * again by its name.
 */
#include "Velumora/Model/ViewSetup.h"

#include "Velumora/Model/ArtworkImageProvider.h"
#include "Velumora/Model/SymbolImageProvider.h"

#include <QQmlEngine>

namespace ViewSetup {

void prepare(QQmlEngine &engine)
{
    // Qt 6.4 does not look in the compiled-in module folder by itself.
    if (!engine.importPathList().contains(QStringLiteral("qrc:/qt/qml")))
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine owns a provider once it is added. One already present is kept, so a second
    // prepare does not invalidate a pointer handed out by artwork().
    if (!engine.imageProvider(QLatin1String(SymbolImageProvider::providerName)))
        engine.addImageProvider(QLatin1String(SymbolImageProvider::providerName), new SymbolImageProvider);
    if (!engine.imageProvider(QLatin1String(ArtworkImageProvider::providerName)))
        engine.addImageProvider(QLatin1String(ArtworkImageProvider::providerName), new ArtworkImageProvider);
}

ArtworkImageProvider *artwork(QQmlEngine &engine)
{
    return dynamic_cast<ArtworkImageProvider *>(engine.imageProvider(QLatin1String(ArtworkImageProvider::providerName)));
}

} // namespace ViewSetup
