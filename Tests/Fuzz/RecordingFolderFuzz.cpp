// The recordings folder's rule from arbitrary relative paths, in a folder that holds a folder, a
// file and links inside, outside, to itself and to nothing: a path it gives is a clean absolute
// path strictly inside the folder, and every part of it that exists resolves inside it.
#include "VelumoraCore/Recording/RecordingName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Folder {
    QTemporaryDir outside;
    QTemporaryDir root;
    QString canonical;

    Folder()
    {
        QDir dir(root.path());
        if (!dir.mkpath(QStringLiteral("a/b")))
            std::abort();
        QFile file(dir.filePath(QStringLiteral("f")));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        const QList<std::pair<const char *, QString>> links{
            {"out", outside.path()}, {"in", QStringLiteral("a")}, {"gone", QStringLiteral("nowhere")},
            {"a/up", QStringLiteral("..")}, {"a/loop", QStringLiteral("loop")}, {"self", QStringLiteral(".")},
            {"a/b/home", root.path()}};
        for (const auto &[name, target] : links)
            if (!QFile::link(target, dir.filePath(QLatin1String(name))))
                std::abort();
        canonical = QFileInfo(root.path()).canonicalFilePath();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Folder folder;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString relative = data[0] & 1 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                                         : QString::fromUtf8(bytes);
    const std::optional<QString> path = RecordingName::underFolder(folder.root.path(), relative);
    if (!path)
        return 0;
    if (!path->startsWith(folder.canonical + u'/') || QDir::cleanPath(*path) != *path || path->contains(QChar(0)))
        std::abort();
    for (const QString &component : relative.split(u'/'))
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            std::abort();
    // Each part that is there is inside the folder, wherever its links lead.
    for (QString part = *path; part != folder.canonical; part = QFileInfo(part).path()) {
        const QFileInfo info(part);
        if ((info.exists() || info.isSymLink())
            && !(info.canonicalFilePath().startsWith(folder.canonical + u'/') && info.canonicalFilePath() != folder.canonical))
            std::abort();
        if (part.size() <= folder.canonical.size())
            std::abort();
    }
    return 0;
}
