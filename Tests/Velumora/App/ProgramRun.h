#pragma once

// Runs the program as a script would, with a bounded wait, and keeps what it printed.

#include "Support/PeerTools.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    int status = -1; // -1: it did not start, crashed or did not end in time
    QStringList lines; // standard output
    QString errors; // standard error

    [[nodiscard]] QString describe() const
    {
        return QStringLiteral("status %1\n%2\n%3").arg(status).arg(lines.join(QLatin1Char('\n')), errors);
    }

    // The events keep the peers of the test going while the program runs.
    static ProgramRun velumora(const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60000)
    {
        QProcess process;
        process.setProgram(QStringLiteral(VELUMORA_BINARY_DIR "/velumora"));
        process.setArguments(arguments);
        process.setProcessEnvironment(environment);
        process.start();
        ProgramRun run;
        if (!process.waitForStarted(10000)
            || !PeerTools::waitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.errors = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};
