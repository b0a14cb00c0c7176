/*
 * Computes the spectrum of real samples with FFmpeg's av_tx. The constructor prepares a transform
 * and two aligned buffers for one size, and forward reuses them on each call, so one object serves
 * one call at a time.
 */
#include "Platform/RealFFT.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <cstdlib>
#include <cstring>

struct RealFFT::Private {
    AVTXContext *context = nullptr;
    av_tx_fn transform = nullptr;
    // Aligned as the transform wants.
    float *input = nullptr;
    AVComplexFloat *output = nullptr;

    ~Private()
    {
        av_tx_uninit(&context);
        av_free(input);
        av_free(output);
    }
};

RealFFT::RealFFT(qsizetype size) : m_size(size), d(std::make_unique<Private>())
{
    const float scale = 1.0F;
    if (size < 2 || av_tx_init(&d->context, &d->transform, AV_TX_FLOAT_RDFT, 0, int(size), &scale, 0) < 0)
        std::abort();
    d->input = static_cast<float *>(av_malloc(sizeof(float) * std::size_t(size)));
    // Real input of n samples gives n / 2 + 1 bins: 8 samples give bins 0 to 4.
    d->output = static_cast<AVComplexFloat *>(av_malloc(sizeof(AVComplexFloat) * std::size_t(size / 2 + 1)));
    if (!d->input || !d->output)
        std::abort();
}

RealFFT::~RealFFT() = default;

void RealFFT::forward(const float *samples, std::complex<float> *bins)
{
    // Copied because the caller's samples need not have the alignment the transform requires.
    std::memcpy(d->input, samples, sizeof(float) * std::size_t(m_size));
    d->transform(d->context, d->output, d->input, sizeof(float));
    for (qsizetype k = 0; k <= m_size / 2; ++k)
        bins[k] = {d->output[k].re, d->output[k].im};
}
