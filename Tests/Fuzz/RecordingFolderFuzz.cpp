// The recordings folder's rule from arbitrary relative paths, in a folder that holds a folder, a
// file and links inside, outside, to itself and to nothing: a path it gives is a clean absolute
// path inside the folder, or inside the one folder outside that a link kept there leads to, and
// a link in the file's own place is resolved to where it leads, never out of the folder.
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
    QString outsideCanonical;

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
        outsideCanonical = QFileInfo(outside.path()).canonicalFilePath();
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
    const auto path = RecordingName::underFolder(folder.root.path(), relative);
    if (!path)
        return 0;
    if (!QDir::isAbsolutePath(*path) || QDir::cleanPath(*path) != *path || path->contains(QChar(0)))
        std::abort();
    const QStringList components = relative.split(u'/');
    for (const QString &component : components)
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            std::abort();
    // The file's own place ends the path, unless that place is a link: then the path is where the
    // link leads.
    const QFileInfo place(folder.root.path() + u'/' + relative);
    if (place.isSymLink() ? *path != place.canonicalFilePath() : !path->endsWith(u'/' + components.last()))
        std::abort();
    // Inside the folder, or inside the one folder a link the listener keeps there leads to.
    const bool inside = path->startsWith(folder.canonical + u'/');
    const bool followed = path->startsWith(folder.outsideCanonical + u'/') && components.first() == QLatin1String("out");
    if (!inside && !followed)
        std::abort();
    // A link in the file's own place never leads out of the folder.
    if (place.isSymLink() && !path->startsWith(folder.canonical + u'/'))
        std::abort();
    return 0;
}
