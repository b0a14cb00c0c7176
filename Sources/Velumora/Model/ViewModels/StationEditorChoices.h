#pragma once

// The station editor's pickers: the country (none, a divider, every ISO region with its flag and
// its name in the interface language, by name), the genre (none, a divider, the 45 tags of the
// vocabulary by name) and, for a new station, the folder (the top level, then every folder of the
// library, indented four blanks a level). Each marks the draft's value and sets it when chosen; a
// value without a row (a tag outside the vocabulary) marks none and stays until another is chosen.

#include "Velumora/Model/ViewModels/MenuChoices.h"

#include <QLocale>
#include <QString>

#include <utility>

class StationEditorModel;

class StationEditorChoices final : public MenuChoices {
    Q_OBJECT

public:
    enum class Field { country, genre, folder };

    StationEditorChoices(StationEditorModel &editor, Field field, QObject *parent = nullptr);

    // The regions that have a name in the locale, as (code, name) by name; numeric area codes
    // (continents, the world) are none.
    [[nodiscard]] static QList<std::pair<QString, QString>> countries(const QLocale &locale);
    // The vocabulary's tags by their display names in the locale's order.
    [[nodiscard]] static QStringList genres(const QLocale &locale);

protected:
    [[nodiscard]] QList<Choice> build(const AppModel &model) const override;
    void take(AppModel &model, const QVariant &tag) override;
    [[nodiscard]] QList<FollowedModel::Signal> watched() const override;

private:
    StationEditorModel &m_editor;
    const Field m_field;
};
