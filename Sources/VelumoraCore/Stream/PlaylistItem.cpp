/*
 * Cuts playlist and media-list texts into their addresses, with title, number and group where the
 * format has them, using line scans for M3U and PLS and regular expressions for the XML formats.
 * Playlist::items hands a text to the reader of the given kind, which fills a list in text order;
 * the XML readers first cut out blocks, then search each block for titles and addresses. They
 * share one set of patterns, built on first use and only read afterwards. No address is checked or
 * resolved here, and unreadable input yields fewer items or none.
 */
#include "VelumoraCore/Stream/PlaylistItem.h"

#include <QHash>
#include <QRegularExpression>

#include <atomic>

namespace {

// Only a count that orders no other memory, so relaxed access is enough here and in
// compiledPatternCount.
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

// The lazy group stops at the first closing tag, so two neighbouring entries stay two blocks, and
// [\s\S] lets a block span line breaks. The \b keeps "<media" from matching a longer word such as
// "<mediaset".
QString blockPattern(const QString &element, bool selfClosing)
{
    return selfClosing ? QStringLiteral("<%1\\b[^>]*>").arg(element)
                       : QStringLiteral("<%1\\b[^>]*>([\\s\\S]*?)</%1>").arg(element);
}

// Either quote mark may open or close the value, which must hold at least one character: href=""
// matches nothing.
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
    // A function-local static is initialised once even when several threads arrive together, so
    // the first call adds eight to the pattern count and later calls add nothing.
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

// Covers the five named XML entities; a numeric reference such as "&#38;" stays as written. With
// the order below, "&amp;lt;" ends as "&lt;" and not as "<".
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
std::optional<qint64> decimal(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    // toLongLong by itself would accept surrounding whitespace, so the digits are checked first:
    // "12" passes, " 12" gives none. Values beyond 64 bits are left for it to report through ok.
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
    // The loop runs one step past the last character, so a final line without a break is still
    // visited. CR LF ends a line at the CR and leaves an empty piece at the LF, which is dropped.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !Playlist::isLineBreak(text.at(i)))
            continue;
        if (i > start)
            visit(QStringView(text).mid(start, i - start));
        start = i + 1;
    }
}

QList<PlaylistItem> m3uItems(const QString &text)
{
    QList<PlaylistItem> result;
    // Holds the title of the latest #EXTINF line until an address takes it; other comment lines
    // and empty ones leave it alone.
    std::optional<QString> pendingTitle;
    forEachLine(text, [&](QStringView line) {
        const QString trimmed = Playlist::trimmedBlanks(line);
        // The upper-case form of the first seven characters begins as that of the whole line does.
        if (trimmed.startsWith(u'#') && trimmed.left(7).toUpper().startsWith(u"#EXTINF")) {
            const qsizetype comma = trimmed.indexOf(u',');
            // "#EXTINF:-1,A, B" gives "A, B", since only the first comma cuts. A line with no
            // comma, or nothing after it, clears an earlier title.
            pendingTitle = comma < 0 ? std::nullopt : nonEmpty(Playlist::trimmedBlanks(QStringView(trimmed).mid(comma + 1)));
            return;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            return;
        result.append(PlaylistItem{trimmed, pendingTitle, std::nullopt, result.size()});
        // A title belongs to the one address line after it.
        pendingTitle.reset();
    });
    return result;
}

QList<PlaylistItem> plsItems(const QString &text)
{
    QList<PlaylistItem> result;
    QHash<qint64, QString> titles;
    forEachLine(text, [&](QStringView line) {
        qsizetype start = 0;
        while (start < line.size() && line.at(start) == u'=')
            ++start;
        // After the leading "=" are skipped, the next "=" cuts, so "File1=a?b=c" gives key "file1"
        // and value "a?b=c". Lines with an empty key or nothing after the "=" are ignored.
        const qsizetype equals = line.indexOf(u'=', start);
        if (equals < 0 || equals == start || equals == line.size() - 1)
            return;
        const QString key = Playlist::trimmedBlanks(line.mid(start, equals - start)).toLower();
        const QString value = Playlist::trimmedBlanks(line.mid(equals + 1));
        if (key.startsWith(u"file")) {
            // "file" has four letters, so the rest of "file12" gives 12. A key with no readable
            // number keeps its address but can get no title below.
            result.append(PlaylistItem{value, std::nullopt, decimal(QStringView(key).mid(4)), result.size()});
        } else if (key.startsWith(u"title") && !value.isEmpty()) {
            // A repeated number keeps the last title, because insert replaces the earlier one.
            if (const std::optional<qint64> number = decimal(QStringView(key).mid(5)))
                titles.insert(*number, value);
        }
    });
    // A title line may come before or after its file line.
    for (PlaylistItem &item : result)
        if (item.number)
            if (const auto title = titles.constFind(*item.number); title != titles.cend())
                item.title = *title;
    return result;
}

std::optional<QString> firstTitle(const QString &block)
{
    const QStringList titles = decodedTexts(readerPatterns().titleTexts, block);
    if (titles.isEmpty())
        return std::nullopt;
    return nonEmpty(titles.first());
}

QList<PlaylistItem> asxItems(const QString &text)
{
    const ReaderPatterns &patterns = readerPatterns();
    QList<PlaylistItem> result;
    qsizetype group = 0;
    for (const QString &block : allMatches(patterns.entryBlocks, text, false)) {
        const std::optional<QString> title = firstTitle(block);
        auto tags = patterns.refTags.globalMatch(block);
        // The href is looked up inside each <ref> tag alone, so the href of another element in the
        // entry is not taken. One entry's refs share its title and group.
        while (tags.hasNext())
            if (const std::optional<QString> href = firstCapture(patterns.hrefValue, tags.next().captured(0)))
                result.append(PlaylistItem{Playlist::trimmedBlanks(*href), title, std::nullopt, group});
        // Advances even for an entry that gave no address, so of three entries whose second is
        // empty the items carry groups 0 and 2.
        ++group;
    }
    return result;
}

QList<PlaylistItem> xspfItems(const QString &text)
{
    const ReaderPatterns &patterns = readerPatterns();
    QList<PlaylistItem> result;
    qsizetype group = 0;
    for (const QString &block : allMatches(patterns.trackBlocks, text, false)) {
        const std::optional<QString> title = firstTitle(block);
        for (const QString &location : decodedTexts(patterns.locationTexts, block))
            result.append(PlaylistItem{location, title, std::nullopt, group});
        ++group;
    }
    return result;
}

} // namespace

namespace Playlist {

QList<PlaylistItem> items(const QString &text, Kind kind)
{
    // There is no default case, so that a compiler can warn when a new Kind is not handled; the
    // return after the switch covers values outside the enumerators.
    switch (kind) {
    case Kind::m3u:
        return m3uItems(text);
    case Kind::pls:
        return plsItems(text);
    case Kind::asx:
        return asxItems(text);
    case Kind::xspf:
        return xspfItems(text);
    case Kind::hls:
        return {};
    }
    return {};
}

bool looksLikeMediaList(const QString &text)
{
    // Markup needs a "<"; looking for it first spares a text of plain lines three searches.
    return text.contains(u'<')
           && (text.contains(u"<smil", Qt::CaseInsensitive)
               || (text.contains(u"<media ", Qt::CaseInsensitive) && text.contains(u"src=", Qt::CaseInsensitive)));
}

QList<PlaylistItem> mediaItems(const QString &text)
{
    const ReaderPatterns &patterns = readerPatterns();
    QList<PlaylistItem> result;
    for (const QString &tag : allMatches(patterns.mediaTags, text, true))
        if (const std::optional<QString> source = firstCapture(patterns.srcValue, tag))
            result.append(PlaylistItem{trimmedBlanks(*source), std::nullopt, std::nullopt, result.size()});
    return result;
}

QStringList blocks(const QString &text, const QString &element, bool selfClosing)
{
    // The element name goes into the pattern unescaped, so it has to be a plain name without
    // regular-expression characters. The same flag picks pattern and capture, since the
    // self-closing pattern has no group 1.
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

} // namespace Playlist
