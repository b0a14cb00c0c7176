#pragma once

// The schedule editor's station picker: the editor's stations in their order, the entry's own
// marked; choosing one makes it the entry's station.

#include "Velumora/Model/ViewModels/MenuChoices.h"

class ScheduleEditorModel;

class ScheduleStationChoices final : public MenuChoices {
    Q_OBJECT

public:
    explicit ScheduleStationChoices(ScheduleEditorModel &editor, QObject *parent = nullptr);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override { return {}; }

private:
    ScheduleEditorModel &m_editor;
};
