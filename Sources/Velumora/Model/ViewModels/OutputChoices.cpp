/*
 * Builds the output picker's checkable entries from the sound part and writes the picked one back
 * to it. The empty tag means the system's output in both directions: entries checks it when no
 * device is chosen, and take hands it on as an empty string.
 */
#include "Velumora/Model/ViewModels/OutputChoices.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/Sound.h"

#include <QCoreApplication>

OutputChoices::OutputChoices(QObject *parent) : MenuChoices(parent) {}

QString OutputChoices::systemTitle(const std::optional<QString> &systemName)
{
    if (systemName)
        return QCoreApplication::translate("Velumora", "Як у системі (%1)").arg(*systemName);
    return QCoreApplication::translate("Velumora", "Як у системі");
}

QList<MenuChoices::Choice> OutputChoices::entries(const QList<OutputDevice> &outputs, const std::optional<QString> &chosen,
                                                  const std::optional<QString> &systemName)
{
    // Checking compares tags with this string, so device identifiers must not be empty, or such a
    // device would be checked together with the system entry.
    const QString binding = chosen.value_or(QString());
    const auto entry = [&binding](const QString &title, const QString &tag, const QString &symbol) {
        Choice choice = Choice::item(title, tag);
        choice.checkable = true;
        choice.checked = tag == binding;
        choice.symbol = symbol;
        return choice;
    };
    QList<Choice> choices;
    choices << entry(systemTitle(systemName), QString(), QString());
    if (!outputs.isEmpty())
        choices << Choice::divider();
    // Starts true when nothing is chosen, which also keeps the loop's short-circuit from
    // dereferencing an empty optional.
    bool listed = !chosen;
    for (const OutputDevice &device : outputs) {
        choices << entry(device.name, device.id, device.symbol());
        listed = listed || device.id == *chosen;
    }
    // Keeps a checked entry for a chosen device that is gone. With "b" chosen and "a" and "c"
    // present, the list is system, divider, "a", "c", then this one, still tagged "b". With no
    // devices it follows the system entry directly.
    if (!listed)
        choices << entry(QCoreApplication::translate("Velumora", "Вибраний пристрій (зараз недоступний)"), *chosen, QString());
    return choices;
}

QList<MenuChoices::Choice> OutputChoices::build(const AppModel &model) const
{
    return entries(model.sound()->outputs(), model.sound()->outputID(), model.sound()->systemOutputName());
}

void OutputChoices::take(AppModel &model, const QVariant &tag)
{
    model.sound()->setOutputBinding(tag.toString());
}

QList<FollowedModel::Signal> OutputChoices::watched() const
{
    // One signal for each value that build reads; a further input there needs its signal here.
    return {&Sound::outputsChanged, &Sound::outputIDChanged, &Sound::systemOutputNameChanged};
}
