#include "Platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString RuntimeFolder::Refusal::description() const
{
    switch (kind) {
    case Kind::cannotMake:
        return QStringLiteral("cannot make %1").arg(path);
    case Kind::notOwnFolder:
        return QStringLiteral("%1 is not a folder of this user").arg(path);
    case Kind::cannotClose:
        return QStringLiteral("cannot close %1 to other users").arg(path);
    }
    return path;
}

Expected<QString, RuntimeFolder::Refusal> RuntimeFolder::prepare(const QString &parent, const QString &name)
{
    const QString path = QDir(parent).filePath(name);
    const QByteArray folder = QFile::encodeName(path);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return Unexpected(Refusal{Refusal::Kind::cannotMake, path});
    // Never a link, never another user's folder, never one that others may enter.
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return Unexpected(Refusal{Refusal::Kind::notOwnFolder, path});
    if ((status.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return Unexpected(Refusal{Refusal::Kind::cannotClose, path});
    return path;
}

QString RuntimeFolder::standard()
{
    // Qt checks that this folder is the user's own and falls back to one of its making.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
