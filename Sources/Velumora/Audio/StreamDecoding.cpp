#include "Velumora/Audio/StreamDecoding.h"

#include "Velumora/Audio/StreamDecoder.h"

namespace {

class DecodedBuffer final : public EngineParts::Buffer {
public:
    explicit DecodedBuffer(const PCMBufferRef &pcm) : m_pcm(pcm) {}
    [[nodiscard]] qint64 frames() const override { return m_pcm->frameLength(); }
    [[nodiscard]] double sampleRate() const override { return m_pcm->format().sampleRate(); }
    [[nodiscard]] const PCMBufferRef &pcm() const { return m_pcm; }

private:
    const PCMBufferRef &m_pcm; // lives for the callback that hands this buffer on
};

class Decoder final : public EngineParts::Decoder {
public:
    explicit Decoder(std::unique_ptr<StreamDecoder> decoder) : m_decoder(std::move(decoder)) {}

    [[nodiscard]] Expected<void, StreamError> feed(const QByteArray &bytes) override
    {
        const auto fed = m_decoder->feed(bytes);
        if (!fed)
            return Unexpected(StreamError{fed.error().description()});
        return {};
    }
    [[nodiscard]] std::optional<QString> formatDescription() const override { return m_decoder->formatDescription(); }
    [[nodiscard]] qint64 decodedFrames() const override { return m_decoder->decodedFrames(); }

private:
    std::unique_ptr<StreamDecoder> m_decoder;
};

} // namespace

Expected<std::unique_ptr<EngineParts::Decoder>, StreamError> StreamDecoding::makeDecoder(StreamCodec codec,
                                                                                        EngineParts::PCMCallback onPCM)
{
    auto made = StreamDecoder::make(codec);
    if (!made)
        return Unexpected(StreamError{made.error().description()});
    std::unique_ptr<StreamDecoder> decoder = std::move(*made);
    decoder->onPCM = [onPCM = std::move(onPCM)](const PCMBufferRef &pcm) {
        if (pcm)
            onPCM(DecodedBuffer(pcm));
    };
    return std::unique_ptr<EngineParts::Decoder>(std::make_unique<Decoder>(std::move(decoder)));
}

const PCMBufferRef *StreamDecoding::pcm(const EngineParts::Buffer &buffer)
{
    const auto *decoded = dynamic_cast<const DecodedBuffer *>(&buffer);
    return decoded ? &decoded->pcm() : nullptr;
}
