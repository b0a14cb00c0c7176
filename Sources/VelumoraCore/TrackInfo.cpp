/*
 * Turns a raw stream title into an optional artist and a title, and compares such texts. Titles
 * are cleaned first, then checked against the station's name, then split at a separator; a text
 * without one becomes the title whole.
 */
#include "VelumoraCore/TextTrimming.h"
#include "VelumoraCore/TrackInfo.h"

#include "VelumoraCore/TextFolding.h"

#include <QHashFunctions>

#include <array>

namespace {

QString trimmedBlanks(const QString &text)
{
    return trimmedWhere(text, [](QChar c) { return c == u' ' || c == u'\t'; }).toString();
}

// Folding comes first because it turns a full-width space into an ordinary one, which the trimming
// then removes.
QString folded(const QString &text)
{
    return trimmedBlanks(TextFolding::fold(text));
}

} // namespace

std::optional<TrackInfo> TrackInfo::fromStreamTitle(const QString &streamTitle, const std::optional<QString> &stationName)
{
    QString text = streamTitle;
    // NULs go before trimming, since they are not white space and would shield blanks beside them.
    text.remove(QChar(0));
    text = text.trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return std::nullopt;
    if (stationName && folded(text) == folded(*stationName))
        return std::nullopt;
    // Hyphen first, then en dash and em dash, each with a blank on either side.
    static const std::array<QString, 3> separators{QStringLiteral(" - "), QStringLiteral(" \u2013 "), QStringLiteral(" \u2014 ")};
    // The separator's rank counts before its position, and its first occurrence splits: "A - B -
    // C" gives "A" and "B - C", while "A — B - C" gives "A — B" and "C". "A-B" stays whole.
    for (const QString &separator : separators) {
        const qsizetype at = text.indexOf(separator);
        if (at < 0)
            continue;
        const QString artist = trimmedBlanks(text.first(at));
        const QString title = trimmedBlanks(text.sliced(at + separator.size()));
        if (!artist.isEmpty() && !title.isEmpty())
            return TrackInfo{artist, title};
    }
    return TrackInfo{std::nullopt, text};
}

QString TrackInfo::display() const
{
    if (artist)
        return *artist + QStringLiteral(" \u2014 ") + title;
    return title;
}

bool TrackInfo::same(const QString &a, const QString &b)
{
    return folded(a) == folded(b);
}

// Hashes the exact texts, in line with operator== and not with the folded comparison of same().
size_t qHash(const TrackInfo &track, size_t seed)
{
    // An absent artist hashes apart from an empty one.
    return qHashMulti(seed, track.artist.has_value(), track.artist.value_or(QString()), track.title);
}
