/*
 * Decides which language the interface uses, installs it and switches it while the program runs.
 * The choice comes from the stored setting if it matches an available translation, then from the
 * system's languages in order, then from English or the source language. apply() installs the
 * result and remembers it in m_current. switchTo() stores a new choice, works out the result again
 * and compares it with m_current, so apply() should come first.
 */
#include "Velumora/App/InterfaceLanguage.h"

#include "VelumoraCore/Localization.h"

#include <QDir>
#include <QLocale>
#include <QQmlEngine>
#include <QRegularExpression>

#include <unicode/uloc.h>

namespace {

// Compiled translations are named <part>_<language>.qm.
const QRegularExpression &translationName()
{
    // The capture is the language with an optional region or script: "app_uk.qm" gives "uk" and
    // "app_pt_BR.qm" gives "pt_BR". The part's name cannot contain an underscore.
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
    // The part before the first hyphen: "pt_BR" gives "pt".
    return normalized(code).section(QLatin1Char('-'), 0, 0);
}

} // namespace

QStringList InterfaceLanguage::codes()
{
    // The source language is listed even when no compiled file exists for it.
    QStringList found{QLatin1String(sourceLanguage)};
    const QStringList files = QDir(QStringLiteral(":/Resources/Localization")).entryList({QStringLiteral("*.qm")}, QDir::Files);
    for (const QString &file : files) {
        const QRegularExpressionMatch matched = translationName().match(file);
        // Several parts may be translated into the same language, which must be listed once.
        if (matched.hasMatch() && !found.contains(matched.captured(1)))
            found << matched.captured(1);
    }
    found.sort();
    return found;
}

std::optional<QString> InterfaceLanguage::match(const QVariant &stored, const QStringList &codes)
{
    // A missing setting or one of another type counts as no choice.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString wanted = normalized(stored.toString());
    if (wanted.isEmpty())
        return std::nullopt;
    // Exact matches are tried over the whole list first, so "pt-BR" finds "pt_BR" even when "pt"
    // stands before it.
    for (const QString &code : codes)
        if (normalized(code) == wanted)
            return code;
    // Then the bare language: "en-GB" finds "en". It does not work the other way: "pt" does not
    // find "pt_BR".
    for (const QString &code : codes)
        if (normalized(code) == languageOf(wanted))
            return code;
    return std::nullopt;
}

QString InterfaceLanguage::resolve(const std::optional<QString> &choice, const QStringList &systemLanguages,
                                   const QStringList &codes)
{
    if (choice)
        return *choice;
    bool namesALanguage = false;
    // The system's order is its preference. With "en" and "uk" available, "de-DE, uk-UA" gives
    // "uk", while "de-DE" alone ends at English below.
    for (const QString &language : systemLanguages) {
        if (const std::optional<QString> matched = match(QVariant(language), codes))
            return *matched;
        const QString spoken = languageOf(language);
        // "C" and "POSIX" are locale names that stand for no language, so they do not lead to
        // English.
        namesALanguage = namesALanguage || (!spoken.isEmpty() && spoken != QLatin1String("c") && spoken != QLatin1String("posix"));
    }
    // A listener of another language reads English sooner than Ukrainian; a system that names no
    // language at all gets the program's own texts.
    if (namesALanguage)
        if (const std::optional<QString> english = match(QVariant(QStringLiteral("en")), codes))
            return *english;
    return QLatin1String(sourceLanguage);
}

QString InterfaceLanguage::name(const QString &code)
{
    // Qt names languages by their locale ("American English"); the language alone is ICU's.
    const QByteArray id = code.toUtf8();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // The code is passed twice, as the language to name and the language to name it in, so each
    // language appears in its own words.
    const int32_t length = uloc_getDisplayName(id.constData(), id.constData(), buffer, int32_t(std::size(buffer)), &status);
    // A failure, including a name too long for the buffer, shows the code itself.
    QString text = U_SUCCESS(status) && length > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length) : code;
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two UTF-16 units, which must not be split.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // Capitalised by the language's own rules, as Turkish turns "i" into a dotted capital.
    return QLocale(code).toUpper(text.left(first)) + text.mid(first);
}

// override() reads m_setting, so that member must be declared before m_overrideAtLaunch.
InterfaceLanguage::InterfaceLanguage(Setting setting) : m_setting(std::move(setting)), m_overrideAtLaunch(override()) {}

std::optional<QString> InterfaceLanguage::override() const
{
    // A stored language without a translation counts as no override.
    return m_setting.read ? match(m_setting.read(), codes()) : std::nullopt;
}

void InterfaceLanguage::setOverride(const std::optional<QString> &code)
{
    // No choice is written as an invalid QVariant.
    if (m_setting.write)
        m_setting.write(code ? QVariant(*code) : QVariant());
}

QString InterfaceLanguage::inEffect() const
{
    return resolve(override(), systemLanguages ? systemLanguages() : QLocale::system().uiLanguages(), codes());
}

void InterfaceLanguage::install(const QString &code)
{
    Localization::install(code);
    m_current = code;
}

QString InterfaceLanguage::apply()
{
    install(inEffect());
    return m_current;
}

bool InterfaceLanguage::switchTo(const std::optional<QString> &code, QQmlEngine *engine)
{
    // Stored first, because inEffect() reads the setting back.
    setOverride(code);
    const QString wanted = inEffect();
    // The choice is kept even when the language stays the same, as when the system's language is
    // now chosen explicitly.
    if (wanted == m_current)
        return false;
    // The new texts must be installed before the engine evaluates its translated bindings again;
    // onSwitched runs last, when both are done.
    install(wanted);
    if (engine)
        engine->retranslate();
    if (onSwitched)
        onSwitched();
    return true;
}
