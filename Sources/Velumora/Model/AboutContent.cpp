#include "Velumora/Model/AboutContent.h"

#include "Velumora/App/AppUpdater.h"
#include "VelumoraCore/Updates/SiteLinks.h"

#include <QCoreApplication>

AboutContent::AboutContent(QObject *parent)
    : QObject(parent), m_notes(ReleaseNotes::bundled(AppUpdater::siteLanguage(), m_folder))
{
}

QString AboutContent::versionText(const BuildInfo &build)
{
    const QString dash = QStringLiteral("\u2014");
    // One arg call fills both places, so a %2 inside the version stays as it is. Version 2.1
    // without a build ends in 2.1 (—).
    return QCoreApplication::translate("Velumora", "Версія %1 (%2)").arg(build.version.value_or(dash), build.build.value_or(dash));
}

void AboutContent::setNotesFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    // Replaced before the signal, so a listener that reads the notes gets the new ones.
    m_notes = ReleaseNotes::bundled(AppUpdater::siteLanguage(), m_folder);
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
    return SiteLinks::site(AppUpdater::siteLanguage());
}

QUrl AboutContent::appPageLink()
{
    return SiteLinks::appPage(AppUpdater::siteLanguage());
}

QString AboutContent::copyright()
{
    return QStringLiteral("\u00A9 2026 ") + authorName();
}
