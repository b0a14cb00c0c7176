/*
 * Trims text by handing trimmedWhere one of two character tests, the wider of which builds on the
 * narrower.
 */
#include "VelumoraCore/Directory/RadioBrowserText.h"

#include "VelumoraCore/TextTrimming.h"

namespace RadioBrowser {

namespace {

bool isBlank(QChar c)
{
    // A tab is a control character in Unicode, not a space separator, so it needs its own test.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isBlankOrBreak(QChar c)
{
    const char16_t u = c.unicode();
    return isBlank(c) || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString trimmedBlank(const QString &text)
{
    return trimmedWhere(text, isBlank).toString();
}

QString trimmedBlankAndBreaks(const QString &text)
{
    return trimmedWhere(text, isBlankOrBreak).toString();
}

} // namespace RadioBrowser
