/*
 * Turns a station search into request parameters and steps it from page to page. Neither method
 * changes the query it is called on: items builds a new list and next returns a moved copy.
 */
#include "VelumoraCore/Directory/RadioBrowserQuery.h"

#include "VelumoraCore/Directory/RadioBrowserText.h"

#include <limits>

namespace RadioBrowser {

QList<std::pair<QString, QString>> Query::items() const
{
    QList<std::pair<QString, QString>> items {
        {QStringLiteral("hidebroken"), QStringLiteral("true")},
        {QStringLiteral("order"), QStringLiteral("clickcount")},
        {QStringLiteral("reverse"), QStringLiteral("true")},
        {QStringLiteral("limit"), QString::number(limit)},
        {QStringLiteral("offset"), QString::number(offset)},
    };
    // A name made up of blanks or line breaks trims to nothing and adds no filter.
    const QString words = trimmedBlankAndBreaks(name);
    if (!words.isEmpty())
        items.append({QStringLiteral("name"), words});
    if (countryCode)
        items.append({QStringLiteral("countrycode"), *countryCode});
    if (tag) {
        items.append({QStringLiteral("tag"), *tag});
        items.append({QStringLiteral("tagExact"), QStringLiteral("true")});
    }
    if (minimumBitrate)
        items.append({QStringLiteral("bitrateMin"), QString::number(*minimumBitrate)});
    return items;
}

Query Query::next() const
{
    Query following = *this;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // Compares before adding, because signed overflow is undefined. Offset 120 with limit 60 gives
    // 180; an offset 10 short of the largest value stops at the largest.
    following.offset = (limit > 0 && offset > largest - limit) ? largest : offset + limit;
    return following;
}

} // namespace RadioBrowser
