/*
 * Turns the stored preset identifier into checkable menu rows and a chosen row's tag back into a
 * preset, with equalizerPresetChanged named as the signal to follow.
 */
#include "Velumora/Model/ViewModels/PresetChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"
#include "VelumoraCore/EqualizerPreset.h"

#include <QCoreApplication>

PresetChoices::PresetChoices(QObject *parent) : MenuChoices(parent) {}

QList<MenuChoices::Choice> PresetChoices::entries(const QString &preset)
{
    const auto entry = [&preset](const QString &title, const QString &tag) {
        Choice choice = Choice::item(title, tag);
        choice.checkable = true;
        choice.checked = tag == preset;
        return choice;
    };
    QList<Choice> choices;
    for (const EqualizerPreset &builtIn : EqualizerPreset::all())
        choices << entry(builtIn.title(), builtIn.id());
    // The list of built-in presets doesn't supply this row, so it is added by hand. Its tag is the
    // stored value itself, which makes it the checked one.
    if (preset == QLatin1String(Sound::customPreset))
        choices << entry(QCoreApplication::translate("Velumora", "Власний"), preset);
    return choices;
}

QList<MenuChoices::Choice> PresetChoices::build(const AppModel &model) const
{
    return entries(model.sound()->equalizerPreset());
}

void PresetChoices::take(AppModel &model, const QVariant &tag)
{
    // The tag is looked up again as an identifier; one that yields no preset leaves the sound
    // untouched.
    if (const std::optional<EqualizerPreset> preset = EqualizerPreset::preset(tag.toString()))
        model.sound()->choosePreset(*preset);
}

QList<FollowedModel::Signal> PresetChoices::watched() const
{
    return {&Sound::equalizerPresetChanged};
}
