#pragma once

// The model as the desktop widget's link reads it: what plays, the favourites or the catalog's
// featured stations with their pictures, and the model's own handling of widget commands.

#include "Velumora/Model/Ports/WidgetSource.h"
#include "VelumoraCore/Station.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

class AppModel;

class AppModelWidgetSource : public WidgetSource {
public:
    explicit AppModelWidgetSource(AppModel *model);
    ~AppModelWidgetSource() override;

    [[nodiscard]] State widgetState() override;
    [[nodiscard]] QImage stationPicture(const QString &stationID) override;
    [[nodiscard]] QImage coverPicture() override;
    void handle(const WidgetCommand &command) override;
    void log(const QString &line) override;

    [[nodiscard]] static WidgetSnapshot::State snapshotState(int playbackCase);

private:
    [[nodiscard]] Station item(const ::Station &station);
    void changed();

    QPointer<AppModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    // The logo boxes of the stations last listed, whose pictures arriving change the snapshot.
    QList<QMetaObject::Connection> m_logoConnections;
};
