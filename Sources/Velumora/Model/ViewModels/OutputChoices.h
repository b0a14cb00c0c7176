#pragma once

// The output picker: the system's output (tagged with an empty identifier), a divider when
// devices are known, each device by its own name, and the chosen device while it is gone. The
// entry of the model's outputBinding is checked; choosing one writes outputBinding.

#include "Velumora/Audio/OutputDevice.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"

#include <optional>

class OutputChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OutputChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(const QList<OutputDevice> &outputs, const std::optional<QString> &chosen,
                                               const std::optional<QString> &systemName);
    // "Як у системі", with the system output's name when it is known.
    [[nodiscard]] static QString systemTitle(const std::optional<QString> &systemName);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
