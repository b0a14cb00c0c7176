#pragma once

// The equalizer picker: "Вимкнено", a divider, the built-in presets in their order, and
// "Власний" while the stored preset is one's own gains (also while the equalizer is off). The
// entry of the model's equalizerChoice is checked; choosing one writes equalizerChoice.

#include "Velumora/Model/ViewModels/MenuChoices.h"

class EqualizerChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit EqualizerChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(bool enabled, const QString &preset);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
