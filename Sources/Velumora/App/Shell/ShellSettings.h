#pragma once

// The shell's settings for the General tab: the interface language (switched in place) and what
// closing the last window does (keep running in the tray where there is one, else quit). One per
// QML engine; the program hands it its language and settings. Without them (a window made alone)
// it offers the languages and changes nothing.
//
//     ComboBox { model: ShellSettings.languageNames; onActivated: ShellSettings.chooseLanguage(...) }

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

class ShellSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The languages offered, and each one's name in that language.
    Q_PROPERTY(QStringList languageCodes READ languageCodes CONSTANT)
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    // The chosen language's code; empty while the program follows the system.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // The picker's entries: the system's language, then each language by its own name; and the
    // entry of the choice.
    Q_PROPERTY(QStringList languageChoices READ languageChoices NOTIFY languageChanged)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY languageChanged)
    Q_PROPERTY(bool keepRunningInTray READ keepRunningInTray WRITE setKeepRunningInTray NOTIFY closingChanged)
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY closingChanged)
    Q_PROPERTY(QString closeNote READ closeNote NOTIFY closingChanged)

public:
    struct Hooks {
        // The stored choice; none follows the system.
        std::function<std::optional<QString>()> language;
        // Stores the choice and switches the interface to it.
        std::function<void(const std::optional<QString> &code)> switchLanguage;
        std::function<bool()> keepRunningInTray;
        std::function<void(bool on)> setKeepRunningInTray;
        std::function<bool()> trayAvailable;
    };

    [[nodiscard]] static ShellSettings *forEngine(QQmlEngine &engine);
    static ShellSettings *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    // The note under the tray switch, translated at the current locale.
    [[nodiscard]] static QString closeNoteFor(bool keepRunningInTray, bool trayAvailable);

    void setHooks(Hooks hooks);

    [[nodiscard]] static QStringList languageCodes();
    [[nodiscard]] static QStringList languageNames();
    [[nodiscard]] QString language() const;
    [[nodiscard]] static QStringList languageChoices();
    [[nodiscard]] int languageIndex() const;
    [[nodiscard]] bool keepRunningInTray() const;
    void setKeepRunningInTray(bool on);
    [[nodiscard]] bool trayAvailable() const;
    [[nodiscard]] QString closeNote() const { return closeNoteFor(keepRunningInTray(), trayAvailable()); }

    // An offered code, or empty for the system's language. The switch comes once the click that
    // chose it is through, so that the control is not rebuilt under it.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    // The same by the picker's entry.
    Q_INVOKABLE void chooseLanguageAt(int index);
    // Reads the tray's availability and the settings again (the tab shows).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void languageChanged();
    void closingChanged();

protected:
    // The texts made here follow the interface language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ShellSettings(QObject *parent);

    Hooks m_hooks;
};
