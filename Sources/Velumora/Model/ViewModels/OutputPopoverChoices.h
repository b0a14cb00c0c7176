#pragma once

// The rows of the output panel of the player bar: the system's output (with its gear symbol),
// then each device with its own symbol, the chosen one checked. Unlike the output picker it has
// no divider and no row for a chosen device that is gone: then no row is checked. Choosing a row
// writes the model's outputBinding.

#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"

#include <optional>

class OutputPopoverChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OutputPopoverChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(const QList<OutputDevice> &outputs, const std::optional<QString> &chosen,
                                               const std::optional<QString> &systemName);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
