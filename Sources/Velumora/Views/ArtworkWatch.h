#pragma once

// Tells a station picture in QML when to load again: `revision` grows whenever the engine's
// artwork provider hears that this station's picture changed (an own picture set or removed, a
// logo that finished downloading, logos switched on or off). StationArtwork puts it into its
// image address, so the picture follows without a restart.

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ArtworkWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString stationId READ stationId WRITE setStationId NOTIFY stationIdChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit ArtworkWatch(QObject *parent = nullptr);

    [[nodiscard]] const QString &stationId() const { return m_stationId; }
    void setStationId(const QString &id);
    [[nodiscard]] int revision() const { return m_revision; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void stationIdChanged();
    void revisionChanged();

private:
    void bump();

    QString m_stationId;
    int m_revision = 0;
};
