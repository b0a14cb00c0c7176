/*
 * Converts between the short tree text and lists of LibraryNode, in both directions. parse reads
 * words onto a stack of open folders, and render walks the nodes recursively to write the same
 * notation. The PrintTo overloads let GoogleTest show a node as that text and a library as compact
 * JSON.
 */
#include "Support/LibraryTrees.h"

#include <QJsonDocument>
#include <QStringList>

namespace LibraryTrees {

QUuid folderID(const QString &name)
{
    // The namespace UUID must stay fixed, as it is half of each identifier. Two folders with the
    // same name in one tree get the same identifier.
    static const QUuid space = QUuid::fromString(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(space, name);
}

QList<LibraryNode> parse(const QString &text)
{
    struct Open {
        QString name;
        QList<LibraryNode> items;
    };
    // The bottom entry is the nameless top level, so each ")" needs an earlier word ending in "(".
    QList<Open> stack{{QString(), {}}};
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (word == QLatin1String(")")) {
            Open done = stack.takeLast();
            stack.last().items.append(LibraryNode::folder({folderID(done.name), done.name, done.items}));
        } else if (word.endsWith(u'(')) {
            stack.append({word.chopped(1), {}});
        } else {
            stack.last().items.append(LibraryNode::station(word));
        }
    }
    return stack.first().items;
}

QString render(const QList<LibraryNode> &nodes)
{
    QStringList words;
    for (const LibraryNode &node : nodes) {
        if (const LibraryFolder *folder = node.asFolder()) {
            // An empty folder F comes out as "F( )", which parse reads back.
            const QString inner = render(folder->items);
            words.append(folder->name + u'(' + (inner.isEmpty() ? QString() : u' ' + inner) + QStringLiteral(" )"));
        } else {
            words.append(*node.asStation());
        }
    }
    return words.join(u' ');
}

QDateTime pastMoment()
{
    return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
}

Library library(const QString &text)
{
    return Library(parse(text), {}, {}, pastMoment());
}

} // namespace LibraryTrees

void PrintTo(const LibraryNode &node, std::ostream *out)
{
    *out << LibraryTrees::render({node}).toStdString();
}

void PrintTo(const Library &library, std::ostream *out)
{
    *out << QJsonDocument(library.toJson()).toJson(QJsonDocument::Compact).toStdString();
}
