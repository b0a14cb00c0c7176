/*
 * Builds audio formats through factories that check their input before calling the private
 * constructor, and searches a list of stream formats for one that FFmpegCodecs has a decoder for.
 */
#include "Platform/AudioFormat.h"

#include "Platform/FFmpegCodecs.h"

std::optional<AudioFormat> AudioFormat::pcm(double sampleRate, quint32 channelCount, bool interleaved)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(sampleRate > 0) || channelCount == 0)
        return std::nullopt;
    return AudioFormat({AudioFormatID::linearPCM, sampleRate, channelCount, 1}, interleaved);
}

std::optional<AudioFormat> AudioFormat::compressed(const AudioStreamDescription &description)
{
    if (description.formatID == 0 || description.formatID == AudioFormatID::linearPCM || !(description.sampleRate > 0)
        || description.channelsPerFrame == 0)
        return std::nullopt;
    return AudioFormat(description, false);
}

namespace AudioFormatQuery {

bool canDecode(quint32 formatID)
{
    return FFmpegCodecs::decoderExists(formatID);
}

std::optional<qsizetype> firstPlayableFormat(const QList<AudioStreamDescription> &list)
{
    // List order is the preference: if entries 1 and 2 can both be decoded, 1 is returned.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (canDecode(list[i].formatID))
            return i;
    }
    return std::nullopt;
}

} // namespace AudioFormatQuery
