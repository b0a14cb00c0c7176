/*
 * Turns the artwork provider's change signals into a growing number that QML can bind to,
 * connecting once when the component is complete. Without an engine or provider the number stays
 * at 0.
 */
#include "Velumora/Views/ArtworkWatch.h"

#include "Velumora/Views/ArtworkImageProvider.h"
#include "Velumora/Views/ViewSetup.h"

#include <QQmlEngine>

ArtworkWatch::ArtworkWatch(QObject *parent) : QObject(parent) {}

void ArtworkWatch::setStationId(const QString &id)
{
    if (m_stationId == id)
        return;
    m_stationId = id;
    Q_EMIT stationIdChanged();
}

void ArtworkWatch::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    ArtworkImageProvider *provider = engine ? ViewSetup::artwork(*engine) : nullptr;
    if (!provider)
        return;
    connect(provider, &ArtworkImageProvider::stationChanged, this, [this](const QString &id) {
        // Compared when the signal arrives, so a later change of stationId needs no new
        // connection.
        if (id == m_stationId)
            bump();
    });
    connect(provider, &ArtworkImageProvider::allChanged, this, &ArtworkWatch::bump);
}

void ArtworkWatch::bump()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}
