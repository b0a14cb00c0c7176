#pragma once

// Reduces a window of mono samples to a fixed number of smoothed band levels between 0 and 1:
// a Hann-windowed FFT, the peak magnitude of each logarithmically spaced band between 40 Hz and
// 16 kHz (or half the rate), a scale from −60 dB to 0 dB, and separate rise and fall smoothing.

#include "VelumoraCore/Stream/FourierTransform.h"

#include <QList>

#include <complex>
#include <memory>
#include <vector>

class SpectrumAnalyzer {
public:
    // size is a power of two and the transform's size; anything else is a programming error.
    SpectrumAnalyzer(int bandCount, int size, std::unique_ptr<FourierTransform> transform);

    [[nodiscard]] int bandCount() const { return m_bandCount; }
    [[nodiscard]] int size() const { return m_size; }

    // The new levels of the last min(size, count) samples; elapsed is the time since the previous
    // call, which sets how far the levels move.
    QList<float> levels(const float *samples, qsizetype count, double sampleRate, double elapsed);
    // The levels fall as if silence had been analysed for that long.
    QList<float> decay(double elapsed);
    void reset();

private:
    void placeBands(double sampleRate);

    int m_bandCount;
    int m_size;
    std::unique_ptr<FourierTransform> m_transform;
    std::vector<float> m_window;
    QList<float> m_smoothed;
    std::vector<float> m_buffer;
    std::vector<std::complex<float>> m_bins;
    double m_bandsRate = 0;
    std::vector<int> m_firstBins;
    std::vector<int> m_lastBins;
};
