/*
 * Runs the bytes through a small state machine: a size line is gathered, that many bytes are
 * copied out, the two bytes after them are skipped, and the next size line begins, until a size
 * that is zero, negative or unreadable ends the body. The state, the partial line and the bytes
 * left are members, so a piece may end anywhere and the next feed resumes there. Pieces must be
 * fed in order, and a decoder serves one body, as nothing leads out of done.
 */
#include "VelumoraCore/Stream/ChunkedDecoder.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hexadecimal number with an optional sign; none when it does not read or leaves 64 bits.
std::optional<qint64> hexadecimal(QByteArrayView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (char c : text) {
        const int digit = hexDigit(c);
        // The check comes before the shift: if any of the top four bits were set, shifting would
        // push them out and a huge number would read as a small one.
        if (digit < 0 || value > (std::numeric_limits<quint64>::max() >> 4))
            return std::nullopt;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    constexpr auto largest = static_cast<quint64>(std::numeric_limits<qint64>::max());
    // The negative range reaches one further than the positive, hence largest + 1; the subtraction
    // is done unsigned, where wrapping is well defined.
    if (negative)
        return value <= largest + 1 ? std::optional<qint64>(static_cast<qint64>(0 - value)) : std::nullopt;
    return value <= largest ? std::optional<qint64>(static_cast<qint64>(value)) : std::nullopt;
}

} // namespace

void ChunkedDecoder::endSizeLine()
{
    // Extensions after ";" are ignored.
    QByteArrayView line(m_sizeLine);
    // Leading semicolons are skipped before the cut, so ";1A;x" reads as 1A, which is 26.
    qsizetype start = 0;
    while (start < line.size() && line[start] == ';')
        ++start;
    line = line.sliced(start);
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0)
        line = line.first(semicolon);
    const std::optional<qint64> size = hexadecimal(trimmedBlanks(line));
    // line is a view into m_sizeLine, so the line may be cleared only once the number has been
    // read.
    m_sizeLine.clear();
    if (size && *size > 0) {
        m_state = State::data;
        m_left = *size;
    } else {
        m_state = State::done;
    }
}

QByteArray ChunkedDecoder::feed(QByteArrayView bytes)
{
    QByteArray output;
    qsizetype p = 0;
    const qsizetype size = bytes.size();
    // Fed "4\r\nWiki\r\n0\r\n" in one piece, the loop returns "Wiki" and ends in done.
    while (p < size) {
        switch (m_state) {
        case State::data: {
            const qsizetype k = static_cast<qsizetype>(std::min<qint64>(m_left, size - p));
            if (output.isEmpty() && k == size - p && p == 0)
                output = bytes.toByteArray(); // the whole read is chunk data
            else {
                // What is left of this piece bounds the output still to come, so one reservation
                // covers all its chunks.
                if (output.capacity() == 0)
                    output.reserve(size - p);
                output.append(bytes.sliced(p, k));
            }
            p += k;
            m_left -= k;
            if (m_left == 0) {
                m_state = State::dataEnd;
                // m_left changes its meaning here and now counts the line break after the chunk,
                // whose two bytes are skipped without being looked at.
                m_left = 2;
            }
            break;
        }
        case State::dataEnd:
            ++p;
            if (--m_left == 0)
                m_state = State::size;
            break;
        case State::size: {
            const char b = bytes[p++];
            if (b == '\n') {
                endSizeLine();
            } else if (b != '\r') {
                if (m_sizeLine.size() >= maximumSizeLine) {
                    m_sizeLine.clear();
                    m_state = State::done;
                } else {
                    m_sizeLine.append(b);
                }
            }
            break;
        }
        case State::done:
            return output;
        }
    }
    return output;
}
