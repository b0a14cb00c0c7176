/*
 * Carries the version and build number through an information dictionary: mainInfoDictionary()
 * writes them under the keys that fromInfoDictionary() reads, and label() words the result.
 */
#include "VelumoraCore/BuildInfo.h"

#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/BuildConfig.h"

namespace {

std::optional<QString> textValue(const QVariantMap &info, const char *key)
{
    const auto it = info.constFind(QLatin1String(key));
    // The type must be text already: a number under the key counts as absent and is not converted.
    if (it == info.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace

BuildInfo BuildInfo::fromInfoDictionary(const QVariantMap &info)
{
    return BuildInfo{textValue(info, versionKey), textValue(info, buildKey)};
}

QVariantMap BuildInfo::mainInfoDictionary()
{
    QVariantMap info{
        {QLatin1String(versionKey), AppIdentity::version()},
        {QLatin1String(buildKey), AppIdentity::buildNumber()},
    };
    // Only a build given the masked Last.fm credentials carries them.
    if (const QLatin1String lastFM(VELUMORA_LASTFM_CREDENTIALS); !lastFM.isEmpty())
        info.insert(QStringLiteral("VelumoraLastFM"), QString(lastFM));
    return info;
}

QString BuildInfo::label() const
{
    if (!version || version->isEmpty())
        return QStringLiteral("development");
    // A build equal to the version adds nothing: "1.4" with build "1.4" gives "1.4".
    if (build && !build->isEmpty() && *build != *version)
        return *version + QStringLiteral(" (") + *build + u')';
    return *version;
}
