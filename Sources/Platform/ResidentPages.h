#pragma once

// Pages of the program's own mapped files (libraries, fonts) that it will not read for a while,
// handed back to the kernel: once the windows are let go, the code and fonts only they used stay
// resident for nothing. The kernel takes only the pages no other process maps; a page read again
// is read back from the file.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ResidentPages {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool writable = false;
    bool executable = false;
    QString path;
};

// The file mappings of a /proc/PID/maps text; lines that map no file are left out.
QList<Mapping> fileMappings(const QByteArray &maps);

// The files whose pages to hand back, each named by a part of its path: of `files` every read-only
// mapping, of `dataOf` only those that hold no code (a file whose code keeps running).
struct Files {
    QStringList files;
    QStringList dataOf;
};

// Whether a mapping is one to hand back: read-only (a written page is the program's own data, not
// the file's) and of one of the files.
bool isToHandBack(const Mapping &mapping, const Files &files);

// Asks the kernel to reclaim the pages of this process's mappings that isToHandBack picks; the
// bytes of the mappings it took the request for (0 where the kernel does not know the request).
std::uint64_t handBack(const Files &files);

} // namespace ResidentPages
