/*
 * Maps the program's format identifiers to FFmpeg codec ids, asks libavcodec whether it can decode
 * them, and turns down FFmpeg's logging.
 */
#include "Platform/FFmpegCodecs.h"

#include "Platform/AudioFormat.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace FFmpegCodecs {

int codecID(quint32 formatID)
{
    switch (formatID) {
    case AudioFormatID::mpegLayer1:
        return AV_CODEC_ID_MP1;
    case AudioFormatID::mpegLayer2:
        return AV_CODEC_ID_MP2;
    case AudioFormatID::mpegLayer3:
        return AV_CODEC_ID_MP3;
    // All three share one id, as FFmpeg's AAC decoder handles the HE extensions too.
    case AudioFormatID::aac:
    case AudioFormatID::heAAC:
    case AudioFormatID::heAACv2:
        return AV_CODEC_ID_AAC;
    case AudioFormatID::flac:
        return AV_CODEC_ID_FLAC;
    case AudioFormatID::opus:
        return AV_CODEC_ID_OPUS;
    case AudioFormatID::vorbis:
        return AV_CODEC_ID_VORBIS;
    default:
        return AV_CODEC_ID_NONE;
    }
}

bool decoderExists(quint32 formatID)
{
    const int id = codecID(formatID);
    // A known id is not enough: an FFmpeg build may leave the decoder out.
    return id != AV_CODEC_ID_NONE && avcodec_find_decoder(AVCodecID(id)) != nullptr;
}

} // namespace FFmpegCodecs

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace FFmpegCodecs {

void quietLogs()
{
    // The level holds for the whole process, so it is set once, whichever thread comes first.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace FFmpegCodecs
