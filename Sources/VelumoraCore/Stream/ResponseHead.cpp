/*
 * Finds the end of an HTTP or ICY response head in the bytes collected so far, parses it into a
 * status code and a map of headers, and derives facts such as the metadata interval, station name
 * and bit rate from that map. parse has three outcomes: an error, an empty optional that asks for
 * more bytes, or the head with the offset where the body begins. It keeps no state between calls,
 * so a caller passes the answer from its first byte each time. In the accessors a missing or
 * unusable header gives no value, or false for isChunked.
 */
#include "VelumoraCore/Stream/ResponseHead.h"
#include "VelumoraCore/TextTrimming.h"

#include <QStringList>

#include <array>
#include <cstring>
#include <limits>

namespace {

struct HeadEnd {
    qsizetype headLength;
    qsizetype bodyOffset;
};

// The first blank line: CR LF CR LF, LF CR LF, LF LF (a CR LF LF keeps its CR in the head, where
// the line trim removes it).
std::optional<HeadEnd> findHeadEnd(QByteArrayView data)
{
    const qsizetype size = data.size();
    if (size < 2)
        return std::nullopt;
    const char *bytes = data.data();
    qsizetype i = 0;
    while (i + 1 < size) {
        // The search stops one byte short of the end so that bytes[i + 1] exists. For "ICY 200 OK"
        // and CR LF CR LF, the LF at 11 is found, giving head length 10 and body offset 14.
        const void *found = std::memchr(bytes + i, '\n', static_cast<size_t>(size - 1 - i));
        if (!found)
            break;
        i = static_cast<const char *>(found) - bytes;
        const char next = bytes[i + 1];
        if (next == '\r' && i + 2 < size && bytes[i + 2] == '\n') {
            if (i > 0 && bytes[i - 1] == '\r')
                return HeadEnd{i - 1, i + 3};
            return HeadEnd{i, i + 3};
        }
        if (next == '\n')
            return HeadEnd{i, i + 2};
        ++i;
    }
    return std::nullopt;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    return trimmedWhere(text, isBlank);
}

QStringView trimmedCarriageReturns(QStringView text)
{
    return trimmedWhere(text, [](QChar c) { return c == u'\r'; });
}

// A decimal integer with an optional sign and nothing else, within 64 bits.
std::optional<qint64> decimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the 64-bit minimum fits.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Division truncates toward zero, so this rejects exactly the digits that would pass the
        // minimum: after 922337203685477580 an 8 still fits and a 9 does not.
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so negating it would overflow.
        if (value == minimum)
            return std::nullopt;
        return -value;
    }
    return value;
}

bool startsWith(QByteArrayView data, const char *prefix)
{
    const auto length = static_cast<qsizetype>(std::strlen(prefix));
    return data.size() >= length && std::memcmp(data.data(), prefix, static_cast<size_t>(length)) == 0;
}

} // namespace

Expected<std::optional<ResponseHead::Parsed>, ResponseHead::ParseError> ResponseHead::parse(QByteArrayView data, qsizetype limit)
{
    // The four extra bytes leave room for the CR LF CR LF after a head of exactly limit bytes.
    const QByteArrayView window = data.first(std::min(data.size(), limit + 4));
    const std::optional<HeadEnd> end = findHeadEnd(window);
    if (!end) {
        if (data.size() > limit)
            return Unexpected(ParseError::tooLong);
        // Under four bytes the protocol cannot be told yet; from there on, only data that begins
        // like an HTTP or ICY answer is worth waiting for, and other data fails at once.
        if (data.size() < 4 || startsWith(data, "HTTP") || startsWith(data, "ICY"))
            return std::optional<Parsed>{};
        return Unexpected(ParseError::notAResponse);
    }

    // The entries of lines are views into text, so text has to live unchanged until the header
    // values are copied out.
    const QString text = QString::fromUtf8(window.first(end->headLength));
    QList<QStringView> lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = trimmedCarriageReturns(line);
        if (!line.isEmpty())
            lines.append(line);
    }
    if (lines.isEmpty())
        return Unexpected(ParseError::notAResponse);

    // Protocol and code; the reason phrase is not needed.
    const QList<QStringView> words = lines.front().split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return Unexpected(ParseError::notAResponse);
    const std::optional<qint64> code = decimal(words[1]);
    const QStringView protocol = words[0];
    if (!code || !(protocol.startsWith(u"HTTP/") || protocol == u"ICY"))
        return Unexpected(ParseError::notAResponse);

    ResponseHead head;
    head.protocolName = protocol.toString();
    head.statusCode = *code;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        // Only the first colon cuts, so "icy-name: Rock: Live" keeps "Rock: Live" as its value.
        // Lines without a colon are skipped.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = trimmedBlanks(line.first(colon)).toString().toLower();
        if (!head.headers.contains(name))
            head.headers.insert(name, trimmedBlanks(line.sliced(colon + 1)).toString());
    }
    return std::optional<Parsed>(Parsed{std::move(head), end->bodyOffset});
}

std::optional<QString> ResponseHead::header(const char *lowerCaseName) const
{
    // Names are stored in lower case and the lookup is exact, so a name passed with capitals finds
    // nothing.
    const auto found = headers.constFind(QLatin1String(lowerCaseName));
    if (found == headers.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<qint64> ResponseHead::metaInterval() const
{
    const std::optional<QString> value = header("icy-metaint");
    if (!value)
        return std::nullopt;
    const std::optional<qint64> interval = decimal(trimmedBlanks(*value));
    // An interval of 0 counts as none, so a returned value is at least 1.
    if (!interval || *interval < 1)
        return std::nullopt;
    return interval;
}

std::optional<QString> ResponseHead::contentType() const
{
    const std::optional<QString> value = header("content-type");
    if (!value)
        return std::nullopt;
    return value->toLower();
}

bool ResponseHead::isRedirect() const
{
    switch (statusCode) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

std::optional<QString> ResponseHead::location() const
{
    return header("location");
}

bool ResponseHead::isChunked() const
{
    const std::optional<QString> value = header("transfer-encoding");
    // The header may list several codings, so "gzip, Chunked" also counts.
    return value && value->toLower().contains(QLatin1String("chunked"));
}

std::optional<QString> ResponseHead::stationName() const
{
    const std::optional<QString> value = header("icy-name");
    if (!value)
        return std::nullopt;
    const QString name = trimmedBlanks(*value).toString();
    if (name.isEmpty())
        return std::nullopt;
    // Names that streaming tools fill in when the broadcaster left the field alone.
    static const std::array<const char *, 4> placeholders{"radio name", "my shout stream", "unspecified name", "no name"};
    // The comparison uses the whole lower-cased name, so "No Name" is dropped while "No Name FM"
    // is returned with its own capitals.
    const QString folded = name.toLower();
    for (const char *placeholder : placeholders)
        if (folded == QLatin1String(placeholder))
            return std::nullopt;
    return name;
}

std::optional<qint64> ResponseHead::bitrate() const
{
    // "128, 64" gives 128. If the first piece is no number, the method goes on to ice-audio-info
    // instead of giving up.
    if (const std::optional<QString> icy = header("icy-br")) {
        const QList<QStringView> pieces = QStringView(*icy).split(u',', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            if (const std::optional<qint64> value = decimal(trimmedBlanks(pieces.front())))
                return value;
    }
    if (const std::optional<QString> info = header("ice-audio-info")) {
        // "ice-samplerate=44100;ice-bitrate=128" passes over the first item, whose key lacks
        // "bitrate", and returns 128. An unreadable value moves on to the next item.
        for (QStringView item : QStringView(*info).split(u';', Qt::SkipEmptyParts)) {
            // Leading "=" are skipped; only the first "=" after the key cuts.
            qsizetype start = 0;
            while (start < item.size() && item[start] == u'=')
                ++start;
            item = item.sliced(start);
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0 || equals + 1 == item.size())
                continue;
            if (!item.first(equals).toString().toLower().contains(QLatin1String("bitrate")))
                continue;
            if (const std::optional<qint64> value = decimal(item.sliced(equals + 1)))
                return value;
        }
    }
    return std::nullopt;
}

QString describe(ResponseHead::ParseError error)
{
    switch (error) {
    case ResponseHead::ParseError::tooLong:
        return QStringLiteral("response head too long");
    case ResponseHead::ParseError::notAResponse:
        return QStringLiteral("not an HTTP or ICY response");
    }
    return {};
}
