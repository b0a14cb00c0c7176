// Replays the seeds of the fuzz targets without libFuzzer, so that any build runs them as tests:
// FuzzReplay TARGET FOLDER... feeds every file of the folders to the target once, in name order,
// and fails when one aborts (or a sanitizer stops it). The targets' entries are renamed per file
// and listed in FuzzTargets.h, which the build writes.
#include "FuzzTargets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: FuzzReplay TARGET FOLDER...\n");
        return 2;
    }
    const FuzzTarget *target = nullptr;
    for (const FuzzTarget &candidate : fuzzTargets)
        if (std::strcmp(candidate.name, argv[1]) == 0)
            target = &candidate;
    if (!target) {
        std::fprintf(stderr, "No fuzz target %s\n", argv[1]);
        return 2;
    }
    int replayed = 0;
    // The empty input first, as libFuzzer begins.
    target->run(reinterpret_cast<const std::uint8_t *>(""), 0);
    for (int k = 2; k < argc; ++k) {
        const QDir folder(QString::fromLocal8Bit(argv[k]));
        for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "Cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::printf("%s\n", qPrintable(name));
            std::fflush(stdout);
            target->run(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
            ++replayed;
        }
    }
    std::printf("Replayed %d inputs\n", replayed);
    return 0;
}
