/*
 * Answers the General tab by asking the hooks at each read, so no setting is copied here and the
 * signals only tell the views to read again. Each engine has one object, made by whichever of
 * forEngine and create comes first and returned by the other. A change of language announces the
 * closing texts as well, since the note is translated when read.
 */
#include "Velumora/App/Shell/ShellSettings.h"

#include "Velumora/App/Shell/InterfaceLanguage.h"
#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

ShellSettings::ShellSettings(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool ShellSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange) {
        Q_EMIT languageChanged();
        Q_EMIT closingChanged();
    }
    return QObject::eventFilter(watched, event);
}

ShellSettings *ShellSettings::forEngine(QQmlEngine &engine)
{
    // The object is the engine's direct child, which makes it findable here without a separate
    // registry and ends its life with the engine's.
    if (auto *made = engine.findChild<ShellSettings *>(QString(), Qt::FindDirectChildrenOnly))
        return made;
    return new ShellSettings(&engine);
}

ShellSettings *ShellSettings::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    (void)scriptEngine;
    ShellSettings *settings = forEngine(*engine);
    // The parent already owns the object, so QML must not delete it as well.
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

QString ShellSettings::closeNoteFor(bool keepRunningInTray, bool trayAvailable)
{
    // Asked first, because without a tray the setting changes nothing: even with keepRunningInTray
    // on, the note says that closing quits.
    if (!trayAvailable)
        return Localization::text("На цьому робочому столі немає трею, тож коли вікно закрите, Velumora завершує роботу.");
    if (keepRunningInTray)
        return Localization::text("Радіо гратиме далі, а Velumora лишиться в треї. Вікно повернеться, коли ви натиснете на її значок.");
    return Localization::text("Коли вікно закрите, Velumora завершує роботу й радіо замовкає.");
}

void ShellSettings::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
    // Views that read the values before the hooks came hold the defaults, so both groups are
    // announced.
    Q_EMIT languageChanged();
    Q_EMIT closingChanged();
}

QStringList ShellSettings::languageCodes()
{
    return InterfaceLanguage::codes();
}

QStringList ShellSettings::languageNames()
{
    QStringList names;
    for (const QString &code : InterfaceLanguage::codes())
        names << InterfaceLanguage::name(code);
    return names;
}

QString ShellSettings::language() const
{
    const std::optional<QString> chosen = m_hooks.language ? m_hooks.language() : std::nullopt;
    return chosen.value_or(QString());
}

QStringList ShellSettings::languageChoices()
{
    return QStringList{Localization::text("Як у системі")} + languageNames();
}

int ShellSettings::languageIndex() const
{
    const QString chosen = language();
    // Entry 0 is the system's language, so the codes are shifted by one: the code at position 2 is
    // entry 3. A stored code that is not offered gives -1 + 1 = 0, the system's entry.
    return chosen.isEmpty() ? 0 : int(languageCodes().indexOf(chosen)) + 1;
}

void ShellSettings::chooseLanguageAt(int index)
{
    const QStringList codes = languageCodes();
    // The shift undone: entry 1 is codes.at(0). Entry 0, a negative one or one past the end
    // becomes an empty code, which chooseLanguage takes as the system's language.
    chooseLanguage(index >= 1 && index <= codes.size() ? codes.at(index - 1) : QString());
}

bool ShellSettings::keepRunningInTray() const
{
    return m_hooks.keepRunningInTray ? m_hooks.keepRunningInTray() : true;
}

void ShellSettings::setKeepRunningInTray(bool on)
{
    const bool before = keepRunningInTray();
    if (m_hooks.setKeepRunningInTray)
        m_hooks.setKeepRunningInTray(on);
    // Compared with what the hook reads back, not with the value asked for, so a setting that did
    // not change announces nothing.
    if (keepRunningInTray() != before)
        Q_EMIT closingChanged();
}

bool ShellSettings::trayAvailable() const
{
    return m_hooks.trayAvailable && m_hooks.trayAvailable();
}

void ShellSettings::chooseLanguage(const QString &code)
{
    // Only an offered code; anything else means the system's language.
    const std::optional<QString> choice = languageCodes().contains(code) ? std::optional<QString>(code) : std::nullopt;
    const QPointer<ShellSettings> self(this);
    // The choice is captured by value, as the caller's string may be gone when this runs. The hook
    // is looked up only then, too.
    QTimer::singleShot(0, this, [self, choice] {
        if (!self || !self->m_hooks.switchLanguage)
            return;
        self->m_hooks.switchLanguage(choice);
        // The hook reports no result, so the views read the choice again whatever came of it.
        Q_EMIT self->languageChanged();
        Q_EMIT self->closingChanged();
    });
}

void ShellSettings::refresh()
{
    Q_EMIT closingChanged();
}
