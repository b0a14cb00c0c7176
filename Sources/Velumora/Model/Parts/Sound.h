#pragma once

// The sound settings: the volume, the chosen output with the devices there are, and the
// equalizer, each kept in the user defaults and handed to the engine. Settings are written back
// at every assignment; a changed value is announced after its side effect.

#include "Platform/UserDefaults.h"
#include "Velumora/Audio/OutputDevice.h"
#include "VelumoraCore/EqualizerPreset.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

class OutputDevices;
class PlaybackEngine;

class Sound final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes its parts.")

    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(std::optional<QString> outputID READ outputID WRITE setOutputID NOTIFY outputIDChanged)
    Q_PROPERTY(QList<OutputDevice> outputs READ outputs WRITE setOutputs NOTIFY outputsChanged)
    Q_PROPERTY(std::optional<QString> systemOutputName READ systemOutputName WRITE setSystemOutputName NOTIFY systemOutputNameChanged)
    Q_PROPERTY(bool equalizerEnabled READ equalizerEnabled WRITE setEqualizerEnabled NOTIFY equalizerEnabledChanged)
    Q_PROPERTY(QString equalizerPreset READ equalizerPreset WRITE setEqualizerPreset NOTIFY equalizerPresetChanged)
    Q_PROPERTY(QList<float> equalizerGains READ equalizerGains WRITE setEqualizerGains NOTIFY equalizerGainsChanged)
    // The two-way bindings the equalizer and output menus choose through.
    // "off", or the preset's identifier ("custom" for gains of one's own) while the equalizer is on.
    Q_PROPERTY(QString equalizerChoice READ equalizerChoice WRITE setEqualizerChoice NOTIFY equalizerChoiceChanged)
    // The chosen output's identifier; empty for the system's output.
    Q_PROPERTY(QString outputBinding READ outputBinding WRITE setOutputBinding NOTIFY outputIDChanged)

public:
    // The equalizer's gain range of the Sound settings.
    static constexpr EqualizerPreset::GainRange gainRange = EqualizerPreset::range;
    // The preset identifier of gains that match no built-in preset.
    static constexpr char customPreset[] = "custom";

    // Without an engine nothing is handed on.
    Sound(UserDefaults &defaults, PlaybackEngine *engine, OutputDevices &devices, QObject *parent = nullptr);

    // Reads the settings, storing them without writing back or applying anything.
    void readSettings();

    [[nodiscard]] double volume() const { return m_volume; }
    [[nodiscard]] const std::optional<QString> &outputID() const { return m_outputID; }
    [[nodiscard]] const QList<OutputDevice> &outputs() const { return m_outputs; }
    [[nodiscard]] const std::optional<QString> &systemOutputName() const { return m_systemOutputName; }
    [[nodiscard]] bool equalizerEnabled() const { return m_equalizerEnabled; }
    [[nodiscard]] const QString &equalizerPreset() const { return m_equalizerPreset; }
    [[nodiscard]] const QList<float> &equalizerGains() const { return m_equalizerGains; }
    // Whether the chosen output was among the devices when it was last applied (not observed).
    [[nodiscard]] bool chosenOutputAvailable() const { return m_chosenOutputAvailable; }
    void setChosenOutputAvailable(bool available) { m_chosenOutputAvailable = available; }

    void setVolume(double value);
    void setOutputID(const std::optional<QString> &value);
    void setOutputs(const QList<OutputDevice> &value);
    void setSystemOutputName(const std::optional<QString> &value);
    void setEqualizerEnabled(bool value);
    void setEqualizerPreset(const QString &value);
    void setEqualizerGains(const QList<float> &value);

    [[nodiscard]] QString equalizerChoice() const;
    // "off" switches the equalizer off and keeps its gains; a built-in preset's identifier chooses
    // that preset; anything else switches the equalizer on with the gains it has.
    void setEqualizerChoice(const QString &choice);
    [[nodiscard]] QString outputBinding() const;
    // Through setOutputID: empty is the system's output; the value held already changes nothing.
    void setOutputBinding(const QString &id);

    // The user's volume as the output takes it: within 0…1, the default for a value that is no number.
    [[nodiscard]] static float outputVolume(double volume);
    void applyVolume();
    // Opens the chosen output, or the default one when it is gone.
    void applyOutput();
    // Reads the output devices again; moves the sound to the default output when the chosen
    // device went away and back to it when it returns.
    Q_INVOKABLE void refreshOutputs();
    // Hands the equalizer's gains to the engine, or switches it off.
    void applyEqualizer();
    // The preset's gains, and the equalizer on.
    void choosePreset(const EqualizerPreset &preset);
    // One band's gain to the nearest half decibel; names the preset those gains match, or
    // "custom". A band outside the ten, or a gain that is no number, changes nothing.
    void setGain(float gain, int band);

Q_SIGNALS:
    void volumeChanged();
    void outputIDChanged();
    void outputsChanged();
    void systemOutputNameChanged();
    void equalizerEnabledChanged();
    void equalizerPresetChanged();
    void equalizerGainsChanged();
    void equalizerChoiceChanged();

private:
    UserDefaults &m_defaults;
    PlaybackEngine *m_engine;
    OutputDevices &m_devices;
    double m_volume = 0.8;
    std::optional<QString> m_outputID;
    QList<OutputDevice> m_outputs;
    std::optional<QString> m_systemOutputName;
    bool m_equalizerEnabled = false;
    QString m_equalizerPreset = EqualizerPreset::flat().id();
    QList<float> m_equalizerGains = EqualizerPreset::flat().gainList();
    bool m_chosenOutputAvailable = false;
};
