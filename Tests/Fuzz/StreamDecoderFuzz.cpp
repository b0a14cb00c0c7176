// The decoder's parsing path on arbitrary bytes. The codec hint is VELUMORA_FUZZ_CODEC (mp3, aac,
// ogg, opus, flac, unknown) when set, else the first byte chooses it; the next byte sets the size
// of the chunks the rest is fed in.
#include "Velumora/Audio/StreamDecoder.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {
std::optional<StreamCodec> pinnedCodec()
{
    const char *name = std::getenv("VELUMORA_FUZZ_CODEC");
    if (!name)
        return std::nullopt;
    const auto codec = StreamCodec::fromRawValue(QString::fromLatin1(name));
    if (!codec)
        std::abort(); // a misspelt codec would fuzz the wrong thing
    return codec;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::optional<StreamCodec> pinned = pinnedCodec();
    StreamCodec codec = StreamCodec::unknown;
    if (pinned) {
        codec = *pinned;
    } else {
        if (size == 0)
            return 0;
        codec = StreamCodec(StreamCodec::Case(data[0] % 6));
        ++data;
        --size;
    }
    std::size_t chunk = 4096;
    if (size > 1 && !pinned) {
        chunk = std::size_t(data[0]) * 64 + 1;
        ++data;
        --size;
    }
    auto made = StreamDecoder::make(codec);
    if (!made)
        return 0;
    StreamDecoder &decoder = **made;
    qint64 frames = 0;
    decoder.onPCM = [&](const PCMBufferRef &buffer) {
        const AudioFormat &format = buffer->format();
        if (!format.isPCM() || format.channelCount() < 1 || format.channelCount() > 2 || !(format.sampleRate() > 0)
            || buffer->frameLength() == 0 || buffer->frameLength() > buffer->frameCapacity())
            std::abort();
        // Every sample is readable.
        float sum = 0;
        for (quint32 c = 0; c < buffer->bufferCount(); ++c)
            for (quint32 i = 0; i < buffer->frameLength(); ++i)
                sum += buffer->floatChannelData(c)[i];
        (void)sum;
        frames += buffer->frameLength();
    };
    bool failed = false;
    for (std::size_t at = 0; at < size; at += chunk) {
        const auto piece = QByteArray::fromRawData(reinterpret_cast<const char *>(data + at), qsizetype(std::min(chunk, size - at)));
        auto fed = decoder.feed(piece);
        if (!fed) {
            failed = true;
            // Once failed, always failed.
            auto again = decoder.feed(piece);
            if (again || !(again.error() == fed.error()))
                std::abort();
            break;
        }
    }
    if (!failed)
        decoder.flush();
    if (decoder.decodedFrames() != frames)
        std::abort();
    (void)decoder.formatDescription();
    return 0;
}
