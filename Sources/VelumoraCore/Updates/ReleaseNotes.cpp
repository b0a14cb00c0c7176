/*
 * Reads the newest entry from bundled Markdown notes. The file is decoded strictly and split into
 * line views, and one pass collects the first heading and its items, stopping at the second
 * heading. A failure at any stage gives no notes instead of partial ones.
 */
#include "VelumoraCore/Updates/ReleaseNotes.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

bool isNewline(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every newline character ends a line, so a CR LF pair leaves an empty line between them.
QList<QStringView> lines(QStringView text)
{
    QList<QStringView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i))) {
            result.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    result.append(text.mid(start));
    return result;
}

bool isBlankOrTab(QChar c)
{
    // The category takes in the no-break space and other Unicode spaces besides the ordinary one.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrTab(text.at(start)))
        ++start;
    while (end > start && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<ReleaseNotes> ReleaseNotes::bundled(const QString &language, const QString &bundle)
{
    QFile file(QDir(bundle).filePath(resourceName(language)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file an error instead of something held
    // back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens on conversion to QString, so the error check has to follow this line.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return latest(text);
}

std::optional<ReleaseNotes> ReleaseNotes::latest(const QString &text)
{
    std::optional<QString> version;
    QStringList items;
    for (const QStringView line : lines(text)) {
        const QStringView trimmed = trimmedBlanks(line);
        // Headings and items are told by the line as it stands: an indented one is neither.
        if (line.startsWith(u"## ")) {
            // A second heading ends the newest entry. A "### " line is not a heading here, since
            // its third character is no blank.
            if (version)
                break;
            version = trimmedBlanks(trimmed.mid(3)).toString();
            continue;
        }
        if (!version)
            continue;
        if (line.startsWith(u"- ")) {
            items.append(trimmed.mid(2).toString());
            continue;
        }
        // The line has a first character because its trimmed form is not empty. "- Faster start"
        // followed by "  on slow disks" becomes "Faster start on slow disks"; an empty line
        // between them does not break the item.
        if (!trimmed.isEmpty() && line.front().isSpace() && !items.isEmpty())
            items.last() += u' ' + trimmed.toString();
    }
    // A heading without text stops the search just the same: later entries are not tried.
    if (!version || version->isEmpty() || items.isEmpty())
        return std::nullopt;
    return ReleaseNotes{*version, items};
}

QString ReleaseNotes::resourceName(const QString &language)
{
    return QStringLiteral("CHANGELOG-") + language + QStringLiteral(".md");
}
