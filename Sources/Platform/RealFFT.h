#pragma once

// The forward real FFT through FFmpeg's transforms.

#include "VelumoraCore/Stream/FourierTransform.h"

#include <memory>

class RealFFT final : public FourierTransform {
public:
    // size: a power of two; a size the platform cannot transform is a programming error.
    explicit RealFFT(qsizetype size);
    ~RealFFT() override;
    RealFFT(const RealFFT &) = delete;
    RealFFT &operator=(const RealFFT &) = delete;

    [[nodiscard]] qsizetype size() const override { return m_size; }
    void forward(const float *samples, std::complex<float> *bins) override;

private:
    struct Private;
    qsizetype m_size;
    std::unique_ptr<Private> d;
};
