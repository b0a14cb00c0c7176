#pragma once

// The picker of the format recordings are saved in: as streamed, AAC, ALAC or FLAC, the current one
// checked.

#include "Velumora/Model/ViewModels/MenuChoices.h"
#include "VelumoraCore/Recording/RecordingFormat.h"

class RecordingFormatChoices : public MenuChoices {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RecordingFormatChoices(QObject *parent = nullptr);

    [[nodiscard]] static QList<Choice> entries(RecordingFormat current);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;
};
