#pragma once

// Runs the program as a script would, with a bounded wait, and keeps what it printed.

#include "Support/PeerTools.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QFile>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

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

    // Gives the program a catalog of one station, "loopback-fm", playing that stream, in place of
    // the built-in one: a file at that path, named in the environment.
    [[nodiscard]] static bool useLoopbackCatalog(QProcessEnvironment &environment, const QString &path, const QUrl &stream)
    {
        QFile catalog(path);
        if (!catalog.open(QIODevice::WriteOnly))
            return false;
        const QByteArray text = R"({"version": 1, "stations": [{"id": "loopback-fm", "name": "Loopback FM", "streams": [")"
                                + stream.toEncoded() + R"("]}]})";
        if (catalog.write(text) != text.size())
            return false;
        environment.insert(QString::fromLatin1(CatalogProbe::catalogVariable), path);
        return true;
    }
};
