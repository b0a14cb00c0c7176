#include "VelumoraCore/LibraryExchange/PlaylistFile.h"

#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

std::atomic<qint64> compiledPatterns{0};

// Compiled here and now, so that a shared pattern is only ever read by the threads that match it.
QRegularExpression caseInsensitive(const QString &pattern)
{
    QRegularExpression expression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    (void)expression.isValid();
    compiledPatterns.fetch_add(1, std::memory_order_relaxed);
    return expression;
}

QString blockPattern(const QString &element, bool selfClosing)
{
    return selfClosing ? QStringLiteral("<%1\\b[^>]*>").arg(element)
                       : QStringLiteral("<%1\\b[^>]*>([\\s\\S]*?)</%1>").arg(element);
}

QString attributePattern(const QString &name)
{
    return QStringLiteral("\\b%1\\s*=\\s*[\"']([^\"']+)[\"']").arg(name);
}

QString elementTextPattern(const QString &name)
{
    return QStringLiteral("<%1\\b[^>]*>\\s*([^<]+?)\\s*</%1>").arg(name);
}

// Every pattern the readers use, compiled once for the whole process rather than once per block.
struct ReaderPatterns {
    QRegularExpression entryBlocks = caseInsensitive(blockPattern(QStringLiteral("entry"), false));
    QRegularExpression trackBlocks = caseInsensitive(blockPattern(QStringLiteral("track"), false));
    QRegularExpression mediaTags = caseInsensitive(blockPattern(QStringLiteral("media"), true));
    QRegularExpression refTags = caseInsensitive(QStringLiteral(R"(<ref\b[^>]*>)"));
    QRegularExpression titleTexts = caseInsensitive(elementTextPattern(QStringLiteral("title")));
    QRegularExpression locationTexts = caseInsensitive(elementTextPattern(QStringLiteral("location")));
    QRegularExpression hrefValue = caseInsensitive(attributePattern(QStringLiteral("href")));
    QRegularExpression srcValue = caseInsensitive(attributePattern(QStringLiteral("src")));
};

const ReaderPatterns &readerPatterns()
{
    static const ReaderPatterns patterns;
    return patterns;
}

// Capture group 1 of every match, or the whole match.
QStringList allMatches(const QRegularExpression &expression, const QString &text, bool wholeMatch)
{
    if (!expression.isValid())
        return {};
    QStringList result;
    auto iterator = expression.globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        if (!wholeMatch && match.capturedStart(1) < 0)
            continue;
        result.append(match.captured(wholeMatch ? 0 : 1));
    }
    return result;
}

std::optional<QString> firstCapture(const QRegularExpression &expression, const QString &text)
{
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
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

QStringList decodedTexts(const QRegularExpression &expression, const QString &text)
{
    QStringList result = allMatches(expression, text, false);
    for (QString &content : result)
        content = decodedEntities(content);
    return result;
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

// Calls visit with every non-empty line, cut as Playlist::lines cuts them, without copying.
template <typename Visit>
void forEachLine(const QString &text, Visit visit)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !Playlist::isLineBreak(text.at(i)))
            continue;
        if (i > start)
            visit(QStringView(text).mid(start, i - start));
        start = i + 1;
    }
}

QList<PlaylistEntry> m3uEntries(const QString &text)
{
    QList<PlaylistEntry> result;
    std::optional<QString> pendingTitle;
    forEachLine(text, [&](QStringView line) {
        const QString trimmed = Playlist::trimmedBlanks(line);
        // The upper-case form of the first seven characters begins as that of the whole line does.
        if (trimmed.startsWith(u'#') && trimmed.left(7).toUpper().startsWith(u"#EXTINF")) {
            const qsizetype comma = trimmed.indexOf(u',');
            pendingTitle = comma < 0 ? std::nullopt : nonEmpty(Playlist::trimmedBlanks(QStringView(trimmed).mid(comma + 1)));
            return;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            return;
        if (const std::optional<QUrl> url = Playlist::resolveEntry(trimmed))
            result.append(PlaylistEntry{pendingTitle, {*url}});
        // A title belongs to the one address line after it, accepted or not.
        pendingTitle.reset();
    });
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
    const QStringList titles = decodedTexts(readerPatterns().titleTexts, block);
    if (titles.isEmpty())
        return std::nullopt;
    return nonEmpty(titles.first());
}

QList<PlaylistEntry> asxEntries(const QString &text)
{
    const ReaderPatterns &patterns = readerPatterns();
    QList<PlaylistEntry> result;
    for (const QString &block : allMatches(patterns.entryBlocks, text, false)) {
        PlaylistEntry entry{firstTitle(block), {}};
        auto tags = patterns.refTags.globalMatch(block);
        while (tags.hasNext()) {
            const std::optional<QString> href = firstCapture(patterns.hrefValue, tags.next().captured(0));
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
    const ReaderPatterns &patterns = readerPatterns();
    QList<PlaylistEntry> result;
    for (const QString &block : allMatches(patterns.trackBlocks, text, false)) {
        PlaylistEntry entry{firstTitle(block), {}};
        for (const QString &location : decodedTexts(patterns.locationTexts, block))
            if (const std::optional<QUrl> url = Playlist::resolveEntry(location))
                entry.urls.append(*url);
        result.append(entry);
    }
    return result;
}

QList<PlaylistEntry> mediaEntries(const QString &text)
{
    const ReaderPatterns &patterns = readerPatterns();
    QList<PlaylistEntry> result;
    for (const QString &tag : allMatches(patterns.mediaTags, text, true)) {
        const std::optional<QString> source = firstCapture(patterns.srcValue, tag);
        if (!source)
            continue;
        if (const std::optional<QUrl> url = Playlist::resolveEntry(*source))
            result.append(PlaylistEntry{std::nullopt, {*url}});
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
    // Markup needs a "<"; looking for it first spares a text of plain lines three searches.
    if (text.contains(u'<')
        && (text.contains(u"<smil", Qt::CaseInsensitive)
            || (text.contains(u"<media ", Qt::CaseInsensitive) && text.contains(u"src=", Qt::CaseInsensitive))))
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
    return allMatches(caseInsensitive(blockPattern(element, selfClosing)), text, selfClosing);
}

std::optional<QString> attribute(const QString &name, const QString &text)
{
    return firstCapture(caseInsensitive(attributePattern(name)), text);
}

QStringList elementTexts(const QString &name, const QString &text)
{
    return decodedTexts(caseInsensitive(elementTextPattern(name)), text);
}

qint64 compiledPatternCount()
{
    return compiledPatterns.load(std::memory_order_relaxed);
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
