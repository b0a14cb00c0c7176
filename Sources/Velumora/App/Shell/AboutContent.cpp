/*
 * Supplies the About window's texts, links and release notes. The notes are loaded for the current
 * language and kept, while labels and links are worked out at each read. An event filter on the
 * application notices a language change and queues a reload, which then signals both groups of
 * properties.
 */
#include "Velumora/App/Shell/AboutContent.h"

#include "VelumoraCore/Updates/SiteLinks.h"

#include <QCoreApplication>
#include <QEvent>

// m_folder must stay declared before m_notes in the class, because loading the notes here already
// reads it.
AboutContent::AboutContent(QObject *parent)
    : QObject(parent), m_notes(ReleaseNotes::bundled(SiteLinks::currentLanguage(), m_folder))
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool AboutContent::eventFilter(QObject *watched, QEvent *event)
{
    // A new interface language: read again once the switch is through, the locale the notes and
    // links follow included (the program sets it right after the translation).
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        QMetaObject::invokeMethod(this, &AboutContent::languageChanged, Qt::QueuedConnection);
    // The event is only watched, never consumed, so the application still handles it.
    return QObject::eventFilter(watched, event);
}

void AboutContent::languageChanged()
{
    m_notes = ReleaseNotes::bundled(SiteLinks::currentLanguage(), m_folder);
    Q_EMIT notesChanged();
    Q_EMIT textsChanged();
}

QString AboutContent::versionText(const BuildInfo &build)
{
    const QString dash = QStringLiteral("\u2014");
    // Both values go into one arg call, so a percent sign in the version is not taken for a
    // placeholder. Version 1.4 without a build gives "Версія 1.4 (—)".
    return QCoreApplication::translate("Velumora", "Версія %1 (%2)").arg(build.version.value_or(dash), build.build.value_or(dash));
}

void AboutContent::setNotesFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    m_notes = ReleaseNotes::bundled(SiteLinks::currentLanguage(), m_folder);
    Q_EMIT notesChanged();
}

QString AboutContent::authorLabel()
{
    return QCoreApplication::translate("Velumora", "Створено:");
}

QString AboutContent::authorName()
{
    return QCoreApplication::translate("Velumora", "Команда Velumora");
}

QUrl AboutContent::siteLink()
{
    return SiteLinks::site(SiteLinks::currentLanguage());
}

QUrl AboutContent::appPageLink()
{
    return SiteLinks::appPage(SiteLinks::currentLanguage());
}

QString AboutContent::copyright()
{
    return QStringLiteral("\u00A9 2026 ") + authorName();
}
