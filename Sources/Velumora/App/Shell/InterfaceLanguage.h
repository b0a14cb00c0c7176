#pragma once

// The interface language the listener chose inside the program, instead of following the
// system's. The choice is the program's own setting; it takes effect at once: the translations
// are swapped and the views retranslated in place, and then the program does what it would do
// after starting anew in that language (resume the station, show the Settings window again).

#include "VelumoraCore/LanguageChoice.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QQmlEngine;

class InterfaceLanguage {
public:
    // The setting: a language code ("en"), absent when the program follows the system.
    static constexpr const char *settingKey = LanguageChoice::settingKey;
    // Ukrainian: the program's texts are written in it, so it needs no translations.
    static constexpr const char *sourceLanguage = LanguageChoice::sourceLanguage;

    // How the setting is read and written; an invalid value removes it.
    struct Setting {
        std::function<QVariant()> read;
        std::function<void(const QVariant &value)> write;
    };

    // The languages offered, sorted: Ukrainian and each language with translations built in.
    [[nodiscard]] static QStringList codes();
    // The offered code a stored value stands for: the same code, or the one of its language
    // ("en-GB" → "en"); none for a missing value, another type or a language not offered.
    [[nodiscard]] static std::optional<QString> match(const QVariant &stored, const QStringList &codes);
    // The language in effect: the choice, else the first of the system's languages that is
    // offered, else Ukrainian.
    [[nodiscard]] static QString resolve(const std::optional<QString> &choice, const QStringList &systemLanguages,
                                         const QStringList &codes);
    // The language's name in that language, its first letter upper-cased ("Українська",
    // "English"); the code itself, so upper-cased, for a language unknown here.
    [[nodiscard]] static QString name(const QString &code);

    // Reads the choice in force at launch and keeps it (overrideAtLaunch).
    explicit InterfaceLanguage(Setting setting);

    [[nodiscard]] std::optional<QString> override() const;
    void setOverride(const std::optional<QString> &code);
    [[nodiscard]] const std::optional<QString> &overrideAtLaunch() const { return m_overrideAtLaunch; }

    // The language whose texts are installed; empty before apply().
    [[nodiscard]] const QString &current() const { return m_current; }

    // At launch: installs the translations of the language in effect and gives its code.
    QString apply();

    // Stores the choice (none: follow the system) and, when that changes the language in effect,
    // installs its translations, retranslates the engine's bindings and runs onSwitched. True
    // when the language changed.
    bool switchTo(const std::optional<QString> &code, QQmlEngine *engine);

    // What follows a change of language: resume the station and show the Settings window.
    std::function<void()> onSwitched;
    // The system's languages in order of preference ("uk-UA", "en-US").
    std::function<QStringList()> systemLanguages;

private:
    [[nodiscard]] QString inEffect() const;
    void install(const QString &code);

    Setting m_setting;
    std::optional<QString> m_overrideAtLaunch;
    QString m_current;
};
