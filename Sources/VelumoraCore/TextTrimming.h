#pragma once

// Trimming by a rule of the caller's: each format has its own idea of what is blank.

#include <QStringView>

// The text without the characters at either end for which cut(c) holds.
template <typename Cut>
[[nodiscard]] QStringView trimmedWhere(QStringView text, Cut cut)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && cut(text[start]))
        ++start;
    while (end > start && cut(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}
