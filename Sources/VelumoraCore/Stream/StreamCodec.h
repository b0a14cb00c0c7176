#pragma once

// The audio coding of a live stream, in the few kinds the program plays or records.

#include <QString>
#include <QUrl>

#include <optional>

class StreamCodec {
public:
    enum Case : quint8 { mp3, aac, ogg, opus, flac, unknown };

    constexpr StreamCodec(Case value = unknown) : m_case(value) {}
    // Compares and switches as its case.
    constexpr operator Case() const { return m_case; }

    // Exactly the six raw texts, case-sensitively; anything else gives none.
    [[nodiscard]] static std::optional<StreamCodec> fromRawValue(const QString &text);
    [[nodiscard]] QString rawValue() const;

    // The codec named by an answer's content type, else by the address's extension, else by words
    // in its path; unknown when nothing names one.
    [[nodiscard]] static StreamCodec guess(const std::optional<QString> &contentType, const std::optional<QUrl> &url);

private:
    Case m_case;
};

[[nodiscard]] size_t qHash(StreamCodec codec, size_t seed = 0);
