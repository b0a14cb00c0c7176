#pragma once

// The program as a user starts it, for the benchmarks that run it whole: a home of its own with a
// library written beforehand, on a private X server, with no backend or other setting forced.
// Its window is driven from outside with xdotool, as a user's pointer would.

#include "Support/PeerTools.h"
#include "Velumora/Model/LibraryStore.h"
#include "VelumoraCore/Library.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#ifndef VELUMORA_PROGRAM
#define VELUMORA_PROGRAM ""
#endif

namespace ProgramSession {

// The program to run: the one built beside the benchmark, or another build of it named in
// VELUMORA_BENCHMARK_PROGRAM (to compare before and after a change in one sitting).
inline QString program()
{
    const QString other = qEnvironmentVariable("VELUMORA_BENCHMARK_PROGRAM");
    return other.isEmpty() ? QStringLiteral(VELUMORA_PROGRAM) : other;
}

// A library of `count` stations playing `mount`, the first one at the top level and the rest
// spread over `folders` folders (none: all at the top level); written where the program reads it.
inline bool writeLibrary(const QString &folder, const QUrl &mount, int count, int folders = 0)
{
    Library library;
    QList<QUuid> folderIDs;
    for (int i = 0; i < folders; ++i)
        folderIDs.append(library.addFolder(QStringLiteral("Тека %1").arg(i + 1)));
    for (int i = 0; i < count; ++i) {
        Station station;
        station.id = QStringLiteral("own:benchmark-%1").arg(i);
        station.name = QStringLiteral("Benchmark FM %1").arg(i + 1);
        station.tags = {QStringLiteral("rock")};
        station.streams = {mount};
        const std::optional<QUuid> in = i == 0 || folderIDs.isEmpty() ? std::nullopt : std::optional(folderIDs[i % folderIDs.size()]);
        library.add(station.id, in, std::nullopt, station);
    }
    LibraryStore store(folder);
    store.save(library);
    store.flush();
    return QFile::exists(QDir(folder).filePath(QStringLiteral("Library.json")));
}

inline QString firstStationID()
{
    return QStringLiteral("own:benchmark-0");
}

// The user's environment for the program: the peers' addresses and a home of its own.
inline QProcessEnvironment environment(QProcessEnvironment base, const QString &display, const QString &bus, const QTemporaryDir &home)
{
    base.insert(QStringLiteral("DISPLAY"), display);
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    base.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    base.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    base.insert(QStringLiteral("LANG"), QStringLiteral("uk_UA.UTF-8"));
    base.remove(QStringLiteral("QT_QUICK_BACKEND"));
    base.remove(QStringLiteral("QSG_RHI_BACKEND"));
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Frame lines in the log, to know when the window drew: the program's own logging setting.
    base.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    // More settings, for finding where time goes: "NAME=value NAME=value".
    for (const QString &setting : qEnvironmentVariable("VELUMORA_BENCHMARK_PROGRAM_ENV").split(u' ', Qt::SkipEmptyParts))
        if (const qsizetype equals = setting.indexOf(u'='); equals > 0)
            base.insert(setting.left(equals), setting.mid(equals + 1));
    return base;
}

inline QString xdotool(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(PeerTools::findProgram(QStringLiteral("xdotool")), arguments);
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The program's main window (its first shown window), "" before it shows. All the criteria must
// hold (xdotool's default is any of them).
inline QString mainWindow(const QProcessEnvironment &environment, qint64 pid)
{
    const QStringList windows = xdotool(environment, {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                      QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")})
                                    .split(u'\n', Qt::SkipEmptyParts);
    return windows.value(0);
}

// A click at a point of the window, as the pointer would.
inline void click(const QProcessEnvironment &environment, const QString &window, int x, int y)
{
    (void)xdotool(environment, {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
                                QStringLiteral("click"), QStringLiteral("1")});
}

// The sidebar's favourites row in the main window at its opening size (the places come first:
// home, then favourites).
inline void showFavourites(const QProcessEnvironment &environment, const QString &window)
{
    click(environment, window, 80, 116);
}

inline void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace ProgramSession
