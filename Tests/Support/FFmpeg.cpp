/*
 * Drives the ffmpeg program in two ways. run() is for a job with an end: it blocks, then turns the
 * result into a text that is empty on success. Live keeps a process going between start() and
 * stop() or kill(), and its standard input stays open because that is how stop() reaches it.
 */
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
    // This is also false when the program could not be launched, so that case gets the same
    // message.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("ffmpeg did not finish: ") + arguments.join(u' ');
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString error = QString::fromUtf8(process.readAllStandardError());
        // A failure without any error output still needs a text, since callers read an empty one
        // as success.
        return error.isEmpty() ? QStringLiteral("ffmpeg failed") : error;
    }
    return {};
}

Live::~Live()
{
    kill();
}

bool Live::start(const QStringList &arguments, const QString &workingDirectory)
{
    const QString path = program();
    if (path.isEmpty())
        return false;
    // A new process object replaces that of an earlier start(); QProcess kills a child that is
    // still running when it is destroyed.
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(workingDirectory);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(path, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-y")}
                               + arguments);
    return m_process->waitForStarted(10000);
}

bool Live::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return false;
    // ffmpeg reads the key from standard input, which is why start() leaves out the -nostdin that
    // run() passes.
    m_process->write("q");
    m_process->closeWriteChannel();
    // Only a crash or the timeout counts as failure here; the exit code is not looked at. After a
    // timeout the process is still running, and kill() can end it.
    return m_process->waitForFinished(20000) && m_process->exitStatus() == QProcess::NormalExit;
}

void Live::kill()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    m_process->waitForFinished(10000);
}

QString Live::errorOutput() const
{
    // Reading takes the text out of the buffer, so a second call returns only what arrived since.
    return m_process ? QString::fromUtf8(m_process->readAllStandardError()) : QString();
}

} // namespace FFmpeg
