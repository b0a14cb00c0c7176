#include "VelumoraCore/Recording/TagFileRewrite.h"

#include <QFileInfo>

namespace {

constexpr qint64 copyChunk = 1 << 20;

} // namespace

TagFileRewrite::TagFileRewrite(const QString &path) : m_path(path), m_file(path)
{
    // Never fall back to writing over the file itself when no temporary file can be made.
    m_file.setDirectWriteFallback(false);
}

TagFileError TagFileRewrite::failure(const QFileDevice &file)
{
    return TagFileError{file.fileName(), file.errorString()};
}

Expected<void, TagFileError> TagFileRewrite::failed()
{
    TagFileError error{m_path, m_file.errorString()};
    // A cancelled commit removes the temporary file now rather than when this object goes.
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        (void)m_file.commit();
    }
    return Unexpected(std::move(error));
}

Expected<void, TagFileError> TagFileRewrite::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return failed();
    return {};
}

Expected<void, TagFileError> TagFileRewrite::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size())
        return failed();
    return {};
}

Expected<void, TagFileError> TagFileRewrite::copy(QFile &source, qint64 from, qint64 to)
{
    if (!source.seek(from))
        return Unexpected(failure(source));
    QByteArray buffer;
    for (qint64 at = from; at < to;) {
        buffer.resize(std::min(copyChunk, to - at));
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0)
            return Unexpected(failure(source));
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
    if (!m_file.commit())
        return failed();
    return {};
}
