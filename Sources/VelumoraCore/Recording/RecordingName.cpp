/*
 * Turns a name template and a recording's values into a relative path, and resolves such a path
 * below the recordings folder. `path` splits the template at its slashes before it fills in
 * values, and slashes inside values become hyphens, so only the template makes folders.
 * underFolder does not rely on that: it checks each component again and follows the folders on
 * disk one step at a time.
 */
#include "VelumoraCore/Recording/RecordingName.h"

#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/OutsideText.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <array>
#include <utility>

namespace RecordingName {

namespace {

// Each token starts and ends with a percent sign, so none is the beginning of another and their
// order in the table of `substitute` does not matter.
const QString station = QStringLiteral("%station%");
const QString track = QStringLiteral("%track%");
const QString artist = QStringLiteral("%artist%");
const QString title = QStringLiteral("%title%");
const QString date = QStringLiteral("%date%");
const QString time = QStringLiteral("%time%");
const QString number = QStringLiteral("%n%");

// Spaces, hyphens, dashes, underscores and dots say nothing at the edge of a name, and a leading
// dot would hide the file.
bool isTrimmed(QChar c)
{
    return c.isSpace() || c == u' ' || c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u'_' || c == u'.';
}

// Tabs and line breaks count as spaces too and come out as one plain space.
QString withSingleSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!inSpace)
                out.append(u' ');
            inSpace = true;
        } else {
            out.append(c);
            inSpace = false;
        }
    }
    return out;
}

// Only the ends are trimmed: ". - AC-DC -" gives "AC-DC". Text of such characters alone gives an
// empty string, which `path` replaces.
QString trimmedOfPunctuation(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// UTF-8 bytes of one UTF-16 code unit; a surrogate pair makes four. Only complete pairs reach here.
qsizetype utf8Bytes(QChar c)
{
    const char16_t unit = c.unicode();
    // "é" counts 2 and "€" 3; each half of an emoji's surrogate pair counts 2.
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
}

// The longest run of whole user-perceived characters from the start that fits in the bytes. The
// boundary finder may split a pair of surrogates of an unassigned character: such a place is no
// place to cut.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype used = 0;
    qsizetype counted = 0;
    qsizetype cut = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate())
            continue;
        // `counted` only moves forward, so each code unit is measured once. With "aé€" and 5 bytes
        // the sums are 1, 3 and 6: the cut stays behind "é".
        for (; counted < end; ++counted)
            used += utf8Bytes(text[counted]);
        if (used > bytes)
            break;
        cut = end;
    }
    return text.left(cut);
}

QString noSlashes(QString text)
{
    return text.replace(u'/', u'-');
}

// The finished text for each token. The members share their names with the token constants, so the
// table in `substitute` pairs `station` with `values.station`.
struct Filled {
    QString station;
    QString track;
    QString artist;
    QString title;
    QString date;
    QString time;
    QString number;
};

// One pass from left to right, so a value that reads like a token ("%date%" as a title) stays as
// it is.
QString substitute(const QString &piece, const Filled &values)
{
    const std::array<std::pair<const QString *, const QString *>, 7> table{{
        {&station, &values.station},
        {&track, &values.track},
        {&artist, &values.artist},
        {&title, &values.title},
        {&date, &values.date},
        {&time, &values.time},
        {&number, &values.number},
    }};
    QString out;
    // Moves on by a whole token or by one character. In "100% %title%" the first percent sign
    // starts no token and is copied.
    for (qsizetype i = 0; i < piece.size();) {
        bool replaced = false;
        if (piece[i] == u'%') {
            for (const auto &[token, value] : table) {
                if (QStringView(piece).mid(i).startsWith(*token)) {
                    out += noSlashes(*value);
                    i += token->size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += piece[i++];
    }
    return out;
}

// A zero character would end the path early in system calls, so the file opened would not be the
// one checked.
bool isPlainComponent(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..") && !component.contains(QChar(u'\0'));
}

// The added slash keeps "/music2" from passing as inside "/music". The root "/" already ends in
// one.
bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root == QLatin1String("/") ? root : root + u'/');
}

} // namespace

const QStringList &tokens()
{
    static const QStringList all{station, track, artist, title, date, time, number};
    return all;
}

// The order matters. Replacing colons can double a space ("a : b" becomes "a  - b"), so spaces are
// merged afterwards. The cut comes after the trimming, and the last trim removes a space the cut
// may have left at the end.
QString clean(const QString &text)
{
    QString out = OutsideText::withoutControls(text);
    out.replace(u':', QLatin1String(" -"));
    out = withSingleSpaces(out);
    out = trimmedOfPunctuation(out);
    out = cutToBytes(out, componentBytes);
    return out.trimmed();
}

QString path(const QString &templateText, const Values &values, const QTimeZone &timeZone)
{
    QString pattern = templateText.trimmed();
    if (pattern.isEmpty())
        pattern = QString::fromLatin1(defaultTemplate);

    const QString program = QString::fromLatin1(AppIdentity::name);
    QString stationText = clean(values.station);
    if (stationText.isEmpty())
        stationText = program;
    // A name of slashes and dots alone survives the first cleaning but not this one; the program's
    // name stands in, so no component is ever empty.
    QString stationComponent = clean(noSlashes(stationText));
    // A station called "/" ends here: its slash becomes a hyphen, which `clean` trims to nothing.
    if (stationComponent.isEmpty())
        stationComponent = program;

    // An invalid time zone falls back to UTC; an invalid date stays invalid and is written as
    // zeros below.
    const QDateTime local = values.date.isValid() ? values.date.toTimeZone(timeZone.isValid() ? timeZone : QTimeZone::utc()) : QDateTime();
    const QDate day = local.date();
    const QTime clock = local.time();
    const bool known = local.isValid();

    Filled filled;
    filled.station = stationText;
    // Without a track the station's name stands for both track and title, and the artist stays
    // empty.
    if (values.track) {
        filled.track = values.track->artist ? *values.track->artist + QLatin1String(" - ") + values.track->title : values.track->title;
        filled.artist = values.track->artist.value_or(QString());
        filled.title = values.track->title;
    } else {
        filled.track = stationText;
        filled.title = stationText;
    }
    filled.date = QString::asprintf("%04d-%02d-%02d", known ? day.year() : 0, known ? day.month() : 0, known ? day.day() : 0);
    // Dots instead of colons, because `clean` would turn each colon into " -". An unknown time
    // gives "00.00.00".
    filled.time = QString::asprintf("%02d.%02d.%02d", known ? clock.hour() : 0, known ? clock.minute() : 0, known ? clock.second() : 0);
    // At least two digits: 7 gives "07", and 123 stays as it is.
    filled.number = QString::asprintf("%02lld", static_cast<long long>(values.number));

    QStringList components;
    // Skipping empty parts keeps the result relative even when the template starts with a slash.
    // With "%artist%/%title%" and no artist, the first piece comes out empty and the station's
    // name becomes the folder.
    for (const QString &piece : pattern.split(u'/', Qt::SkipEmptyParts)) {
        const QString component = clean(substitute(piece, filled));
        components.append(component.isEmpty() ? stationComponent : component);
    }
    // The template held nothing but slashes.
    if (components.isEmpty())
        return stationComponent;
    return components.join(u'/');
}

Expected<QString, Refused> underFolder(const QString &folder, const QString &relativePath)
{
    const QString outside = QStringLiteral("The file name leads outside the recordings folder");
    // Empty for a folder that does not exist. Otherwise all links in it are resolved, so it can be
    // compared with the resolved paths below.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return Unexpected(Refused{QStringLiteral("The recordings folder does not exist")});
    if (relativePath.isEmpty() || relativePath.startsWith(u'/'))
        return Unexpected(Refused{outside});
    // Empty parts are kept here, so "a//b" yields an empty component and is refused.
    const QStringList components = relativePath.split(u'/');
    for (const QString &component : components)
        if (!isPlainComponent(component))
            return Unexpected(Refused{outside});

    const uint owner = QFileInfo(root).ownerId();
    QString current = root;
    // Turns false at the first missing component. Nothing can exist below that one, so the rest is
    // appended without looking at the disk.
    bool existing = true;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const bool last = i == components.size() - 1;
        QString next = current == QLatin1String("/") ? current + components[i] : current + u'/' + components[i];
        if (existing) {
            const QFileInfo info(next);
            if (info.isSymLink() && !last) {
                // A folder link the listener keeps here (another disk, say) is followed wherever
                // it leads; one to nothing would be followed by whoever creates its target.
                const QString target = info.canonicalFilePath();
                if (target.isEmpty())
                    return Unexpected(Refused{QStringLiteral("The folder link ") + next + QStringLiteral(" leads to nothing")});
                if (!QFileInfo(target).isDir())
                    return Unexpected(Refused{QStringLiteral("The folder link ") + next + QStringLiteral(" leads to no folder")});
                if (QFileInfo(target).ownerId() != owner)
                    return Unexpected(Refused{QStringLiteral("The folder link ") + next
                                      + QStringLiteral(" leads to a folder of another user and is not followed")});
                if (target == root)
                    return Unexpected(Refused{QStringLiteral("The folder link ") + next + QStringLiteral(" leads back to the recordings folder")});
                // Later components must now stay inside this target, not inside the original root.
                next = target;
            } else if (info.isSymLink() || info.exists()) {
                // The file's own place, or a real folder: resolved, and it must stay inside.
                next = info.canonicalFilePath();
                // A last component that is a link must resolve to something inside its own folder.
                // A link to nothing resolves to an empty path and is refused, as is one that leads
                // to the folder itself.
                if (next.isEmpty() || !isInside(next, current) || next == current)
                    return Unexpected(Refused{outside});
            } else {
                existing = false;
            }
        }
        current = next;
    }
    return current;
}

} // namespace RecordingName
