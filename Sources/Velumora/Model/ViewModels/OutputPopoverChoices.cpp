/*
 * Builds a flat list of checkable output rows from the sound part and writes the picked tag back
 * to it. It shares the system row's title with OutputChoices but has no divider and no row for a
 * chosen device that is gone, so in that case no row is checked.
 */
#include "Velumora/Model/ViewModels/OutputPopoverChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"
#include "Velumora/Model/ViewModels/OutputChoices.h"

OutputPopoverChoices::OutputPopoverChoices(QObject *parent) : MenuChoices(parent) {}

QList<MenuChoices::Choice> OutputPopoverChoices::entries(const QList<OutputDevice> &outputs, const std::optional<QString> &chosen,
                                                         const std::optional<QString> &systemName)
{
    // The caller decides the check mark, from the optional itself and not by comparing tags as
    // OutputChoices does.
    const auto row = [](const QString &title, const QString &tag, const QString &symbol, bool checked) {
        Choice choice = Choice::item(title, tag);
        choice.checkable = true;
        choice.checked = checked;
        choice.symbol = symbol;
        return choice;
    };
    QList<Choice> rows;
    rows << row(OutputChoices::systemTitle(systemName), QString(), QStringLiteral("gearshape"), !chosen);
    // The test of chosen comes first because it may be empty when dereferenced.
    for (const OutputDevice &device : outputs)
        rows << row(device.name, device.id, device.symbol(), chosen && device.id == *chosen);
    return rows;
}

QList<MenuChoices::Choice> OutputPopoverChoices::build(const AppModel &model) const
{
    return entries(model.sound()->outputs(), model.sound()->outputID(), model.sound()->systemOutputName());
}

void OutputPopoverChoices::take(AppModel &model, const QVariant &tag)
{
    // The system row's empty tag arrives here as an empty string.
    model.sound()->setOutputBinding(tag.toString());
}

QList<FollowedModel::Signal> OutputPopoverChoices::watched() const
{
    // These match the three values read in build, so the rows can follow each of them.
    return {&Sound::outputsChanged, &Sound::outputIDChanged, &Sound::systemOutputNameChanged};
}
