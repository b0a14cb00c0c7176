#include "Velumora/Model/ViewModels/EqualizerChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"
#include "VelumoraCore/EqualizerPreset.h"

#include <QCoreApplication>

EqualizerChoices::EqualizerChoices(QObject *parent) : MenuChoices(parent) {}

QList<MenuChoices::Choice> EqualizerChoices::entries(bool enabled, const QString &preset)
{
    const QString chosen = enabled ? preset : QStringLiteral("off");
    const auto entry = [&chosen](const QString &title, const QString &tag) {
        Choice choice = Choice::item(title, tag);
        choice.checkable = true;
        choice.checked = tag == chosen;
        return choice;
    };
    QList<Choice> choices;
    choices << entry(QCoreApplication::translate("Velumora", "Вимкнено"), QStringLiteral("off")) << Choice::divider();
    for (const EqualizerPreset &builtIn : EqualizerPreset::all())
        choices << entry(builtIn.title(), builtIn.id());
    if (preset == QLatin1String(Sound::customPreset))
        choices << entry(QCoreApplication::translate("Velumora", "Власний"), preset);
    return choices;
}

QList<MenuChoices::Choice> EqualizerChoices::build(const AppModel &model) const
{
    return entries(model.sound()->equalizerEnabled(), model.sound()->equalizerPreset());
}

void EqualizerChoices::take(AppModel &model, const QVariant &tag)
{
    model.sound()->setEqualizerChoice(tag.toString());
}

QList<FollowedModel::Signal> EqualizerChoices::watched() const
{
    return {&Sound::equalizerEnabledChanged, &Sound::equalizerPresetChanged};
}
