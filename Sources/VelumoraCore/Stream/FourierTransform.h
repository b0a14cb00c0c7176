#pragma once

// A forward real FFT of one fixed power-of-two size, supplied by the platform: size samples in,
// the size/2 + 1 complex bins X[k] = Σ x[n]·e^(−2πikn/size) out, not normalized.

#include <QtGlobal>

#include <complex>

class FourierTransform {
public:
    virtual ~FourierTransform() = default;
    [[nodiscard]] virtual qsizetype size() const = 0;
    virtual void forward(const float *samples, std::complex<float> *bins) = 0;
};
