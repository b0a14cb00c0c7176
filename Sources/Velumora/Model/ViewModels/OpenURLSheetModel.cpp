/*
 * Judges typed text as a stream address and passes it on, to the player as a temporary station or
 * to the station editor as a draft. Only the text is stored: canOpen, play and saveAsStation each
 * put it through address again, so they agree on what is accepted.
 */
#include "Velumora/Model/ViewModels/OpenURLSheetModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/AppSheet.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/Player.h"
#include "VelumoraCore/StreamKey.h"

OpenURLSheetModel::OpenURLSheetModel(QObject *parent) : QObject(parent) {}

void OpenURLSheetModel::setModel(AppModel *model)
{
    if (m_model.follow(model))
        Q_EMIT modelChanged();
}

void OpenURLSheetModel::setText(const QString &text)
{
    // Unchanged text sends no signal, which keeps a two-way binding from going round in circles.
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

std::optional<QUrl> OpenURLSheetModel::address(const QString &text)
{
    QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1String("://")))
        trimmed.prepend(QLatin1String("http://"));
    const std::optional<QUrl> url = Station::parseAddress(trimmed);
    if (!url || !StreamKey::of(*url) || !url->host().contains(QLatin1Char('.')))
        return std::nullopt;
    return url;
}

Station OpenURLSheetModel::temporaryStation(const QUrl &url)
{
    Station station;
    // If no identifier can be formed, the bare prefix stands in, and stations made that way share
    // it.
    station.id = StreamKey::temporaryStationID(url).value_or(QStringLiteral("url:"));
    station.name = url.host();
    station.streams = {url};
    return station;
}

bool OpenURLSheetModel::play()
{
    const std::optional<QUrl> url = address(m_text);
    if (!m_model || !url)
        return false;
    m_model->player()->play(temporaryStation(*url));
    return true;
}

void OpenURLSheetModel::saveAsStation()
{
    if (const std::optional<QUrl> url = address(m_text); m_model && url)
        m_model->navigation()->setSheet(AppSheet::editor(StationDraft(std::nullopt, *url)));
}
