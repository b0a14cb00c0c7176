// The station remembered across a relaunch.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Player.h"
#include "Velumora/Model/Parts/StationLibrary.h"

#include "Platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString resumeKey = QStringLiteral("resumeAfterLanguageRelaunch");

} // namespace

void AppModel::rememberStationForRelaunch()
{
    if (m_player->state().isActive() && m_player->currentStation())
        m_defaults->setData(resumeKey, QJsonDocument(m_player->currentStation()->toJson()).toJson(QJsonDocument::Compact));
    else
        m_defaults->remove(resumeKey);
    // The program ends right after: the next start reads it from the file.
    m_defaults->flush();
}

std::optional<Station> AppModel::resumableStation(const QString &id) const
{
    if (auto station = m_catalog.station(id))
        return station;
    const auto record = m_library->tree().stations.constFind(id);
    if (record != m_library->tree().stations.constEnd())
        return *record;
    return std::nullopt;
}

void AppModel::resumeAfterRelaunch()
{
    std::optional<Station> remembered;
    if (const auto data = m_defaults->data(resumeKey)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
        if (error.error == QJsonParseError::NoError)
            if (auto station = Station::fromJson(document.object()))
                remembered = *station;
    }
    if (!remembered)
        if (const auto id = m_defaults->string(resumeKey))
            remembered = resumableStation(*id);
    m_defaults->remove(resumeKey);
    if (!remembered)
        return;
    // The current record of the station, when the catalog or the library has one.
    m_player->play(resumableStation(remembered->id).value_or(*remembered));
}
