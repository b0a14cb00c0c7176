#pragma once

// CPU seconds and memory of another process, read from /proc, so that a benchmark measures the
// program and the player beside it the same way.

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <unistd.h>

// User and system seconds of a process.
inline double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK)); // utime, stime
}

// A memory figure of a process in MiB: from "status" "VmRSS:" (resident now), "VmHWM:" (its peak),
// "RssAnon:" (its own pages); from "smaps_rollup" "Pss:" (shared pages split among their users).
inline double memoryOf(qint64 pid, const char *field, const char *file = "status")
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
