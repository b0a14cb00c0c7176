#include "VelumoraWidget/Views/WidgetLanguage.h"

#include "Platform/UserDefaults.h"
#include "VelumoraCore/LanguageChoice.h"
#include "VelumoraCore/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

WidgetLanguage::WidgetLanguage(QString settingsFile, QObject *parent)
    : QObject(parent), m_settingsFile(settingsFile.isEmpty() ? UserDefaults::suitePath() : std::move(settingsFile))
{
    // The program writes its settings by renaming a new file over the old one, which the folder sees.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watch();
        if (refresh())
            Q_EMIT changed();
    });
    watch();
}

bool WidgetLanguage::refresh()
{
    const QStringList codes = LanguageChoice::codes();
    // Read only: the widget never writes the program's settings.
    const UserDefaults settings(m_settingsFile);
    const std::optional<QJsonValue> stored = settings.object(QLatin1String(LanguageChoice::settingKey));
    const QString wanted = LanguageChoice::resolve(LanguageChoice::match(stored ? stored->toVariant() : QVariant(), codes),
                                                   QLocale::system().uiLanguages(), codes);
    if (wanted == m_current)
        return false;
    Localization::install(wanted);
    m_current = wanted;
    return true;
}

void WidgetLanguage::watch()
{
    // The folder may not be there before the program first runs: then its parent is watched.
    const QString folder = QFileInfo(m_settingsFile).absolutePath();
    const QString watched = QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath();
    if (!m_watcher.directories().contains(watched))
        m_watcher.addPath(watched);
}
