#pragma once

// Announcing a list model's new rows as the rows that went, moved, came and changed, each row
// known by a key, so that a view keeps its delegates (and their hover and focus) for the rows that
// stay. The model's own list is changed only between the begin and end of each announcement, so
// that it never reads a row the view has not been told of.
//
//     KeyedRows::apply(m_rows, next, [](const Row &r) { return r.id; }, announcer());

#include <QList>

#include <functional>

namespace KeyedRows {

// What a QAbstractListModel announces; the model makes it from its protected members.
struct Announcer {
    std::function<void(int first, int last)> beginRemove;
    std::function<void()> endRemove;
    std::function<void(int first, int last)> beginInsert;
    std::function<void()> endInsert;
    // One row from `from` to stand before the row now at `to` (Qt's convention).
    std::function<void(int from, int to)> beginMove;
    std::function<void()> endMove;
    std::function<void(int first, int last)> changed;
};

template <typename Row, typename KeyOf>
void apply(QList<Row> &rows, const QList<Row> &next, KeyOf keyOf, const Announcer &announce)
{
    using Key = decltype(keyOf(next.front()));
    QList<Key> nextKeys;
    for (const Row &row : next)
        nextKeys.append(keyOf(row));
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (nextKeys.contains(keyOf(rows.at(i))))
            continue;
        announce.beginRemove(int(i), int(i));
        rows.removeAt(i);
        announce.endRemove();
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        const Key key = nextKeys.at(i);
        if (i < rows.size() && keyOf(rows.at(i)) == key) {
            if (!(rows.at(i) == next.at(i))) {
                rows[i] = next.at(i);
                announce.changed(int(i), int(i));
            }
            continue;
        }
        qsizetype from = -1;
        for (qsizetype j = i + 1; j < rows.size(); ++j)
            if (keyOf(rows.at(j)) == key) {
                from = j;
                break;
            }
        if (from >= 0) {
            announce.beginMove(int(from), int(i));
            rows.move(from, i);
            announce.endMove();
            if (!(rows.at(i) == next.at(i))) {
                rows[i] = next.at(i);
                announce.changed(int(i), int(i));
            }
        } else {
            announce.beginInsert(int(i), int(i));
            rows.insert(i, next.at(i));
            announce.endInsert();
        }
    }
}

} // namespace KeyedRows
