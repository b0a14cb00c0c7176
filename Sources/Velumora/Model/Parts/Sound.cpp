/*
 * Holds the volume, output and equalizer settings and passes them to the audio engine.
 * readSettings fills the fields from the stored defaults without applying them, so the apply
 * methods must run before the engine takes them up. After that, a setter for a stored setting
 * updates its field, writes the value and signals last. Output handling compares the remembered
 * availability of the chosen device with a fresh device list. The equalizer menu works through one
 * choice derived from the on/off switch and the preset name.
 */
#include "Velumora/Model/Parts/Sound.h"

#include "Velumora/Model/Parts/StoredSetting.h"
#include "Velumora/Model/Ports/OutputDevices.h"
#include "Velumora/Model/Ports/PlaybackEngine.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

const QString volumeKey = QStringLiteral("volume");
const QString outputDeviceKey = QStringLiteral("outputDevice");
const QString equalizerEnabledKey = QStringLiteral("equalizerEnabled");
const QString equalizerPresetKey = QStringLiteral("equalizerPreset");
const QString equalizerGainsKey = QStringLiteral("equalizerGains");

constexpr double defaultVolume = 0.8;

// The stored gains when there are exactly ten numbers, each within the equalizer's range; the
// flat gains otherwise, and when one is not a finite number.
QList<float> storedGains(const std::optional<QJsonArray> &stored)
{
    const QList<float> flat = EqualizerPreset::flat().gainList();
    if (!stored || std::size_t(stored->size()) != EqualizerPreset::bandCount)
        return flat;
    QList<float> gains;
    for (const QJsonValue &element : *stored) {
        if (!element.isDouble())
            return flat;
        const auto gain = float(element.toDouble());
        if (!std::isfinite(gain))
            return flat;
        gains.append(Sound::gainRange.clamped(gain));
    }
    return gains;
}

} // namespace

Sound::Sound(UserDefaults &defaults, PlaybackEngine *engine, OutputDevices &devices, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_engine(engine), m_devices(devices)
{
    connect(this, &Sound::equalizerEnabledChanged, this, &Sound::equalizerChoiceChanged);
    // While the equalizer is off the choice reads "off" whatever the preset is, so a new preset
    // name alone does not change it.
    connect(this, &Sound::equalizerPresetChanged, this, [this] {
        if (m_equalizerEnabled)
            Q_EMIT equalizerChoiceChanged();
    });
}

void Sound::readSettings()
{
    const auto volume = m_defaults.number(volumeKey);
    // The finite check has to come first, since std::clamp would pass a NaN through. An infinite
    // value becomes the default, not 1.
    m_volume = volume && std::isfinite(*volume) ? std::clamp(*volume, 0.0, 1.0) : defaultVolume;
    m_outputID = m_defaults.string(outputDeviceKey);
    m_equalizerEnabled = m_defaults.boolForKey(equalizerEnabledKey);
    m_equalizerPreset = m_defaults.string(equalizerPresetKey).value_or(EqualizerPreset::flat().id());
    m_equalizerGains = storedGains(m_defaults.array(equalizerGainsKey));
}

float Sound::outputVolume(double volume)
{
    return std::isfinite(volume) ? float(std::clamp(volume, 0.0, 1.0)) : float(defaultVolume);
}

void Sound::applyVolume()
{
    // The output sets its mixer to the user's volume times its current fade factor.
    if (m_engine)
        m_engine->setUserVolume(outputVolume(m_volume));
}

void Sound::setVolume(double value)
{
    // A view, a menu or a script may hand over any number: the engine, the views and the file
    // see only a volume within range (what is no number reads as the default, as at start).
    const double volume = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : defaultVolume;
    // Only the signal depends on a change; the engine and the defaults get the volume again even
    // when it is the same.
    const bool changed = assign(m_volume, volume);
    applyVolume();
    m_defaults.set(volumeKey, volume);
    if (changed)
        Q_EMIT volumeChanged();
}

void Sound::setOutputID(const std::optional<QString> &value)
{
    // Choosing the same output again stops here, so the engine is not handed its device anew.
    if (!assign(m_outputID, value))
        return;
    if (value)
        m_defaults.set(outputDeviceKey, *value);
    else
        m_defaults.remove(outputDeviceKey);
    // This also renews m_chosenOutputAvailable, so a listener of the signal reads the flag for the
    // new choice.
    applyOutput();
    Q_EMIT outputIDChanged();
}

void Sound::setOutputs(const QList<OutputDevice> &value)
{
    if (assign(m_outputs, value))
        Q_EMIT outputsChanged();
}

void Sound::setSystemOutputName(const std::optional<QString> &value)
{
    if (assign(m_systemOutputName, value))
        Q_EMIT systemOutputNameChanged();
}

void Sound::setEqualizerEnabled(bool value)
{
    const bool changed = assign(m_equalizerEnabled, value);
    m_defaults.set(equalizerEnabledKey, value);
    applyEqualizer();
    if (changed)
        Q_EMIT equalizerEnabledChanged();
}

void Sound::setEqualizerPreset(const QString &value)
{
    const bool changed = assign(m_equalizerPreset, value);
    m_defaults.set(equalizerPresetKey, value);
    if (changed)
        Q_EMIT equalizerPresetChanged();
}

void Sound::setEqualizerGains(const QList<float> &value)
{
    // Only ten numbers make gains, each within the range the equalizer takes; anything else
    // leaves the gains as they are.
    if (std::size_t(value.size()) != EqualizerPreset::bandCount)
        return;
    // Collected apart from the field, so one gain that is not finite rejects the whole list and no
    // half-changed set is stored or heard.
    QList<float> clamped;
    for (float gain : value) {
        if (!std::isfinite(gain))
            return;
        clamped.append(gainRange.clamped(gain));
    }
    const bool changed = assign(m_equalizerGains, clamped);
    QJsonArray gains;
    for (float gain : std::as_const(m_equalizerGains))
        gains.append(double(gain));
    m_defaults.set(equalizerGainsKey, gains);
    applyEqualizer();
    if (changed)
        Q_EMIT equalizerGainsChanged();
}

QString Sound::equalizerChoice() const
{
    return m_equalizerEnabled ? m_equalizerPreset : QStringLiteral("off");
}

void Sound::setEqualizerChoice(const QString &choice)
{
    if (choice == QLatin1String("off")) {
        setEqualizerEnabled(false);
        return;
    }
    if (const auto preset = EqualizerPreset::preset(choice)) {
        choosePreset(*preset);
        return;
    }
    // The preset name is left alone here, so the choice then reads as whatever name was last set.
    setEqualizerEnabled(true);
}

QString Sound::outputBinding() const
{
    return m_outputID.value_or(QString());
}

void Sound::setOutputBinding(const QString &id)
{
    setOutputID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void Sound::applyOutput()
{
    // Stays empty both when no output is chosen and when the chosen one is not listed. m_outputID
    // is kept in the second case, which lets refreshOutputs return to the device later.
    std::optional<OutputDevice> device;
    if (m_outputID)
        for (const OutputDevice &candidate : std::as_const(m_outputs))
            if (candidate.id == *m_outputID) {
                device = candidate;
                break;
            }
    m_chosenOutputAvailable = device.has_value();
    if (m_engine)
        m_engine->setOutput(device);
}

void Sound::refreshOutputs()
{
    if (!m_engine)
        return;
    setOutputs(m_devices.outputs());
    setSystemOutputName(m_devices.defaultOutputName());
    if (m_outputID) {
        const bool present = std::any_of(m_outputs.cbegin(), m_outputs.cend(),
                                         [&](const OutputDevice &device) { return device.id == *m_outputID; });
        // Applied only when the device came or went; another device appearing leaves the running
        // output undisturbed.
        if (present != m_chosenOutputAvailable)
            applyOutput();
    } else if (m_chosenOutputAvailable) {
        // Nothing is chosen but the flag is still set: applying hands the engine no device and
        // clears the flag.
        applyOutput();
    }
}

void Sound::applyEqualizer()
{
    if (!m_engine || m_engine->isSilent())
        return;
    m_engine->setEqualizer(m_equalizerEnabled ? std::optional<QList<float>>(m_equalizerGains) : std::nullopt);
}

void Sound::choosePreset(const EqualizerPreset &preset)
{
    // The switch comes last: if the equalizer was off, the engine first hears it with the new
    // gains, and the choice is announced once, with name and gains already in place.
    setEqualizerPreset(preset.id());
    setEqualizerGains(preset.gainList());
    setEqualizerEnabled(true);
}

void Sound::setGain(float gain, int band)
{
    if (band < 0 || band >= m_equalizerGains.size() || !std::isfinite(gain))
        return;
    // The band is changed in a copy that goes through setEqualizerGains, which compares it with
    // the old list, stores it and applies it. A gain of 1.3 is doubled to 2.6, rounded to 3 and
    // halved to 1.5.
    QList<float> gains = m_equalizerGains;
    // std::round takes halves away from zero: 0.25 dB becomes 0.5, -0.75 becomes -1.
    gains[band] = gainRange.clamped(std::round(gain * 2.0F) / 2.0F);
    setEqualizerGains(gains);
    QString named = QLatin1String(customPreset);
    // The match is exact across the whole list, and the first preset that fits gives the name.
    for (const EqualizerPreset &preset : EqualizerPreset::all())
        if (preset.gainList() == gains) {
            named = preset.id();
            break;
        }
    setEqualizerPreset(named);
}
