/*
 * Turns a metadata block into text and the text into a map of fields. fields calls decode, which
 * picks the character set from the bytes alone, then moves a view from one opening quote to the
 * next and looks ahead at each possible closing quote. The views point into the decoded string, so
 * that string must outlive the loop; keys and values are copied into the result.
 */
#include "VelumoraCore/Stream/ICYMetadata.h"
#include "VelumoraCore/TextTrimming.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// Windows-1251 from 0x80 on; 0x98 is unassigned.
constexpr char16_t unassigned = 0xFFFF;
// Covers bytes 0x80 to 0xBF, indexed by the byte minus 0x80; the letters from 0xC0 on are computed
// instead.
constexpr std::array<char16_t, 64> windows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, unassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// 0xC0 becomes U+0410 and 0xFF becomes U+044F by the same offset. One unassigned byte rejects the
// whole text, and decode then falls back to Latin-1.
std::optional<QString> fromWindows1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char16_t c = b;
        if (b >= 0xC0)
            c = char16_t(0x0410 + (b - 0xC0));
        else if (b >= 0x80)
            c = windows1251High[b - 0x80];
        if (c == unassigned)
            return std::nullopt;
        *out++ = QChar(c);
    }
    return text;
}

// A Cyrillic letter in Windows-1251: А to я, and Ґ ґ Є є І і Ї ї.
bool isCyrillicLetter(unsigned char b)
{
    switch (b) {
    case 0xA5:
    case 0xB4:
    case 0xAA:
    case 0xBA:
    case 0xB2:
    case 0xB3:
    case 0xAF:
    case 0xBF:
        return true;
    default:
        return b >= 0xC0;
    }
}

// The length of an unbroken run separates Cyrillic words from accented Latin ones: in Latin-1
// "café" the last byte also counts as a letter here, but its run is only 1.
qsizetype longestCyrillicRun(QByteArrayView bytes)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (char byte : bytes) {
        run = isCyrillicLetter(static_cast<unsigned char>(byte)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.unicode() == 0;
}

QStringView trimmedText(QStringView text)
{
    return trimmedWhere(text, isTrimmed);
}

// Semicolons go as well as blanks, so ";StreamTitle " gives "StreamTitle".
QStringView trimmedKey(QStringView text)
{
    return trimmedWhere(text, [](QChar c) { return c == u' ' || c == u'\t' || c == u';'; });
}

bool onlyBlanks(QStringView text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Another field begins here: optional white space, letters, "='".
bool startsField(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const qsizetype lettersStart = i;
    while (i < text.size() && isAsciiLetter(text[i]))
        ++i;
    // At least one letter is required, so a bare "='" does not count as a field.
    return i > lettersStart && text.sliced(i).startsWith(u"='");
}

} // namespace

namespace ICYMetadata {

QString decode(QByteArrayView block)
{
    if (const void *zero = std::memchr(block.data(), 0, static_cast<size_t>(block.size())))
        block = block.first(static_cast<const char *>(zero) - block.data());
    // Stateless makes a sequence cut off at the end an error instead of input to be continued. The
    // decoding happens on conversion to QString, so hasError means something only after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(block);
    if (!utf8.hasError())
        return text;
    if (longestCyrillicRun(block) >= 3)
        if (std::optional<QString> cyrillic = fromWindows1251(block))
            return *cyrillic;
    return QString::fromLatin1(block);
}

QHash<QString, QString> fields(QByteArrayView block)
{
    QHash<QString, QString> result;
    const QString decoded = decode(block);
    QStringView rest = trimmedText(decoded);
    while (true) {
        const qsizetype opening = rest.indexOf(u"='");
        if (opening < 0)
            return result;
        const QString key = trimmedKey(rest.first(opening)).toString();
        const qsizetype valueStart = opening + 2;
        qsizetype end = -1;
        // In "StreamTitle='It';s on';StreamUrl='x';" the first "';" is followed by "s on", which
        // is no field, so the search goes on. The second is followed by "StreamUrl='" and ends the
        // value "It';s on".
        for (qsizetype from = valueStart;;) {
            const qsizetype match = rest.indexOf(u"';", from);
            if (match < 0)
                break;
            const QStringView after = rest.sliced(match + 2);
            if (onlyBlanks(after) || startsField(after)) {
                end = match;
                break;
            }
            from = match + 2;
        }
        // No valid end was found, so the rest is the value, less one closing quote:
        // "StreamTitle='Song'" still gives "Song".
        if (end < 0) {
            QStringView value = rest.sliced(valueStart);
            if (value.endsWith(u'\''))
                value.chop(1);
            if (!key.isEmpty())
                result.insert(key, value.toString());
            return result;
        }
        if (!key.isEmpty())
            result.insert(key, rest.sliced(valueStart, end - valueStart).toString());
        // Moves past the closing pair, so each round shortens the text and the loop ends.
        rest = rest.sliced(end + 2);
    }
}

} // namespace ICYMetadata
