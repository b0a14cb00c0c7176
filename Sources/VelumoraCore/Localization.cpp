#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <memory>
#include <vector>

namespace Localization {

namespace {
// The translators installed for the current language, one per translation file.
std::vector<std::unique_ptr<QTranslator>> &installedTranslators()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}
} // namespace

bool install(const QString &language)
{
    auto &translators = installedTranslators();
    for (auto &translator : translators)
        QCoreApplication::removeTranslator(translator.get());
    translators.clear();
    if (language.isEmpty() || language == QLatin1String("uk"))
        return true;
    // Each part of the program keeps its texts in a file of its own: <part>_<language>.qm.
    const QDir folder(QStringLiteral(":/Resources/Localization"));
    const QStringList files = folder.entryList({QStringLiteral("*_") + language + QStringLiteral(".qm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(folder.filePath(file))) {
            QCoreApplication::installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
    }
    return !translators.empty();
}

QString text(const char *ukrainianKey)
{
    return QCoreApplication::translate(context, ukrainianKey);
}

} // namespace Localization
