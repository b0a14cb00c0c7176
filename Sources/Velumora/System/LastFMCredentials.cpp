/*
 * Turns the key and secret into one masked Base64 text and back. fromInfoDictionary() picks the
 * text out of the build's dictionary and hands it to fromMasked(), which checks, decodes, unmasks
 * and splits it. masked() goes the other way through the same mask(), so both directions depend on
 * the same bytes.
 */
#include "Velumora/System/LastFMCredentials.h"

#include <array>

namespace {

// Fixed for good: a build's "VelumoraLastFM" value was masked with these bytes.
constexpr std::array<unsigned char, 20> maskBytes{0x5a, 0xc3, 0x17, 0x8e, 0x2b, 0xf4, 0x61, 0x09, 0xd7, 0x3c,
                                                  0xa5, 0x48, 0x9b, 0x12, 0xe6, 0x7f, 0x34, 0xc8, 0x0d, 0xb1};

bool isBase64Text(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
                        u == '/' || u == '=';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QByteArray LastFMCredentials::mask(QByteArray bytes)
{
    // The mask starts over every 20 bytes: byte 20 meets mask byte 0 again, byte 21 mask byte 1.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(static_cast<unsigned char>(bytes[i]) ^ maskBytes[size_t(i) % maskBytes.size()]);
    return bytes;
}

std::optional<LastFMCredentials> LastFMCredentials::fromMasked(const QString &masked)
{
    // Checked before toLatin1(), which cannot carry every character. Unpadded text is refused too,
    // as its length is no multiple of 4.
    if (!isBase64Text(masked) || masked.size() % 4 != 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(masked.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QString text = QString::fromUtf8(mask(*decoded));
    // The first colon that follows a non-empty key.
    qsizetype start = 0;
    // For ":ab:c:d" start becomes 1 and the colon is found at 3, giving the key "ab" and the
    // secret "c:d".
    while (start < text.size() && text.at(start) == u':')
        ++start;
    const qsizetype colon = text.indexOf(u':', start);
    if (colon < 0)
        return std::nullopt;
    LastFMCredentials credentials{text.mid(start, colon - start), text.mid(colon + 1)};
    if (credentials.key.isEmpty() || credentials.secret.isEmpty())
        return std::nullopt;
    return credentials;
}

std::optional<LastFMCredentials> LastFMCredentials::fromInfoDictionary(const QVariantMap &info)
{
    const auto it = info.constFind(QLatin1String(infoKey));
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return fromMasked(it->toString());
}

QString LastFMCredentials::masked() const
{
    return QString::fromLatin1(mask((key + u':' + secret).toUtf8()).toBase64());
}
