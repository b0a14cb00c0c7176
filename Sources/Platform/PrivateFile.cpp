#include "Platform/PrivateFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> PrivateFile::read(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO put in the folder cannot stall the reader.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
        && status.st_size <= limit) {
        QByteArray bytes(qsizetype(limit) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + filled, size_t(bytes.size() - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failed = true;
                break;
            }
            if (count == 0)
                break;
            filled += count;
        }
        // The size can grow between the check and the read; what is over the limit is refused.
        if (!failed && filled <= limit) {
            bytes.truncate(filled);
            result = bytes;
        }
    }
    ::close(descriptor);
    return result;
}
