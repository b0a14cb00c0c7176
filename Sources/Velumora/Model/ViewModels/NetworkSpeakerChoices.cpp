/*
 * Fills the menu with the AirPlay devices among the sound part's outputs, and writes the chosen
 * one's id back as the output.
 */
#include "Velumora/Model/ViewModels/NetworkSpeakerChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"

NetworkSpeakerChoices::NetworkSpeakerChoices(QObject *parent) : MenuChoices(parent) {}

QList<MenuChoices::Choice> NetworkSpeakerChoices::entries(const QList<OutputDevice> &outputs, const std::optional<QString> &chosen)
{
    QList<Choice> speakers;
    for (const OutputDevice &device : outputs) {
        if (!device.isAirPlay)
            continue;
        Choice choice = Choice::item(device.name, device.id);
        choice.checkable = true;
        // With no output chosen, or one that is not AirPlay, no entry is checked. The test of
        // chosen must come first, as an empty optional must not be read.
        choice.checked = chosen && device.id == *chosen;
        choice.symbol = device.symbol();
        speakers << choice;
    }
    return speakers;
}

QList<MenuChoices::Choice> NetworkSpeakerChoices::build(const AppModel &model) const
{
    return entries(model.sound()->outputs(), model.sound()->outputID());
}

void NetworkSpeakerChoices::take(AppModel &model, const QVariant &tag)
{
    model.sound()->setOutputBinding(tag.toString());
}

QList<FollowedModel::Signal> NetworkSpeakerChoices::watched() const
{
    return {&Sound::outputsChanged, &Sound::outputIDChanged};
}
