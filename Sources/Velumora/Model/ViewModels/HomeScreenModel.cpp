/*
 * Fills three station lists and a greeting from the followed model, and empties them when there is
 * none. refresh does all of it in one go, on a change of model, library tree or language, and then
 * emits modelChanged, which also notifies the greeting. The lists are made once as children of
 * this object and later only refilled, so pointers to them stay valid while it lives.
 */
#include "Velumora/Model/ViewModels/HomeScreenModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Navigation.h"
#include "Velumora/Model/Parts/StationLibrary.h"
#include "Velumora/Model/SidebarItem.h"

#include <QCoreApplication>

HomeScreenModel::HomeScreenModel(QObject *parent)
    : QObject(parent), m_myStations(new StationListModel(this)), m_ukrainian(new StationListModel(this)), m_world(new StationListModel(this))
{
}

QString HomeScreenModel::greeting(const QDateTime &at)
{
    // Both bounds count: 11:59 is still morning and 12:00 is day. Hours 23 and 0 to 4 fall through
    // to the night greeting.
    const int hour = at.time().hour();
    if (hour >= 5 && hour <= 11)
        return QCoreApplication::translate("Velumora", "Доброго ранку");
    if (hour >= 12 && hour <= 17)
        return QCoreApplication::translate("Velumora", "Добрий день");
    if (hour >= 18 && hour <= 22)
        return QCoreApplication::translate("Velumora", "Добрий вечір");
    return QCoreApplication::translate("Velumora", "Доброї ночі");
}

QList<Station> HomeScreenModel::worldStations(const StationCatalog &catalog)
{
    QList<Station> world;
    for (const Station &station : catalog.stations())
        if (station.countryCode != QStringLiteral("UA") && !station.featured)
            world.append(station);
    return world;
}

void HomeScreenModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    m_model.connect({&StationLibrary::treeChanged, &AppModel::languageChanged}, this, &HomeScreenModel::refresh);
    refresh();
}

void HomeScreenModel::refresh()
{
    if (!m_model) {
        m_greeting.clear();
        for (StationListModel *shelf : {m_myStations, m_ukrainian, m_world})
            shelf->setStations({});
        Q_EMIT modelChanged();
        return;
    }
    // greeting reads the hour as it stands, so the time must be local first: 22:30 UTC is 00:30
    // two hours further east, which is night and not evening.
    m_greeting = greeting(m_model->now().toLocalTime());
    m_myStations->setStations(m_model->library()->myStations());
    m_ukrainian->setStations(m_model->catalog().stationsInCountry(QStringLiteral("UA")));
    m_world->setStations(worldStations(m_model->catalog()));
    for (StationListModel *shelf : {m_myStations, m_ukrainian, m_world})
        shelf->retranslate();
    Q_EMIT modelChanged();
}

void HomeScreenModel::openMyStations()
{
    if (m_model)
        m_model->navigation()->setSelection(SidebarItem(SidebarItem::favorites));
}

void HomeScreenModel::openUkrainian()
{
    if (m_model)
        m_model->navigation()->setSelection(SidebarItem::countryItem(QStringLiteral("UA")));
}

void HomeScreenModel::openWorld()
{
    if (m_model)
        m_model->navigation()->setSelection(SidebarItem(SidebarItem::countries));
}
