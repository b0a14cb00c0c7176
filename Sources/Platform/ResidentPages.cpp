/*
 * Picks read-only file mappings of this process out of /proc/self/maps and asks the kernel to page
 * them out. handBack reads the text, fileMappings parses it, isToHandBack chooses by path and
 * permissions, and madvise is called on each chosen range. A line that does not parse or a request
 * that fails is skipped, and the rest go on.
 */
#include "Platform/ResidentPages.h"

#include <QFile>

#include <sys/mman.h>

#include <algorithm>

#ifndef MADV_PAGEOUT
#define MADV_PAGEOUT 21
#endif

namespace ResidentPages {

QList<Mapping> fileMappings(const QByteArray &maps)
{
    QList<Mapping> mappings;
    for (const QByteArray &line : maps.split('\n')) {
        // "start-end perms offset dev inode path": the path is the rest of the line, spaces and all.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Anonymous memory has only five fields, and entries such as [heap] have no leading slash;
        // both are skipped.
        if (fields.size() < 6 || !fields[5].startsWith('/'))
            continue;
        const qsizetype dash = fields[0].indexOf('-');
        if (dash <= 0)
            continue;
        bool startRead = false;
        bool endRead = false;
        Mapping mapping;
        mapping.start = std::uintptr_t(fields[0].left(dash).toULongLong(&startRead, 16));
        mapping.end = std::uintptr_t(fields[0].mid(dash + 1).toULongLong(&endRead, 16));
        if (!startRead || !endRead || mapping.end <= mapping.start)
            continue;
        mapping.writable = fields[1].contains('w');
        mapping.executable = fields[1].contains('x');
        // Cut from the original line, since simplified would merge double spaces in a path. The
        // fields before the path hold no slash, so the search cannot hit earlier.
        mapping.path = QString::fromUtf8(line.mid(line.indexOf(fields[5])).trimmed());
        mappings.append(mapping);
    }
    return mappings;
}

namespace {

bool isNamed(const QString &path, const QStringList &parts)
{
    // An empty part is ignored: contains finds it in every path, so it would match every file.
    return std::any_of(parts.cbegin(), parts.cend(), [&](const QString &part) { return !part.isEmpty() && path.contains(part); });
}

} // namespace

bool isToHandBack(const Mapping &mapping, const Files &files)
{
    if (mapping.writable)
        return false;
    return isNamed(mapping.path, files.files) || (!mapping.executable && isNamed(mapping.path, files.dataOf));
}

std::uint64_t handBack(const Files &files)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    std::uint64_t taken = 0;
    for (const Mapping &mapping : fileMappings(maps.readAll())) {
        if (!isToHandBack(mapping, files))
            continue;
        // A kernel older than 5.4 refuses the request: nothing is lost, the pages stay.
        if (madvise(reinterpret_cast<void *>(mapping.start), mapping.end - mapping.start, MADV_PAGEOUT) == 0)
            taken += mapping.end - mapping.start;
    }
    return taken;
}

} // namespace ResidentPages
