/*
 * Recognizes playlist formats and turns entries into addresses to try. streams runs the whole
 * path: kind names the format, items extracts the entries, resolve makes each an absolute address
 * with a stream scheme, and repeats are dropped. kind judges the text first and uses the address
 * only when the text tells nothing. The line and blank helpers also serve the HLS parser, so a
 * change to them alters both.
 */
#include "VelumoraCore/Stream/Playlist.h"
#include "VelumoraCore/Stream/PlaylistItem.h"
#include "VelumoraCore/TextTrimming.h"

#include <QHashFunctions>

#include <array>

namespace {

// Tried in this order as prefixes of the lower-cased content type.
constexpr std::array<const char *, 9> playlistContentTypes{
    "audio/x-scpls",
    "audio/scpls",
    "audio/x-mpegurl",
    "audio/mpegurl",
    "application/x-mpegurl",
    "application/vnd.apple.mpegurl",
    "video/x-ms-asf",
    "audio/x-ms-asx",
    "application/xspf+xml",
};

// Takes in every Unicode space separator, the no-break space included, but no line breaks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The extension "m3u8" gives m3u, not hls: only tags in the text can show that a list is HLS. The
// extension must already be in lower case.
std::optional<Playlist::Kind> kindOfExtension(const QString &extension)
{
    using Playlist::Kind;
    if (extension == u"pls")
        return Kind::pls;
    if (extension == u"m3u" || extension == u"m3u8")
        return Kind::m3u;
    if (extension == u"asx" || extension == u"wax")
        return Kind::asx;
    if (extension == u"xspf")
        return Kind::xspf;
    return std::nullopt;
}

} // namespace

namespace Playlist {

const QSet<QString> &extensions()
{
    static const QSet<QString> set{
        QStringLiteral("pls"), QStringLiteral("m3u"), QStringLiteral("m3u8"),
        QStringLiteral("asx"), QStringLiteral("wax"), QStringLiteral("xspf"),
    };
    return set;
}

// Matching by prefix lets "audio/x-mpegurl; charset=utf-8" pass. A type that matches nothing, such
// as "text/plain", does not rule a playlist out; the extension then decides.
bool looksLikePlaylist(const QUrl &url, const std::optional<QString> &contentType)
{
    if (contentType && !contentType->isEmpty()) {
        const QString type = contentType->toLower();
        for (const char *prefix : playlistContentTypes)
            if (type.startsWith(QLatin1String(prefix)))
                return true;
    }
    return extensions().contains(pathExtension(url));
}

// The order matters: HLS and plain M3U share their first line, so the HLS tags are looked for
// first. The loose test for "://" comes after all the markers, since entries of other formats
// contain it too.
std::optional<Kind> kind(const QString &text, const std::optional<QUrl> &url)
{
    const QString t = text.trimmed().toLower();
    if (t.startsWith(u"#extm3u")
        && (t.contains(u"#ext-x-targetduration") || t.contains(u"#ext-x-stream-inf")
            || t.contains(u"#ext-x-media-sequence")))
        return Kind::hls;
    // The leading line feed ties the key to the start of a line; the last test covers the very
    // first line.
    if (t.startsWith(u"[playlist]") || t.contains(u"\nfile1=") || t.startsWith(u"file1="))
        return Kind::pls;
    if (t.startsWith(u"<asx") || t.contains(u"<asx "))
        return Kind::asx;
    if (t.contains(u"<playlist") && t.contains(u"xspf"))
        return Kind::xspf;
    if (t.startsWith(u"#extm3u"))
        return Kind::m3u;
    for (const QString &line : lines(t))
        if (line.contains(u"://"))
            return Kind::m3u;
    if (!url)
        return std::nullopt;
    return kindOfExtension(pathExtension(*url));
}

QList<QUrl> streams(const QString &text, const std::optional<QUrl> &base)
{
    const std::optional<Kind> found = kind(text, base);
    if (!found)
        return {};
    QList<QUrl> result;
    QSet<QString> seen;
    // PLS numbers play no part here: the order of the lines is the order to try.
    for (const PlaylistItem &item : items(text, *found)) {
        const std::optional<QUrl> url = resolve(item.address, base);
        if (!url)
            continue;
        // Compared after resolving and in encoded form, so a relative and an absolute entry for
        // the same address count once, at the place of the first.
        const QString key = url->toString(QUrl::FullyEncoded);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(*url);
    }
    return result;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The loop goes one step past the last character, so the end of the text closes a final line
// without a break. In "a\r\nb" the piece between CR and LF is empty and dropped, leaving "a" and
// "b".
QStringList lines(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !isLineBreak(text.at(i)))
            continue;
        if (i > start)
            result.append(text.mid(start, i - start));
        start = i + 1;
    }
    return result;
}

QString trimmedBlanks(QStringView text)
{
    return trimmedWhere(text, isBlank).toString();
}

bool isStreamScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    return lower == u"http" || lower == u"https" || lower == u"icy";
}

std::optional<QUrl> parsedAddress(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString pathExtension(const QUrl &url)
{
    // The last component that has a name: "/list.pls/" is still a PLS address.
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // No extension for a name without a dot, one whose only dot comes first (".pls"), or one
    // ending in a dot. "/live/list.PLS/" gives "pls".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}

// An absolute entry must have a stream scheme itself; a relative one needs a base. With a base
// path of "/a/list.m3u", "song.mp3" becomes "/a/song.mp3". Escaped ampersands are restored before
// parsing, or they would corrupt the query.
std::optional<QUrl> resolve(const QString &entry, const std::optional<QUrl> &base)
{
    QString text = entry.trimmed();
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QUrl> url = parsedAddress(text);
    if (!url)
        return std::nullopt;
    if (!url->scheme().isEmpty())
        return isStreamScheme(url->scheme()) ? url : std::nullopt;
    if (!base)
        return std::nullopt;
    const QUrl resolved = base->resolved(*url);
    // A relative entry takes the base's scheme: against a local file it would name a local file.
    if (!resolved.isValid() || !isStreamScheme(resolved.scheme()))
        return std::nullopt;
    return resolved;
}

} // namespace Playlist

size_t qHash(Playlist::Kind kind, size_t seed)
{
    // The cast picks the overload for int; without it the call would choose this function again
    // and never end.
    return qHash(static_cast<int>(kind), seed);
}
