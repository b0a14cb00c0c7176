#include "VelumoraCore/LibraryExchange/PlaylistFile.h"

#include <QMap>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// Every address the items name, grouped into the entries of their groups; what is no absolute
// stream address is dropped, and so is a group left with none.
QList<PlaylistEntry> groupedEntries(const QList<PlaylistItem> &items)
{
    QList<PlaylistEntry> result;
    std::optional<qsizetype> group;
    for (const PlaylistItem &item : items) {
        const std::optional<QUrl> url = Playlist::resolveEntry(item.address);
        if (!url)
            continue;
        if (group != item.group || result.isEmpty()) {
            result.append(PlaylistEntry{item.title, {}});
            group = item.group;
        }
        result.last().urls.append(*url);
    }
    return result;
}

// PLS by number, not by line: files written by hand are often out of order. A number given twice
// keeps its last address; a "File" line without a number is no entry.
QList<PlaylistItem> numberedItems(const QList<PlaylistItem> &items)
{
    QMap<qint64, PlaylistItem> byNumber;
    for (const PlaylistItem &item : items)
        if (item.number && Playlist::resolveEntry(item.address))
            byNumber.insert(*item.number, item);
    QList<PlaylistItem> result;
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
        result.append(it.value());
        result.last().group = result.size();
    }
    return result;
}

struct Utf8Census {
    qsizetype multiByteSequences = 0;
    qsizetype invalidBytes = 0;
};

// Counts the well-formed multi-byte UTF-8 sequences and the bytes that belong to none.
Utf8Census utf8Census(const QByteArray &bytes)
{
    Utf8Census census;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto continuation = [&](qsizetype at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at < size && data[at] >= low && data[at] <= high;
    };
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        qsizetype length = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            length = continuation(i + 1) ? 2 : 0;
        else if (lead == 0xE0)
            length = continuation(i + 1, 0xA0) && continuation(i + 2) ? 3 : 0;
        else if (lead == 0xED)
            length = continuation(i + 1, 0x80, 0x9F) && continuation(i + 2) ? 3 : 0;
        else if (lead >= 0xE1 && lead <= 0xEF)
            length = continuation(i + 1) && continuation(i + 2) ? 3 : 0;
        else if (lead == 0xF0)
            length = continuation(i + 1, 0x90) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = continuation(i + 1) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
        else if (lead == 0xF4)
            length = continuation(i + 1, 0x80, 0x8F) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
        if (length == 0) {
            ++census.invalidBytes;
            ++i;
        } else {
            ++census.multiByteSequences;
            i += length;
        }
    }
    return census;
}

// The longest run of bytes that are Cyrillic letters in Windows-1251.
qsizetype longestCyrillicRun(const QByteArray &bytes)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool cyrillic = byte >= 0xC0 || byte == 0xA5 || byte == 0xB4 || byte == 0xAA || byte == 0xBA
                              || byte == 0xB2 || byte == 0xB3 || byte == 0xAF || byte == 0xBF;
        run = cyrillic ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

namespace Playlist {

QString fileText(const QByteArray &bytes)
{
    // The whole file at once: a sequence cut off at its end is replaced, not held back.
    constexpr auto whole = QStringConverter::Flag::Stateless;
    // A byte-order mark decides; the decoder drops the mark itself.
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked, whole);
        return decoder.decode(bytes);
    }
    // A UTF-8 file with a stray byte stays UTF-8. A Windows-1251 text can hold a valid pair by
    // chance (capital "В" and "і" are C2 B3), but its invalid bytes then far outnumber such pairs.
    const Utf8Census census = utf8Census(bytes);
    if (census.invalidBytes == 0 || (census.multiByteSequences > 0 && census.multiByteSequences >= census.invalidBytes)) {
        QStringDecoder utf8(QStringConverter::Utf8, whole);
        return utf8.decode(bytes);
    }
    if (longestCyrillicRun(bytes) >= 3) {
        QStringDecoder cyrillic("windows-1251", whole);
        if (cyrillic.isValid())
            return cyrillic.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

QList<PlaylistEntry> entries(const QString &text, const std::optional<QUrl> &base)
{
    if (looksLikeMediaList(text))
        return groupedEntries(mediaItems(text));

    const std::optional<Kind> found = kind(text, base);
    if (!found)
        return {};
    if (*found == Kind::hls) {
        // Only a playlist served over the web is a station; a local copy is nothing the engine plays.
        if (base && (base->scheme() == u"http" || base->scheme() == u"https"))
            return {PlaylistEntry{std::nullopt, {*base}}};
        return {};
    }
    const QList<PlaylistItem> read = items(text, *found);
    return merged(groupedEntries(*found == Kind::pls ? numberedItems(read) : read));
}

QString m3u(const QList<Station> &stations)
{
    QString text = QStringLiteral("#EXTM3U\n");
    for (const Station &station : stations) {
        const QString titleLine = QStringLiteral("#EXTINF:-1,") + m3uTitle(station.name) + u'\n';
        for (const QUrl &stream : station.streams)
            text += titleLine + Station::addressText(stream) + u'\n';
    }
    return text;
}

QString m3uTitle(const QString &name)
{
    QString title = name;
    for (QChar &c : title)
        if (isLineBreak(c) || c.category() == QChar::Other_Control)
            c = u' ';
    return title;
}

std::optional<QUrl> resolveEntry(const QString &text)
{
    QString trimmed = text.trimmed();
    trimmed.replace(QLatin1String("&amp;"), QLatin1String("&"));
    const std::optional<QUrl> url = parsedAddress(trimmed);
    if (!url || !isStreamScheme(url->scheme()) || url->host().isEmpty())
        return std::nullopt;
    return url;
}

QList<PlaylistEntry> merged(const QList<PlaylistEntry> &entries)
{
    QList<PlaylistEntry> result;
    // The addresses of the last entry of the result, made on its first merge and sized for the
    // whole run of entries with its title, so that a file of one title over tens of thousands of
    // mirror lines merges in linear time.
    QSet<QUrl> held;
    bool heldIsCurrent = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PlaylistEntry &entry = entries.at(i);
        if (entry.title && !result.isEmpty() && result.last().title == entry.title) {
            QList<QUrl> &urls = result.last().urls;
            if (!heldIsCurrent) {
                qsizetype runSize = urls.size();
                for (qsizetype j = i; j < entries.size() && entries.at(j).title == entry.title; ++j)
                    runSize += entries.at(j).urls.size();
                held = QSet<QUrl>();
                held.reserve(runSize);
                for (const QUrl &url : std::as_const(urls))
                    held.insert(url);
                heldIsCurrent = true;
            }
            const qsizetype before = urls.size();
            // Checked against what was held before this entry: a repeat inside its own list stays.
            for (const QUrl &url : entry.urls)
                if (!held.contains(url))
                    urls.append(url);
            for (qsizetype k = before; k < urls.size(); ++k)
                held.insert(urls.at(k));
            continue;
        }
        result.append(entry);
        heldIsCurrent = false;
    }
    return result;
}

} // namespace Playlist
