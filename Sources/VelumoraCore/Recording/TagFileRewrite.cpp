#include "VelumoraCore/Recording/TagFileRewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace {

constexpr qint64 copyChunk = 1 << 20;

QString resolved(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

} // namespace

TagFileRewrite::TagFileRewrite(const QString &path)
    : m_path(resolved(path)),
      m_temporary(QFileInfo(m_path).dir().filePath(QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp")))
{
}

TagFileRewrite::~TagFileRewrite()
{
    if (!m_committed)
        discard();
}

TagFileError TagFileRewrite::failure(const QFileDevice &file)
{
    return TagFileError{file.fileName(), file.errorString()};
}

void TagFileRewrite::discard()
{
    if (m_temporary.isOpen())
        m_temporary.close();
    if (QFileInfo::exists(m_temporary.fileName()))
        (void)QFile::remove(m_temporary.fileName());
}

Expected<void, TagFileError> TagFileRewrite::failed(const QString &message)
{
    discard();
    return Unexpected(TagFileError{m_path, message});
}

Expected<void, TagFileError> TagFileRewrite::open()
{
    // A new name only: never opens a file that someone else made.
    if (!m_temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(m_temporary.errorString());
    if (const QFileInfo original(m_path); original.exists())
        (void)m_temporary.setPermissions(original.permissions());
    return {};
}

Expected<void, TagFileError> TagFileRewrite::write(const QByteArray &bytes)
{
    // A short write is followed by another for the rest, which then gives the system's reason
    // (a full disk); flushed at once, so that a failure shows here and not at close().
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 written = m_temporary.write(bytes.constData() + at, bytes.size() - at);
        if (written <= 0)
            return failed(m_temporary.error() != QFileDevice::NoError ? m_temporary.errorString() : QStringLiteral("nothing could be written"));
        at += written;
    }
    if (!m_temporary.flush())
        return failed(m_temporary.errorString());
    return {};
}

Expected<void, TagFileError> TagFileRewrite::copy(QFile &source, qint64 from, qint64 to)
{
    if (!source.seek(from)) {
        discard();
        return Unexpected(failure(source));
    }
    QByteArray buffer;
    for (qint64 at = from; at < to;) {
        buffer.resize(std::min(copyChunk, to - at));
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0) {
            discard();
            return Unexpected(failure(source));
        }
        if (read == 0)
            break;
        buffer.resize(read);
        if (auto written = write(buffer); !written)
            return written;
        at += read;
    }
    return {};
}

Expected<void, TagFileError> TagFileRewrite::commit()
{
    m_temporary.close();
    if (m_temporary.error() != QFileDevice::NoError)
        return failed(m_temporary.errorString());
    // rename(2) swaps the whole file in at once: a reader sees the old file or the new one.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(m_temporary.fileName()).toStdString(), QFile::encodeName(m_path).toStdString(), error);
    if (error)
        return failed(QString::fromLocal8Bit(error.message()));
    m_committed = true;
    return {};
}
