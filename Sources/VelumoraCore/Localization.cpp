#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace Localization {

namespace {
// Views look their texts up under their own file's name (QML's qsTr); the program keeps every text
// under one context, so a text not found under the asked context is looked up under ours.
class ProgramTranslator final : public QTranslator {
public:
    QString translate(const char *askedContext, const char *sourceText, const char *disambiguation, int n) const override
    {
        QString found = QTranslator::translate(askedContext, sourceText, disambiguation, n);
        if (found.isEmpty() && qstrcmp(askedContext, context) != 0)
            found = QTranslator::translate(context, sourceText, disambiguation, n);
        return found;
    }
};

// The translators installed for the current language, one per translation file.
std::vector<std::unique_ptr<ProgramTranslator>> &installedTranslators()
{
    static std::vector<std::unique_ptr<ProgramTranslator>> translators;
    return translators;
}

// Qt's own texts (the file and folder choosers, the message boxes' buttons): the system's "qt"
// catalogue for the language, which brings qtbase, qtdeclarative and the others with it.
std::unique_ptr<QTranslator> &qtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString &installedLanguage()
{
    static QString language;
    return language;
}

void installQtTexts(const QString &language)
{
    auto &translator = qtTranslator();
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    if (language.isEmpty())
        return;
    auto loaded = std::make_unique<QTranslator>();
    if (loaded->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(loaded.get());
        translator = std::move(loaded);
    }
}
} // namespace

bool install(const QString &language)
{
    auto &translators = installedTranslators();
    for (auto &translator : translators)
        QCoreApplication::removeTranslator(translator.get());
    translators.clear();
    // Installed first, so that the program's own texts are looked up before Qt's.
    installQtTexts(language);
    installedLanguage() = language;
    if (language.isEmpty())
        return true;
    // Each part of the program keeps its texts in a file of its own: <part>_<language>.qm. The
    // Ukrainian keys are the texts themselves; only their forms for a count have a file.
    const bool source = language == QLatin1String("uk");
    const QDir folder(QStringLiteral(":/Resources/Localization"));
    const QStringList files = folder.entryList({QStringLiteral("*_") + language + QStringLiteral(".qm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        auto translator = std::make_unique<ProgramTranslator>();
        if (translator->load(folder.filePath(file))) {
            QCoreApplication::installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
    }
    return source || !translators.empty();
}

QString installed()
{
    return installedLanguage();
}

QString text(const char *ukrainianKey)
{
    return QCoreApplication::translate(context, ukrainianKey);
}

} // namespace Localization
