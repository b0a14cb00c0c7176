#pragma once

// The ten-band equalizer's vocabulary shared by the output graph, the model and the sound
// settings: band frequencies, the gain range and the built-in presets.

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

struct EqualizerPreset {
    static constexpr std::size_t bandCount = 10;
    using Gains = std::array<float, bandCount>;

    // Centre frequencies in Hz, band 1 to band 10.
    static constexpr std::array<float, bandCount> frequencies{32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

    // The closed gain range in dB.
    struct GainRange {
        float lowerBound;
        float upperBound;
        [[nodiscard]] constexpr bool contains(float gain) const { return gain >= lowerBound && gain <= upperBound; }
        [[nodiscard]] constexpr float clamped(float gain) const
        {
            return gain < lowerBound ? lowerBound : (gain > upperBound ? upperBound : gain);
        }
    };
    static constexpr GainRange range{-12.0F, 12.0F};

    // The array type makes "exactly ten gains" a compile-time rule; each gain is clamped to range.
    EqualizerPreset(QString id, const Gains &gains);

    // Gains from a list (a stored setting): absent unless it holds exactly ten.
    [[nodiscard]] static std::optional<EqualizerPreset> fromList(const QString &id, const QList<float> &gains);

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] const Gains &gains() const { return m_gains; }
    [[nodiscard]] QList<float> gainList() const;

    [[nodiscard]] bool isFlat() const;
    // The name shown for a built-in preset, in the interface language; any other identifier as it is.
    [[nodiscard]] QString title() const;

    bool operator==(const EqualizerPreset &) const = default;

    // "flat": ten gains of 0.
    [[nodiscard]] static const EqualizerPreset &flat();
    // The built-in presets in menu order.
    [[nodiscard]] static const QList<EqualizerPreset> &all();
    // The first built-in preset with exactly this identifier.
    [[nodiscard]] static std::optional<EqualizerPreset> preset(const QString &id);

private:
    QString m_id;
    Gains m_gains;
};

// Over the identifier, then the gains.
[[nodiscard]] size_t qHash(const EqualizerPreset &preset, size_t seed = 0);
