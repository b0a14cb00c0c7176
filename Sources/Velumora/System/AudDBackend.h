#pragma once

// AudD's recognition web service for short clips, used with the listener's own API token: the clip
// goes up as a multipart form (the token in the form, never in the address), and the JSON answer
// gives the song with its artist, title, links and artwork.

#include "Velumora/System/RecognitionBackend.h"
#include "Velumora/System/RecognitionError.h"
#include "Velumora/System/RecognitionMatch.h"
#include "VelumoraCore/Expected.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

class AudDBackend final : public RecognitionBackend {
public:
    static constexpr char standardAddress[] = "https://api.audd.io/";
    // Where listeners get their tokens.
    static constexpr char tokenPage[] = "https://dashboard.audd.io/";
    // The extra data asked for: the Apple Music link and artwork, Spotify's artwork.
    static constexpr char returned[] = "apple_music,spotify";
    // The side of the artwork asked for where the service leaves it open.
    static constexpr int artworkSide = 600;
    // The most bytes of an answer read.
    static constexpr qint64 longestAnswer = 1 << 20;

    // Requests go through `network`, which the recognizer owns and which outlives the backend's
    // requests; a request still running when the backend is replaced finishes on its own.
    AudDBackend(QNetworkAccessManager *network, QUrl address, QString token, std::chrono::milliseconds transferTimeout);

    [[nodiscard]] QString name() const override { return QStringLiteral("audd"); }
    [[nodiscard]] bool isConfigured() const override { return !m_token.isEmpty(); }
    void recognize(const RecognitionClip &clip, Done done) override;

    // The matches an answer of the service holds, or why there are none: an HTTP error status
    // (wrapping the service's error when the body has one), an error of the service, or a body that
    // is not the service's JSON.
    [[nodiscard]] static Expected<QList<RecognitionMatch>, RecognitionError> read(int httpStatus, const QByteArray &body);
    // One song of an answer.
    [[nodiscard]] static RecognitionMatch match(const QJsonObject &item);
    // An http or https address with a host, or none.
    [[nodiscard]] static std::optional<QUrl> webAddress(const QJsonValue &value);

private:
    QPointer<QNetworkAccessManager> m_network;
    QUrl m_address;
    QString m_token;
    std::chrono::milliseconds m_transferTimeout;
};
