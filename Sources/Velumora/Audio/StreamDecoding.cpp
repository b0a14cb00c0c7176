/*
 * Wraps a StreamDecoder in the engine's decoder interface and joins it to an output. Compressed
 * bytes go in through feed, and each PCM buffer made from them passes through deliver, which
 * queues it on the output and then reports its frames, its rate and the output's verdict to the
 * owner. All of this runs inside feed, on the caller's thread, so the owner hears of the audio
 * before feed returns.
 */
#include "Velumora/Audio/StreamDecoding.h"

#include "Velumora/Audio/StreamDecoder.h"

namespace {

class Decoder final : public EngineParts::Decoder {
public:
    Decoder(std::unique_ptr<StreamDecoder> decoder, EngineParts::Output *output, EngineParts::DecodedCallback onDecoded)
        : m_decoder(std::move(decoder)), m_output(output), m_onDecoded(std::move(onDecoded))
    {
        // The bare this is enough: the callback lives in m_decoder, which this object owns and
        // destroys with itself.
        m_decoder->onPCM = [this](const PCMBufferRef &pcm) { deliver(pcm); };
    }

    [[nodiscard]] Expected<void, StreamError> feed(const QByteArray &bytes) override
    {
        const auto fed = m_decoder->feed(bytes);
        if (!fed)
            return Unexpected(StreamError{fed.error().description()});
        return {};
    }
    void detach() override
    {
        // From here on deliver drops each buffer, even one made later in a feed that is still
        // running.
        m_output = nullptr;
        m_onDecoded = nullptr;
    }
    [[nodiscard]] std::optional<QString> formatDescription() const override { return m_decoder->formatDescription(); }
    [[nodiscard]] qint64 decodedFrames() const override { return m_decoder->decodedFrames(); }

private:
    void deliver(const PCMBufferRef &pcm)
    {
        if (!pcm || !m_onDecoded)
            return;
        // Without an output the report keeps these values: not renewed, no failure.
        EngineParts::Decoded decoded{pcm->frameLength(), pcm->format().sampleRate(), false, std::nullopt};
        if (m_output) {
            const auto queued = m_output->enqueue(pcm);
            if (queued)
                decoded.renewed = *queued == EngineParts::Output::Prepared::renewed;
            else
                decoded.outputFailure = queued.error();
        }
        // A copy: the owner may detach from inside the callback.
        const EngineParts::DecodedCallback onDecoded = m_onDecoded;
        onDecoded(decoded);
    }

    std::unique_ptr<StreamDecoder> m_decoder;
    EngineParts::Output *m_output;
    EngineParts::DecodedCallback m_onDecoded;
};

} // namespace

Expected<std::unique_ptr<EngineParts::Decoder>, StreamError> StreamDecoding::makeDecoder(StreamCodec codec,
                                                                                        EngineParts::Output *output,
                                                                                        EngineParts::DecodedCallback onDecoded)
{
    auto made = StreamDecoder::make(codec);
    if (!made)
        return Unexpected(StreamError{made.error().description()});
    return std::unique_ptr<EngineParts::Decoder>(std::make_unique<Decoder>(std::move(*made), output, std::move(onDecoded)));
}
