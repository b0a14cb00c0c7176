#pragma once

// What the home screen shows: the greeting for the hour, and the stations of its three shelves:
// the listener's own (the catalog's featured stations, then the library's), the catalog's
// Ukrainian stations, and the world's (the catalog's stations without "UA" as their code that
// are not featured). The greeting is worked out when the screen is made.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/ViewModels/StationListModel.h"
#include "VelumoraCore/StationCatalog.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppModel;

class HomeScreenModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY modelChanged)
    Q_PROPERTY(StationListModel *myStations READ myStations CONSTANT)
    Q_PROPERTY(StationListModel *ukrainian READ ukrainian CONSTANT)
    Q_PROPERTY(StationListModel *world READ world CONSTANT)

public:
    explicit HomeScreenModel(QObject *parent = nullptr);

    // By the hour of the time in its own zone: morning 5–11, day 12–17, evening 18–22, night.
    [[nodiscard]] static QString greeting(const QDateTime &at);
    // The catalog's stations whose code is not exactly "UA" (none counts) and that are not featured.
    [[nodiscard]] static QList<Station> worldStations(const StationCatalog &catalog);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] const QString &greeting() const { return m_greeting; }
    [[nodiscard]] StationListModel *myStations() const { return m_myStations; }
    [[nodiscard]] StationListModel *ukrainian() const { return m_ukrainian; }
    [[nodiscard]] StationListModel *world() const { return m_world; }

    // The shelves' links: the favourites, the Ukrainian stations, the countries.
    Q_INVOKABLE void openMyStations();
    Q_INVOKABLE void openUkrainian();
    Q_INVOKABLE void openWorld();

Q_SIGNALS:
    void modelChanged();

private:
    void refresh();

    FollowedModel m_model;
    QString m_greeting;
    StationListModel *m_myStations;
    StationListModel *m_ukrainian;
    StationListModel *m_world;
};
