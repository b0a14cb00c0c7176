#pragma once

// Writes the stream's own bytes, after a lead-in: an ID3v2 tag for MP3 and AAC, the logical
// stream's header pages for an Ogg file that does not begin at them (whose pages then count their
// positions from the file's start). An append that fails (a full disk) is taken back off the file,
// which then ends with the last whole append and is finished as it is.

#include "Platform/OggRestamper.h"
#include "Velumora/Recording/TrackWriter.h"

#include <memory>
#include <optional>

class RawTrackWriter final : public TrackWriter {
public:
    // How the Ogg pages of a file are restamped: from the stream's position before the file's
    // first audio page, or (none) from the position learnt at that page.
    struct Restamp {
        std::optional<qint64> base;
    };

    // Takes over the descriptor of a claimed, empty file and writes the lead-in. With a restamp,
    // the Ogg pages appended count from the file's start.
    [[nodiscard]] static Expected<std::unique_ptr<RawTrackWriter>, QString>
    make(const QString &path, int descriptor, const QByteArray &leadIn, std::optional<Restamp> restamp = std::nullopt);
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
    // A failed append was taken back: the file ends with the last whole append and is kept.
    bool m_cutShort = false;
    std::unique_ptr<OggRestamper> m_restamper;
};
