/*
 * Decides the interface language from the stored choice and the system's languages, and installs
 * it. The rules for matching and resolving come from LanguageChoice; the setting is reached
 * through its read and write functions. m_current holds what was last installed, and switchTo
 * compares against it, so apply belongs before the first switch.
 */
#include "Velumora/App/Shell/InterfaceLanguage.h"

#include "VelumoraCore/LanguageChoice.h"
#include "VelumoraCore/Localization.h"

#include <QDir>
#include <QLocale>
#include <QQmlEngine>

#include <unicode/uloc.h>

QStringList InterfaceLanguage::codes()
{
    return LanguageChoice::codes();
}

std::optional<QString> InterfaceLanguage::match(const QVariant &stored, const QStringList &codes)
{
    return LanguageChoice::match(stored, codes);
}

QString InterfaceLanguage::resolve(const std::optional<QString> &choice, const QStringList &systemLanguages,
                                   const QStringList &codes)
{
    return LanguageChoice::resolve(choice, systemLanguages, codes);
}

QString InterfaceLanguage::name(const QString &code)
{
    // Qt names languages by their locale ("American English"); the language alone is ICU's.
    const QByteArray id = code.toUtf8();
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // The code is given both as the language to name and as the language to name it in, so "uk"
    // gives "українська". On failure the code itself serves as the name.
    const int32_t length = uloc_getDisplayName(id.constData(), id.constData(), buffer, int32_t(std::size(buffer)), &status);
    QString text = U_SUCCESS(status) && length > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length) : code;
    if (text.isEmpty())
        return text;
    // A first character outside the basic plane takes two UTF-16 units, which must not be split.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return QLocale(code).toUpper(text.left(first)) + text.mid(first);
}

// override() reads m_setting, so that member has to be initialised first.
InterfaceLanguage::InterfaceLanguage(Setting setting) : m_setting(std::move(setting)), m_overrideAtLaunch(override()) {}

std::optional<QString> InterfaceLanguage::override() const
{
    return m_setting.read ? match(m_setting.read(), codes()) : std::nullopt;
}

void InterfaceLanguage::setOverride(const std::optional<QString> &code)
{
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
    setOverride(code);
    const QString wanted = inEffect();
    // The choice is stored even so: picking "uk" explicitly while "uk" is already in effect saves
    // it but retranslates nothing.
    if (wanted == m_current)
        return false;
    install(wanted);
    // The new translation must be installed by now, because retranslate evaluates the QML texts
    // again at once.
    if (engine)
        engine->retranslate();
    if (onSwitched)
        onSwitched();
    return true;
}
