#include "VelumoraWidget/Views/WidgetAutostart.h"

#include "VelumoraCore/WidgetShared.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

WidgetAutostart::WidgetAutostart(QString folder, QObject *parent)
    : QObject(parent),
      m_folder(folder.isEmpty()
                   ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("autostart"))
                   : std::move(folder))
{
}

QString WidgetAutostart::entryPath() const
{
    return QDir(m_folder).filePath(QLatin1String(WidgetShared::appID) + QStringLiteral(".Widget.desktop"));
}

bool WidgetAutostart::enabled() const
{
    return QFile::exists(entryPath());
}

void WidgetAutostart::setEnabled(bool enabled)
{
    if (enabled == this->enabled())
        return;
    if (enabled) {
        QDir().mkpath(m_folder);
        QSaveFile file(entryPath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Velumora Widget\n"
                   "Exec=velumora-widget\n"
                   "Icon=org.velumora.Velumora\n"
                   "Terminal=false\n"
                   "NoDisplay=true\n");
        if (!file.commit())
            return;
    } else if (!QFile::remove(entryPath())) {
        return;
    }
    Q_EMIT enabledChanged();
}
