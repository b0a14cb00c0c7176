#include "VelumoraCore/OutsideText.h"

#include <algorithm>

namespace OutsideText {

namespace {

// The text with every character that `drop` names left out, and halves of surrogate pairs that
// stand alone.
template <typename Drop>
QString without(const QString &text, Drop drop)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
            if (!drop(scalar))
                out.append(QChar::fromUcs4(scalar));
            continue;
        }
        if (c.isSurrogate())
            continue;
        if (!drop(char32_t(c.unicode())))
            out.append(c);
    }
    return out;
}

} // namespace

QString withoutControls(const QString &text)
{
    return without(text, [](char32_t c) {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Other_Control || category == QChar::Other_Format;
    });
}

QString shown(const QString &text)
{
    const auto drop = [](char32_t c) {
        return isDirectionControl(c) || (QChar::category(c) == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r');
    };
    // Most text has nothing to drop: it is handed back without a copy.
    const bool clean = std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return c.isSurrogate() || drop(c.unicode()); });
    return clean ? text : without(text, drop);
}

} // namespace OutsideText
