/*
 * Builds the site's web addresses from the configured root and a language segment that can only be
 * uk or en, whatever text the caller passes. The current language comes from the first supported
 * entry in the locale's preference list, with en when there is none.
 */
#include "VelumoraCore/Updates/SiteLinks.h"

#include "VelumoraCore/BuildConfig.h"

#include <QLocale>

namespace {

QString siteRoot()
{
    QString root = QStringLiteral(VELUMORA_SITE_URL);
    // The callers add their own slash, so one left here would be doubled.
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

std::optional<QString> preferredLocalization(const QStringList &uiLanguages)
{
    for (const QString &language : uiLanguages) {
        // Reduces uk-UA, uk_UA and UK alike to uk.
        const QString code = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (code == u"uk" || code == u"en")
            return code;
    }
    return std::nullopt;
}

QString currentLanguage()
{
    return language(preferredLocalization(QLocale().uiLanguages()));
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
