#pragma once

// The sound picker of the Sound settings: the built-in presets in their order, and "Власний"
// while the stored preset is one's own gains; the stored preset is checked, also while the
// equalizer is off. Choosing a built-in preset chooses it (its gains, the equalizer on);
// choosing "Власний" changes nothing.

#include "Velumora/Model/ViewModels/MenuChoices.h"

class PresetChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PresetChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(const QString &preset);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
