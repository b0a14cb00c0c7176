/*
 * Lists the built-in interface languages and picks the one in effect. codes() takes them from the
 * names of the translation files in the resources; resolve() returns an explicit choice, or else
 * tries match() on the system's languages in order. Comparisons use normalized(), but the code
 * handed back keeps the spelling of the offered list.
 */
#include "VelumoraCore/LanguageChoice.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Compiled translations are named <part>_<language>.qm.
const QRegularExpression &translationName()
{
    // "app_en.qm" gives "en" and "app_pt_BR.qm" gives "pt_BR"; the part before the first
    // underscore holds no underscore itself.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]+_([a-z]{2,3}(?:_[A-Za-z0-9]+)?)\\.qm$"));
    return pattern;
}

// "en_GB" and "en-gb" alike: lower case, hyphens.
QString normalized(const QString &code)
{
    return code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString languageOf(const QString &code)
{
    return normalized(code).section(QLatin1Char('-'), 0, 0);
}

} // namespace

QStringList LanguageChoice::codes()
{
    QStringList found{QLatin1String(sourceLanguage)};
    const QStringList files = QDir(QStringLiteral(":/Resources/Localization")).entryList({QStringLiteral("*.qm")}, QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch matched = translationName().match(file);
        if (matched.hasMatch() && !found.contains(matched.captured(1)))
            found << matched.captured(1);
    }
    found.sort();
    return found;
}

std::optional<QString> LanguageChoice::match(const QVariant &stored, const QStringList &codes)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString wanted = normalized(stored.toString());
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString &code : codes)
        if (normalized(code) == wanted)
            return code;
    // Runs only after the whole list was tried for the full code, so "pt_BR" wins over "pt"
    // whatever their order. An offered code with a region is not found through its language: "pt"
    // does not match "pt_BR".
    for (const QString &code : codes)
        if (normalized(code) == languageOf(wanted))
            return code;
    return std::nullopt;
}

QString LanguageChoice::resolve(const std::optional<QString> &choice, const QStringList &systemLanguages, const QStringList &codes)
{
    if (choice)
        return *choice;
    bool namesALanguage = false;
    for (const QString &language : systemLanguages) {
        if (const std::optional<QString> matched = match(QVariant(language), codes))
            return *matched;
        const QString spoken = languageOf(language);
        // The "C" and "POSIX" locales name no language, so they alone do not lead to English.
        namesALanguage = namesALanguage || (!spoken.isEmpty() && spoken != QLatin1String("c") && spoken != QLatin1String("posix"));
    }
    // A listener of another language reads English sooner than Ukrainian; a system that names no
    // language at all gets the program's own texts.
    if (namesALanguage)
        if (const std::optional<QString> english = match(QVariant(QStringLiteral("en")), codes))
            return *english;
    return QLatin1String(sourceLanguage);
}
