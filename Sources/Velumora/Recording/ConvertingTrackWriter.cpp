/*
 * Feeds stream bytes to a decoder whose callback passes each decoded buffer to write(), which
 * encodes it into the file. The callback can't return an error, so write() parks the first one in
 * m_failure, where append() and finish() pick it up. finish() or discard() ends the writer, and
 * append() then refuses more bytes.
 */
#include "Velumora/Recording/ConvertingTrackWriter.h"

#include "Platform/AudioFileEncoder.h"
#include "Velumora/Audio/StreamDecoder.h"

#include <QFile>
#include <QFileInfo>

ConvertingTrackWriter::ConvertingTrackWriter(QString path, RecordingFormat format, std::function<void(const QString &)> tag)
    : m_path(std::move(path)), m_format(format), m_tag(std::move(tag))
{
}

// Left to themselves, members are destroyed in reverse order of declaration, and m_encoder would
// go before m_decoder.
ConvertingTrackWriter::~ConvertingTrackWriter()
{
    // The decoder's callback points here: it goes first.
    m_decoder.reset();
}

Expected<std::unique_ptr<ConvertingTrackWriter>, QString>
ConvertingTrackWriter::make(const QString &path, StreamCodec codec, RecordingFormat format, const QByteArray &streamHeader,
                            std::function<void(const QString &)> tag)
{
    std::unique_ptr<ConvertingTrackWriter> writer(new ConvertingTrackWriter(path, format, std::move(tag)));
    auto decoder = StreamDecoder::make(codec);
    if (!decoder) {
        QFile::remove(path);
        return Unexpected(decoder.error().description());
    }
    writer->m_decoder = std::move(*decoder);
    // The callback keeps a bare pointer: the writer lives on the heap, so its address stays the
    // same when the unique_ptr is moved to the caller.
    ConvertingTrackWriter *self = writer.get();
    writer->m_decoder->onPCM = [self](const PCMBufferRef &buffer) {
        if (buffer)
            self->write(*buffer);
    };
    if (!streamHeader.isEmpty()) {
        if (auto fed = writer->append(streamHeader); !fed) {
            writer->discard();
            return Unexpected(fed.error());
        }
    }
    return writer;
}

Expected<void, QString> ConvertingTrackWriter::append(const QByteArray &bytes)
{
    if (m_failure)
        return Unexpected(*m_failure);
    if (!m_decoder)
        return Unexpected(QStringLiteral("The file is closed"));
    if (auto fed = m_decoder->feed(bytes); !fed)
        return Unexpected(fed.error().description());
    // Feeding can run the callback, so a failure to encode these bytes shows up only now.
    if (m_failure)
        return Unexpected(*m_failure);
    return {};
}

void ConvertingTrackWriter::write(const PCMBuffer &buffer)
{
    if (m_failure)
        return;
    // The sample rate and channel count come from the first decoded buffer: one of 44100 Hz stereo
    // creates the encoder with 44100 and 2.
    if (!m_encoder) {
        const AudioFileEncoder::Codec codec = m_format == RecordingFormat::aac    ? AudioFileEncoder::Codec::aac
                                              : m_format == RecordingFormat::alac ? AudioFileEncoder::Codec::alac
                                                                                  : AudioFileEncoder::Codec::flac;
        auto made = AudioFileEncoder::create(m_path, codec, int(buffer.format().sampleRate()), int(buffer.format().channelCount()));
        if (!made) {
            m_failure = made.error();
            return;
        }
        m_encoder = std::move(*made);
    }
    if (auto written = m_encoder->write(buffer); !written)
        m_failure = written.error();
}

// Empty before the first decoded buffer and again after finish() or discard(), which release the
// encoder.
std::optional<qint64> ConvertingTrackWriter::bitRate() const
{
    return m_encoder ? std::optional<qint64>(m_encoder->bitRate()) : std::nullopt;
}

Expected<qint64, QString> ConvertingTrackWriter::finish()
{
    if (m_decoder) {
        // Flushing can still deliver buffers to write(), so m_failure and m_encoder are looked at
        // only afterwards.
        m_decoder->flush();
        m_decoder.reset();
    }
    std::optional<QString> failure = m_failure;
    if (!m_encoder && !failure)
        failure = QStringLiteral("No audio could be decoded");
    std::optional<qint64> whole;
    if (m_encoder) {
        if (!failure) {
            auto finished = m_encoder->finish();
            if (!finished)
                failure = finished.error();
        }
        // Asked before the encoder is released, and needed below if anything failed.
        whole = m_encoder->wholeLength();
        m_encoder.reset();
    }
    if (failure) {
        // A FLAC file cut short (a full disk) plays up to its last whole frame and is kept; an
        // MPEG-4 file without its index plays not at all.
        const bool kept = whole && *whole > 0 && QFile::resize(m_path, *whole);
        // With a whole length of 81920 the file is cut to that, tagged and returned as a success;
        // with none or 0 it is deleted.
        if (!kept) {
            QFile::remove(m_path);
            return Unexpected(*failure);
        }
    }
    if (m_tag)
        m_tag(m_path);
    // Measured after tagging, so the tags count.
    return QFileInfo(m_path).size();
}

void ConvertingTrackWriter::discard()
{
    m_decoder.reset();
    m_encoder.reset();
    QFile::remove(m_path);
}
