#include "VelumoraCore/TextFolding.h"

#include <QList>

#include <algorithm>

namespace {

bool isHangulSyllable(char32_t c)
{
    return c >= 0xAC00 && c <= 0xD7A3;
}

// Folds one scalar into out: canonical and width decompositions are followed, combining marks
// dropped, the rest case-folded. Compatibility mappings of other kinds (ligatures,
// superscripts, fractions) stay as they are.
void foldScalar(char32_t c, QString &out)
{
    if (!isHangulSyllable(c)) {
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        if (tag == QChar::Canonical || tag == QChar::Wide || tag == QChar::Narrow) {
            const QList<uint> parts = QChar::decomposition(c).toUcs4();
            for (uint part : parts)
                foldScalar(part, out);
            return;
        }
    }
    const QChar::Category category = QChar::category(c);
    // Spacing marks stay: in many scripts they are vowels, not accents.
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
        return;
    const char32_t folded = QChar::toCaseFolded(c);
    if (folded != c) {
        foldScalar(folded, out);
        return;
    }
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

} // namespace

void TextFolding::appendFolded(QStringView text, QString &out)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (c < 0x80) {
            out.append(QChar(c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : char16_t(c)));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        foldScalar(c, out);
    }
}

QString TextFolding::fold(const QString &text)
{
    // Most names are plain ASCII: lower-casing is the whole fold for them.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLower();
    QString out;
    out.reserve(text.size());
    appendFolded(text, out);
    return out;
}

bool TextFolding::codePointLess(const QString &left, const QString &right)
{
    // UTF-16 units compare like code points once the surrogates are lifted above U+FFFF.
    auto weight = [](char16_t unit) -> quint32 {
        if (unit >= 0xE000)
            return unit - 0x800;
        if (unit >= 0xD800)
            return unit + 0x2000;
        return unit;
    };
    const qsizetype length = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t a = left.at(i).unicode();
        const char16_t b = right.at(i).unicode();
        if (a != b)
            return weight(a) < weight(b);
    }
    return left.size() < right.size();
}
