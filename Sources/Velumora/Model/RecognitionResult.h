#pragma once

// What one song recognition gave: a song, a refusal of this program, a failure, nothing found,
// or no sound to listen to. Results compare by case and payload.

#include "VelumoraCore/Metadata/TrackDetails.h"
#include "VelumoraCore/TrackInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

struct RecognizedSong {
    TrackInfo track;
    std::optional<TrackDetails> details; // artwork and music-service addresses
    std::optional<QUrl> web; // the recognition service's page of the song
    bool operator==(const RecognizedSong &) const = default;
};

class RecognitionResult {
public:
    enum Case : quint8 { found, notAllowed, failed, notFound, noSound };

    RecognitionResult(Case value = notFound) : m_case(value) {}
    [[nodiscard]] static RecognitionResult foundSong(const RecognizedSong &song);
    // The service refuses this program; the details are technical.
    [[nodiscard]] static RecognitionResult refused(const QString &details);
    [[nodiscard]] static RecognitionResult failure(const QString &message, const std::optional<QString> &details = std::nullopt);

    [[nodiscard]] Case kind() const { return m_case; }
    [[nodiscard]] const std::optional<RecognizedSong> &song() const { return m_song; }
    // The failure's user-facing message; empty otherwise.
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::optional<QString> &details() const { return m_details; }

    bool operator==(const RecognitionResult &) const = default;

private:
    Case m_case;
    std::optional<RecognizedSong> m_song;
    QString m_message;
    std::optional<QString> m_details;
};
