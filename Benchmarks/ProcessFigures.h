#pragma once

// CPU seconds and memory of another process, read from /proc, so that a benchmark measures the
// program and the player beside it the same way.

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <unistd.h>

#include <algorithm>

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

// The resident memory of a process by what holds it, from /proc/PID/smaps, in MiB, largest first:
// the Qt libraries, FFmpeg with the codec libraries it links, fonts, the OpenGL driver, the
// program's own code, the QML engine's JavaScript heap, window pictures shared with the X server,
// the sound server's buffers, the other libraries; and the anonymous memory: the main heap (QML
// objects, models, pictures), the other threads' heaps (glibc's arenas: the audio engine, the
// network) and the large blocks mapped on their own (the spectrum ring, big pictures).
inline QList<QPair<QString, double>> memoryParts(qint64 pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    // Libraries loaded only because libavcodec links them (its codecs' own libraries).
    static const char *const codecLibraries[] = {"libx264", "libx265", "librav1e", "libSvtAv1", "libaom", "libdav1d", "libvpx",
                                                 "libzvbi", "libcodec2", "libjxl", "libxvidcore", "libmp3lame", "libtwolame",
                                                 "libshine", "libopus", "libvorbis", "libtheora", "libspeex", "libgsm",
                                                 "libopenjp2", "librsvg", "libcairo", "libpango", "libsoxr", "libmfx",
                                                 "libva", "libvdpau", "libOpenCL", "libsnappy", "libhwy", "libnuma"};
    // glibc's heaps for threads other than the main one start on a 64 MiB boundary.
    constexpr quint64 arenaAlignment = quint64(64) << 20;
    const auto partOf = [](const QByteArray &path, quint64 start) -> QString {
        if (path.contains("libQt6Qml") || path.contains("libQt6Quick") || path.contains("/qt6/qml/"))
            return QStringLiteral("Qt Quick and QML libraries");
        if (path.contains("libQt6") || path.contains("/qt6/plugins/"))
            return QStringLiteral("other Qt libraries");
        if (path.contains("libav") || path.contains("libsw"))
            return QStringLiteral("FFmpeg");
        for (const char *library : codecLibraries)
            if (path.contains(library))
                return QStringLiteral("codec libraries that FFmpeg links");
        if (path.endsWith(".ttf") || path.endsWith(".otf") || path.endsWith(".ttc") || path.contains("fontconfig")
            || path.contains("libfreetype") || path.contains("libharfbuzz"))
            return QStringLiteral("fonts");
        if (path.contains("LLVM") || path.contains("_dri") || path.contains("libGL") || path.contains("libEGL")
            || path.contains("gallium"))
            return QStringLiteral("OpenGL driver");
        if (path.startsWith("/memfd:JS"))
            return QStringLiteral("QML engine's JavaScript heap");
        if (path.startsWith("/memfd:pulseaudio"))
            return QStringLiteral("sound server's shared buffers");
        if (path.startsWith("/SYSV") || path.startsWith("/memfd") || path.startsWith("/dev/shm"))
            return QStringLiteral("window pictures shared with the X server");
        if (path.contains(".so"))
            return QStringLiteral("other libraries");
        if (path == "[heap]")
            return QStringLiteral("main heap (QML objects, models, pictures)");
        if (path.isEmpty())
            return start % arenaAlignment == 0 ? QStringLiteral("other threads' heaps (audio engine, network)")
                                               : QStringLiteral("blocks mapped on their own (spectrum ring, big pictures)");
        if (path == "[stack]")
            return QStringLiteral("stacks");
        if (path.startsWith('/') && !path.startsWith("/usr/") && !path.startsWith("/lib"))
            return QStringLiteral("the program's own code");
        return QStringLiteral("other files");
    };
    QMap<QString, double> parts;
    QString current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's first line: "start-end perms offset dev inode [path]".
        if (const char first = line.at(0); (first >= '0' && first <= '9') || (first >= 'a' && first <= 'f')) {
            if (const QList<QByteArray> fields = line.simplified().split(' '); fields.size() >= 5 && fields[0].contains('-')) {
                const quint64 start = fields[0].left(fields[0].indexOf('-')).toULongLong(nullptr, 16);
                current = partOf(fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray(), start);
                continue;
            }
        }
        if (line.startsWith("Rss:"))
            parts[current] += line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    QList<QPair<QString, double>> sorted;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        sorted.append({it.key(), it.value()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}
