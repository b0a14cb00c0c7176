#include "Velumora/Model/ViewModels/FollowedModel.h"

#include "Velumora/Model/AppModel.h"

FollowedModel::~FollowedModel()
{
    drop();
}

AppModel *FollowedModel::get() const
{
    return m_model;
}

bool FollowedModel::follow(AppModel *model)
{
    if (m_model == model)
        return false;
    drop();
    m_model = model;
    return true;
}

void FollowedModel::drop()
{
    // A connection whose model is gone is already void; dropping it again does nothing.
    for (const auto &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}
