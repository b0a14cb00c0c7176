#pragma once

// Bands of biquad filters (peaking, low shelf, high shelf) over planar float audio. Settings may
// change from any thread; process runs on the audio thread and picks them up before its next block.
// A band at or past 0.45 × the sample rate passes the audio through: a filter so close to half
// the rate no longer does what its settings say.

#include <QList>

#include <atomic>
#include <mutex>
#include <vector>

class ParametricEqualizer {
public:
    enum class FilterType { parametric, lowShelf, highShelf };

    struct Band {
        FilterType filterType = FilterType::parametric;
        float frequency = 1000; // Hz
        float bandwidth = 1;    // octaves (parametric bands)
        float gain = 0;         // dB
        bool bypass = false;
        bool operator==(const Band &) const = default;
    };

    static constexpr double highestBandRatio = 0.45;

    explicit ParametricEqualizer(int bandCount);

    [[nodiscard]] int bandCount() const { return m_bandCount; }
    [[nodiscard]] Band band(int index) const;
    void setBand(int index, const Band &band);
    [[nodiscard]] bool bypass() const;
    // The whole unit; the bands keep their settings.
    void setBypass(bool bypass);

    // Filters the channels in place (audio thread only).
    void process(float *const *channels, int channelCount, int frames, double sampleRate);

private:
    struct Coefficients {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    void update(double sampleRate, int channelCount);

    const int m_bandCount;
    mutable std::mutex m_lock;
    QList<Band> m_bands;    // guarded by m_lock
    bool m_bypass = false;  // guarded by m_lock
    std::atomic<unsigned> m_version{1};

    // audio thread only
    unsigned m_appliedVersion = 0;
    double m_appliedRate = 0;
    int m_appliedChannels = 0;
    bool m_active = false;
    std::vector<Coefficients> m_filters; // the bands that change anything
    std::vector<double> m_z1;            // filter memory, per channel then per filter
    std::vector<double> m_z2;
};
