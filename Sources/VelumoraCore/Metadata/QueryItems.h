#pragma once

// Query items of the web services' addresses, encoded so that every value stays one value.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace QueryItems {

// Percent-encoded as a query-item value: "&", "=", "+" and "#" are encoded as well as everything
// outside the query's own characters, so no service splits the value or reads "+" as a blank;
// a blank is %20, "/" and "?" stay.
[[nodiscard]] QByteArray encodedValue(const QString &text);

// The address with exactly these items as its query, in order (names and values encoded alike).
[[nodiscard]] QUrl withQuery(const QUrl &address, const QList<std::pair<QString, QString>> &items);

} // namespace QueryItems
