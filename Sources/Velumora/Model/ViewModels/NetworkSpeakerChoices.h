#pragma once

// The network speakers the sound server has found (its RAOP sinks), in the model's order, the
// chosen one checked: the list the speakers button opens. Empty when there are none, and the
// button is hidden then. Choosing one writes the model's outputBinding.

#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"

#include <optional>

class NetworkSpeakerChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NetworkSpeakerChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(const QList<OutputDevice> &outputs, const std::optional<QString> &chosen);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
