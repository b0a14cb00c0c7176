/*
 * Maps between a stream's codec and the texts that stand for it. One table serves both directions
 * of the raw-text conversion, and hashing goes through the same text. The guess asks three helpers
 * in turn, from the content type through the path's extension to words inside the path, and stops
 * at the first that answers. The helpers compare case-sensitively, so the guess lower-cases the
 * content type and the path before passing them on.
 */
#include "VelumoraCore/Stream/StreamCodec.h"

#include "VelumoraCore/Stream/Playlist.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<StreamCodec::Case, const char *>, 6> rawValues{{
    {StreamCodec::mp3, "mp3"},
    {StreamCodec::aac, "aac"},
    {StreamCodec::ogg, "ogg"},
    {StreamCodec::opus, "opus"},
    {StreamCodec::flac, "flac"},
    {StreamCodec::unknown, "unknown"},
}};

std::optional<StreamCodec> fromContentType(const QString &type)
{
    // The playlist types must be let through: "audio/x-mpegurl" contains "mpeg" but names a
    // playlist, so it matches nothing here and the guess goes on to the address.
    if (type.contains(QLatin1String("mpeg")) && !type.contains(QLatin1String("mpegurl")))
        return StreamCodec::mp3;
    // Order matters: "opus" before "ogg", so an Ogg type naming Opus in a parameter is Opus.
    static const std::array<std::pair<const char *, StreamCodec::Case>, 7> words{{
        {"mp3", StreamCodec::mp3},
        {"aac", StreamCodec::aac},
        {"mp4", StreamCodec::aac},
        {"m4a", StreamCodec::aac},
        {"opus", StreamCodec::opus},
        {"ogg", StreamCodec::ogg},
        {"flac", StreamCodec::flac},
    }};
    for (const auto &[word, codec] : words)
        if (type.contains(QLatin1String(word)))
            return codec;
    return std::nullopt;
}

std::optional<StreamCodec> fromExtension(const QString &extension)
{
    static const std::array<std::pair<const char *, StreamCodec::Case>, 9> extensions{{
        {"mp3", StreamCodec::mp3},
        {"aac", StreamCodec::aac},
        {"aacp", StreamCodec::aac},
        {"m4a", StreamCodec::aac},
        {"adts", StreamCodec::aac},
        {"ogg", StreamCodec::ogg},
        {"oga", StreamCodec::ogg},
        {"opus", StreamCodec::opus},
        {"flac", StreamCodec::flac},
    }};
    // Whole-text comparison, unlike the substring searches around it, so "aacp" needs an entry of
    // its own.
    for (const auto &[name, codec] : extensions)
        if (extension == QLatin1String(name))
            return codec;
    return std::nullopt;
}

// A substring search over the whole path, where table order settles ties: "/mp3/live_aac" gives
// AAC.
std::optional<StreamCodec> fromPath(const QString &path)
{
    // Unlike the content type, "aac" is tried before "mp3" here.
    static const std::array<std::pair<const char *, StreamCodec::Case>, 5> words{{
        {"aac", StreamCodec::aac},
        {"mp3", StreamCodec::mp3},
        {"flac", StreamCodec::flac},
        {"opus", StreamCodec::opus},
        {"ogg", StreamCodec::ogg},
    }};
    for (const auto &[word, codec] : words)
        if (path.contains(QLatin1String(word)))
            return codec;
    return std::nullopt;
}

} // namespace

std::optional<StreamCodec> StreamCodec::fromRawValue(const QString &text)
{
    for (const auto &[codec, raw] : rawValues)
        if (text == QLatin1String(raw))
            return StreamCodec(codec);
    return std::nullopt;
}

QString StreamCodec::rawValue() const
{
    for (const auto &[codec, raw] : rawValues)
        if (codec == m_case)
            return QLatin1String(raw);
    return QStringLiteral("unknown");
}

StreamCodec StreamCodec::guess(const std::optional<QString> &contentType, const std::optional<QUrl> &url)
{
    // A missing content type becomes an empty text, which contains none of the words, so the
    // address decides.
    if (auto codec = fromContentType(contentType.value_or(QString()).toLower()))
        return *codec;
    if (!url)
        return unknown;
    if (auto codec = fromExtension(Playlist::pathExtension(*url)))
        return *codec;
    if (auto codec = fromPath(url->path(QUrl::FullyDecoded).toLower()))
        return *codec;
    return unknown;
}

// Equal codecs share one raw text and so hash alike.
size_t qHash(StreamCodec codec, size_t seed)
{
    return qHash(codec.rawValue(), seed);
}
