// The sound menus' two-way bindings: the equalizer's one choice and the chosen output.
#include "Velumora/Model/AppModel.h"

void AppModel::setUpSoundChoices()
{
    connect(this, &AppModel::equalizerEnabledChanged, this, &AppModel::equalizerChoiceChanged);
    // While the equalizer is off the choice reads "off" whatever the preset, so a change of preset
    // is then no change of choice.
    connect(this, &AppModel::equalizerPresetChanged, this, [this] {
        if (m_equalizerEnabled)
            Q_EMIT equalizerChoiceChanged();
    });
}

QString AppModel::equalizerChoice() const
{
    return m_equalizerEnabled ? m_equalizerPreset : QStringLiteral("off");
}

void AppModel::setEqualizerChoice(const QString &choice)
{
    if (choice == QLatin1String("off")) {
        setEqualizerEnabled(false);
        return;
    }
    if (const auto preset = EqualizerPreset::preset(choice)) {
        choosePreset(*preset);
        return;
    }
    // A choice that is neither "off" nor a known preset switches the equalizer on and leaves the
    // stored preset as it was.
    setEqualizerEnabled(true);
}

QString AppModel::outputBinding() const
{
    return m_outputID.value_or(QString());
}

// Reverse of outputBinding: empty text stands for no chosen output.
void AppModel::setOutputBinding(const QString &id)
{
    setOutputID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}
