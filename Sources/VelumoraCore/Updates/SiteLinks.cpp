#include "VelumoraCore/Updates/SiteLinks.h"

#include "VelumoraCore/BuildConfig.h"

#include <QStringList>

namespace {

QString siteRoot()
{
    QString root = QStringLiteral(VELUMORA_SITE_URL);
    while (root.endsWith(u'/'))
        root.chop(1);
    return root;
}

QString siteLanguage(const QString &language)
{
    return language == u"uk" ? QStringLiteral("uk") : QStringLiteral("en");
}

} // namespace

namespace SiteLinks {

QString language(const std::optional<QString> &localization)
{
    return localization && *localization == u"uk" ? QStringLiteral("uk") : QStringLiteral("en");
}

std::optional<QString> feedURL(const QString &base, const QString &language)
{
    QUrl url(base, QUrl::StrictMode);
    if (base.isEmpty() || !url.isValid())
        return std::nullopt;
    // Items are cut from the query as written, so the others keep their spelling and order.
    QStringList items;
    if (url.hasQuery() && !url.query(QUrl::FullyEncoded).isEmpty()) {
        const QStringList pieces = url.query(QUrl::FullyEncoded).split(u'&');
        for (const QString &piece : pieces) {
            const QString name = piece.section(u'=', 0, 0);
            if (QUrl::fromPercentEncoding(name.toUtf8()) != u"lang")
                items.append(piece);
        }
    }
    items.append(QStringLiteral("lang=") + QString::fromLatin1(QUrl::toPercentEncoding(language)));
    url.setQuery(items.join(u'&'), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

QUrl site(const QString &language)
{
    return QUrl(siteRoot() + u'/' + siteLanguage(language) + u'/');
}

QUrl appPage(const QString &language)
{
    return QUrl(siteRoot() + u'/' + siteLanguage(language) + QStringLiteral("/app/"));
}

} // namespace SiteLinks
