#pragma once

// The application's Last.fm API key and shared secret. The build carries them masked, under the
// information-dictionary key "VelumoraLastFM": Base64 of the bytes of "key:secret", each byte
// combined by exclusive or with the mask byte at its position modulo 20. The masking only keeps the
// pair from being read at a glance; it is no protection.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

struct LastFMCredentials {
    static constexpr char infoKey[] = "VelumoraLastFM";

    QString key;
    QString secret;

    bool operator==(const LastFMCredentials &) const = default;

    // The same operation masks and unmasks.
    [[nodiscard]] static QByteArray mask(QByteArray bytes);

    // None when the value is not exactly Base64 text or does not unmask to a non-empty key, a colon
    // and a non-empty secret (colons before the key are skipped; the secret may hold colons).
    [[nodiscard]] static std::optional<LastFMCredentials> fromMasked(const QString &masked);
    // From an information dictionary: none when the key is missing or holds no text.
    [[nodiscard]] static std::optional<LastFMCredentials> fromInfoDictionary(const QVariantMap &info);

    // The masked text of this pair, as the build expects it.
    [[nodiscard]] QString masked() const;
};
