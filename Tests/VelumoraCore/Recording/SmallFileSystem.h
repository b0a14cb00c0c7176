#pragma once

// A small tmpfs of its own for tests that need a full disk or a read-only folder, mounted in a
// private mount namespace of the test process (so it vanishes with the process and nobody else
// sees it). Mounting needs root; without it, `readOnly` falls back to a folder without write
// permission and `available()` says why a full disk cannot be had.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem {
public:
    // A file system of `bytes` bytes, mounted on a fresh folder.
    explicit SmallFileSystem(qint64 bytes)
    {
        if (!m_dir.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        m_path = m_dir.path();
        if (!privateMounts()) {
            m_problem = QStringLiteral("mounting a test file system needs root: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_problem = QStringLiteral("tmpfs could not be mounted: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        else if (!m_path.isEmpty())
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    [[nodiscard]] bool available() const { return m_mounted; }
    [[nodiscard]] const QString &problem() const { return m_problem; }
    [[nodiscard]] QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    [[nodiscard]] QStringList entries() const
    {
        return QDir(m_path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    // Makes the folder read-only: the mount when there is one, else the folder's permissions
    // (which hold for everyone but root). False when neither works.
    [[nodiscard]] bool makeReadOnly()
    {
        if (m_mounted)
            return ::mount("tmpfs", QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (::geteuid() == 0 || !m_dir.isValid())
            return false;
        return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    }

private:
    static bool privateMounts()
    {
        static const bool entered = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_problem;
    bool m_mounted = false;
};
