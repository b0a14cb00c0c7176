#include "Support/FFmpeg.h"

#include <QProcess>
#include <QStandardPaths>

namespace FFmpeg {

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

QString run(const QStringList &arguments, const QString &workingDirectory)
{
    const QString path = program();
    if (path.isEmpty())
        return QString::fromLatin1(missing);
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                    QStringLiteral("error"), QStringLiteral("-y")}
                            + arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("ffmpeg did not finish: ") + arguments.join(u' ');
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString error = QString::fromUtf8(process.readAllStandardError());
        return error.isEmpty() ? QStringLiteral("ffmpeg failed") : error;
    }
    return {};
}

} // namespace FFmpeg
