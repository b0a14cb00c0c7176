#include "Velumora/Model/ViewSetup.h"

#include "Velumora/Model/SymbolImageProvider.h"

#include <QQmlEngine>

namespace ViewSetup {

void prepare(QQmlEngine &engine)
{
    if (!engine.imageProvider(QLatin1String(SymbolImageProvider::providerName)))
        engine.addImageProvider(QLatin1String(SymbolImageProvider::providerName), new SymbolImageProvider);
}

} // namespace ViewSetup
