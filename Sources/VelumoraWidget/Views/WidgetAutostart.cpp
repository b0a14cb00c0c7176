/*
 * Treats the desktop file itself as the setting: enabled() asks the disk on every call, and
 * setEnabled() creates or deletes the file, so a change made outside the widget is seen too. Both
 * go through entryPath(), which keeps the tested and the written file the same.
 */
#include "VelumoraWidget/Views/WidgetAutostart.h"

#include "VelumoraCore/WidgetShared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

WidgetAutostart::WidgetAutostart(QString folder, QString program, QObject *parent)
    : QObject(parent),
      m_folder(folder.isEmpty()
                   ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("autostart"))
                   : std::move(folder)),
      m_program(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
}

QString WidgetAutostart::execArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        // First of two layers, the quoting one: "a$b" becomes "a\$b" here and "a\\$b" after the
        // doubling below, while a single backslash ends up as four.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The key's value is itself a string, whose own escapes come on top; "%" would begin a field code.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    // Has to follow the doubling, or its own backslash would be doubled. A raw line break would
    // end the Exec line early.
    quoted.replace(u'\n', QStringLiteral("\\n"));
    return u'"' + quoted + u'"';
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
        // QSaveFile puts the entry in place only on commit, so a failed write leaves no
        // half-written file.
        QSaveFile file(entryPath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Velumora Widget\n"
                   "Exec="
                   + execArgument(m_program).toUtf8()
                   + "\n"
                     "Icon=org.velumora.Velumora\n"
                     "Terminal=false\n"
                     "NoDisplay=true\n");
        if (!file.commit())
            return;
    } else if (!QFile::remove(entryPath())) {
        return;
    }
    // Reached only once the file was written or removed; a failure stays silent and enabled()
    // keeps its old answer.
    Q_EMIT enabledChanged();
}
