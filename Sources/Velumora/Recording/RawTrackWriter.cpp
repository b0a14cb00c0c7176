#include "Velumora/Recording/RawTrackWriter.h"

#include "Velumora/Recording/RecordingFiles.h"

#include <QFile>

#include <cerrno>
#include <memory>
#include <unistd.h>

Expected<std::unique_ptr<RawTrackWriter>, QString> RawTrackWriter::make(const QString &path, int descriptor,
                                                                      const QByteArray &leadIn, std::optional<Restamp> restamp)
{
    std::unique_ptr<RawTrackWriter> writer(new RawTrackWriter(path, descriptor));
    if (restamp)
        writer->m_restamper = std::make_unique<OggRestamper>(restamp->base);
    if (!leadIn.isEmpty()) {
        // The header pages pass the restamper unchanged; one that learns its base reads them.
        if (auto written = writer->append(leadIn); !written) {
            writer->discard();
            return Unexpected(written.error());
        }
    }
    return writer;
}

RawTrackWriter::~RawTrackWriter()
{
    // Released without finish (no station known any more): the file stays as far as written.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Expected<void, QString> RawTrackWriter::append(const QByteArray &bytes)
{
    const qint64 before = m_bytes;
    auto written = writeOut(m_restamper ? m_restamper->restamp(bytes) : bytes);
    if (!written && !m_cutShort && m_descriptor >= 0 && before > 0) {
        // The recorder appends whole frames and pages: without the part of this append that got
        // in, the file ends whole and plays as far as it got (a full disk keeps what was recorded).
        if (::ftruncate(m_descriptor, off_t(before)) == 0) {
            m_bytes = before;
            m_cutShort = true;
        }
    }
    return written;
}

Expected<void, QString> RawTrackWriter::writeOut(const QByteArray &bytes)
{
    if (m_failure)
        return Unexpected(*m_failure);
    if (m_descriptor < 0)
        return Unexpected(RecordingFiles::systemError(EBADF));
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_descriptor, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_failure = RecordingFiles::systemError(errno);
            return Unexpected(*m_failure);
        }
        data += written;
        left -= written;
        m_bytes += written;
    }
    return {};
}

Expected<qint64, QString> RawTrackWriter::finish()
{
    if (m_restamper && !m_failure) {
        if (const auto flushed = writeOut(m_restamper->flush()); !flushed) {
            // Kept in m_failure, reported below.
        }
    }
    if (m_failure && !m_cutShort) {
        closeAndRemove();
        return Unexpected(*m_failure);
    }
    // A full disk may show only now, when the system writes back what it held.
    int failure = 0;
    if (::fsync(m_descriptor) != 0 && errno != EINVAL && errno != EROFS)
        failure = errno;
    if (::close(m_descriptor) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    m_descriptor = -1;
    if (failure != 0) {
        closeAndRemove();
        return Unexpected(RecordingFiles::systemError(failure));
    }
    return m_bytes;
}

void RawTrackWriter::discard()
{
    closeAndRemove();
}

void RawTrackWriter::closeAndRemove()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    QFile::remove(m_path);
}
