#pragma once

// Decodes the stream's bytes with a decoder of its own and encodes them into an AAC or ALAC file
// in MPEG-4, or a FLAC file; the tags go in after the file is closed. A file that starts in the
// middle of a stream first feeds its decoder the stream's header (a FLAC stream's metadata, an Ogg
// stream's header pages), so every file decodes from its first byte.

#include "Velumora/Recording/TrackWriter.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Stream/StreamCodec.h"

#include <functional>
#include <memory>
#include <optional>

class AudioFileEncoder;
class StreamDecoder;

class ConvertingTrackWriter final : public TrackWriter {
public:
    // The file at path is claimed (it exists, empty); the encoder replaces it at the first
    // decoded buffer. `tag` puts the tags into the closed file; its failure leaves it untagged.
    [[nodiscard]] static Expected<std::unique_ptr<ConvertingTrackWriter>, QString>
    make(const QString &path, StreamCodec codec, RecordingFormat format, const QByteArray &streamHeader,
         std::function<void(const QString &path)> tag);
    ~ConvertingTrackWriter() override;

    [[nodiscard]] QString path() const override { return m_path; }
    Expected<void, QString> append(const QByteArray &bytes) override;
    // A file into which nothing could be decoded is not a recording: it is deleted and the
    // failure given.
    Expected<qint64, QString> finish() override;
    void discard() override;

    // Of the encoded file, once it exists.
    [[nodiscard]] std::optional<qint64> bitRate() const;

private:
    ConvertingTrackWriter(QString path, RecordingFormat format, std::function<void(const QString &)> tag);
    void write(const class PCMBuffer &buffer);

    const QString m_path;
    const RecordingFormat m_format;
    std::function<void(const QString &)> m_tag;
    std::unique_ptr<StreamDecoder> m_decoder;
    std::unique_ptr<AudioFileEncoder> m_encoder;
    std::optional<QString> m_failure;
};
