#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QTranslator>

namespace Localization {

bool install(const QString &language)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (language.isEmpty() || language == QLatin1String("uk"))
        return true;
    auto translator = new QTranslator;
    if (!translator->load(QStringLiteral(":/Resources/Localization/velumora_") + language + QStringLiteral(".qm"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QString text(const char *ukrainianKey)
{
    return QCoreApplication::translate(context, ukrainianKey);
}

} // namespace Localization
