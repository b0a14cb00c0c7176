#pragma once

// Writes the stream's own bytes, after a lead-in: an ID3v2 tag for MP3 and AAC, the logical
// stream's header pages for an Ogg file that does not begin at them (whose pages then count their
// positions from the file's start).

#include "Platform/OggRestamper.h"
#include "Velumora/Recording/TrackWriter.h"

#include <memory>
#include <optional>

class RawTrackWriter final : public TrackWriter {
public:
    // Takes over the descriptor of a claimed, empty file and writes the lead-in. With a granule
    // base, the Ogg pages appended are restamped to count from it.
    [[nodiscard]] static Expected<std::unique_ptr<RawTrackWriter>, QString>
    make(const QString &path, int descriptor, const QByteArray &leadIn, std::optional<qint64> granuleBase = std::nullopt);
    ~RawTrackWriter() override;

    [[nodiscard]] QString path() const override { return m_path; }
    Expected<void, QString> append(const QByteArray &bytes) override;
    Expected<qint64, QString> finish() override;
    void discard() override;

    [[nodiscard]] qint64 bytes() const { return m_bytes; }

private:
    RawTrackWriter(QString path, int descriptor) : m_path(std::move(path)), m_descriptor(descriptor) {}
    void closeAndRemove();
    Expected<void, QString> writeOut(const QByteArray &bytes);

    const QString m_path;
    int m_descriptor = -1;
    qint64 m_bytes = 0;
    std::optional<QString> m_failure;
    std::unique_ptr<OggRestamper> m_restamper;
};
