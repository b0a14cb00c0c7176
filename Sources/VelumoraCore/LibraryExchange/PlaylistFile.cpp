#include "VelumoraCore/LibraryExchange/PlaylistFile.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

QRegularExpression caseInsensitive(const QString &pattern)
{
    return QRegularExpression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

QString decodedEntities(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // Last, so that an escaped entity stays an entity.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// An optional sign and decimal digits that fit the integer.
std::optional<qint64> decimal(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QList<PlaylistEntry> m3uEntries(const QString &text)
{
    QList<PlaylistEntry> result;
    std::optional<QString> pendingTitle;
    for (const QString &line : Playlist::lines(text)) {
        const QString trimmed = Playlist::trimmedBlanks(line);
        if (trimmed.toUpper().startsWith(u"#EXTINF")) {
            const qsizetype comma = trimmed.indexOf(u',');
            pendingTitle = comma < 0 ? std::nullopt : nonEmpty(Playlist::trimmedBlanks(trimmed.mid(comma + 1)));
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (const std::optional<QUrl> url = Playlist::resolveEntry(trimmed))
            result.append(PlaylistEntry{pendingTitle, {*url}});
        // A title belongs to the one address line after it, accepted or not.
        pendingTitle.reset();
    }
    return result;
}

QList<PlaylistEntry> plsEntries(const QString &text)
{
    QMap<qint64, QUrl> urls;
    QMap<qint64, QString> titles;
    for (const QString &line : Playlist::lines(text)) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == u'=')
            ++start;
        const qsizetype equals = line.indexOf(u'=', start);
        if (equals < 0 || equals == line.size() - 1)
            continue;
        const QString key = Playlist::trimmedBlanks(line.mid(start, equals - start)).toLower();
        const QString value = Playlist::trimmedBlanks(line.mid(equals + 1));
        if (key.startsWith(u"file")) {
            const std::optional<qint64> number = decimal(key.mid(4));
            if (number) {
                if (const std::optional<QUrl> url = Playlist::resolveEntry(value)) {
                    urls.insert(*number, *url);
                    continue;
                }
            }
        }
        if (key.startsWith(u"title") && !value.isEmpty())
            if (const std::optional<qint64> number = decimal(key.mid(5)))
                titles.insert(*number, value);
    }
    // By number, not by line: files written by hand are often out of order.
    QList<PlaylistEntry> result;
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        const auto title = titles.constFind(it.key());
        result.append(PlaylistEntry{
            title == titles.cend() ? std::nullopt : std::optional<QString>(*title), {it.value()}});
    }
    return result;
}

std::optional<QString> firstTitle(const QString &block)
{
    const QStringList titles = Playlist::elementTexts(QStringLiteral("title"), block);
    if (titles.isEmpty())
        return std::nullopt;
    return nonEmpty(titles.first());
}

QList<PlaylistEntry> asxEntries(const QString &text)
{
    static const QRegularExpression refTag = caseInsensitive(QStringLiteral(R"(<ref\b[^>]*>)"));
    QList<PlaylistEntry> result;
    for (const QString &block : Playlist::blocks(text, QStringLiteral("entry"), false)) {
        PlaylistEntry entry{firstTitle(block), {}};
        auto tags = refTag.globalMatch(block);
        while (tags.hasNext()) {
            const std::optional<QString> href = Playlist::attribute(QStringLiteral("href"), tags.next().captured(0));
            if (!href)
                continue;
            if (const std::optional<QUrl> url = Playlist::resolveEntry(*href))
                entry.urls.append(*url);
        }
        result.append(entry);
    }
    return result;
}

QList<PlaylistEntry> xspfEntries(const QString &text)
{
    QList<PlaylistEntry> result;
    for (const QString &block : Playlist::blocks(text, QStringLiteral("track"), false)) {
        PlaylistEntry entry{firstTitle(block), {}};
        for (const QString &location : Playlist::elementTexts(QStringLiteral("location"), block))
            if (const std::optional<QUrl> url = Playlist::resolveEntry(location))
                entry.urls.append(*url);
        result.append(entry);
    }
    return result;
}

QList<PlaylistEntry> mediaEntries(const QString &text)
{
    QList<PlaylistEntry> result;
    for (const QString &tag : Playlist::blocks(text, QStringLiteral("media"), true)) {
        const std::optional<QString> source = Playlist::attribute(QStringLiteral("src"), tag);
        if (!source)
            continue;
        if (const std::optional<QUrl> url = Playlist::resolveEntry(*source))
            result.append(PlaylistEntry{std::nullopt, {*url}});
    }
    return result;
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
    // A byte-order mark decides; the decoder drops the mark itself.
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (longestCyrillicRun(bytes) >= 3) {
        QStringDecoder cyrillic("windows-1251");
        if (cyrillic.isValid())
            return cyrillic.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

QList<PlaylistEntry> entries(const QString &text, const std::optional<QUrl> &base)
{
    const QString lower = text.toLower();
    if (lower.contains(u"<smil") || (lower.contains(u"<media ") && lower.contains(u"src=")))
        return mediaEntries(text);

    const std::optional<Kind> found = kind(text, base);
    if (!found)
        return {};
    QList<PlaylistEntry> read;
    switch (*found) {
    case Kind::m3u:
        read = m3uEntries(text);
        break;
    case Kind::pls:
        read = plsEntries(text);
        break;
    case Kind::asx:
        read = asxEntries(text);
        break;
    case Kind::xspf:
        read = xspfEntries(text);
        break;
    case Kind::hls:
        // Only a playlist served over the web is a station; a local copy is nothing the engine plays.
        if (base && (base->scheme() == u"http" || base->scheme() == u"https"))
            return {PlaylistEntry{std::nullopt, {*base}}};
        return {};
    }
    read.removeIf([](const PlaylistEntry &entry) { return entry.urls.isEmpty(); });
    return merged(read);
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

QStringList blocks(const QString &text, const QString &element, bool selfClosing)
{
    const QString pattern = selfClosing
        ? QStringLiteral("<%1\\b[^>]*>").arg(element)
        : QStringLiteral("<%1\\b[^>]*>([\\s\\S]*?)</%1>").arg(element);
    const QRegularExpression expression = caseInsensitive(pattern);
    if (!expression.isValid())
        return {};
    QStringList result;
    auto iterator = expression.globalMatch(text);
    while (iterator.hasNext())
        result.append(iterator.next().captured(selfClosing ? 0 : 1));
    return result;
}

std::optional<QString> attribute(const QString &name, const QString &text)
{
    const QRegularExpression expression = caseInsensitive(QStringLiteral("\\b%1\\s*=\\s*[\"']([^\"']+)[\"']").arg(name));
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QStringList elementTexts(const QString &name, const QString &text)
{
    QStringList result;
    for (const QString &content : matches(QStringLiteral("<%1\\b[^>]*>\\s*([^<]+?)\\s*</%1>").arg(name), text))
        result.append(decodedEntities(content));
    return result;
}

QList<PlaylistEntry> merged(const QList<PlaylistEntry> &entries)
{
    QList<PlaylistEntry> result;
    for (const PlaylistEntry &entry : entries) {
        if (entry.title && !result.isEmpty() && result.last().title == entry.title) {
            QList<QUrl> &urls = result.last().urls;
            const QList<QUrl> held = urls;
            for (const QUrl &url : entry.urls)
                if (!held.contains(url))
                    urls.append(url);
            continue;
        }
        result.append(entry);
    }
    return result;
}

} // namespace Playlist
