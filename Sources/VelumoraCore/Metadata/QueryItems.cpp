#include "VelumoraCore/Metadata/QueryItems.h"

namespace QueryItems {

QByteArray encodedValue(const QString &text)
{
    // Unreserved characters stay anyway; these are the query's own that neither split items nor
    // mean a blank.
    return text.toUtf8().toPercentEncoding("!$'()*,;:@/?");
}

QUrl withQuery(const QUrl &address, const QList<std::pair<QString, QString>> &items)
{
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += encodedValue(name) + '=' + encodedValue(value);
    }
    QUrl result = address;
    result.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return result;
}

} // namespace QueryItems
