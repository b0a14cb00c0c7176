#pragma once

// Owners of FFmpeg's objects, each freed by its own function. Internal: included by the
// platform layer's .cpp files only, so FFmpeg stays out of every header the rest may include.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

#include <QString>

#include <array>
#include <memory>

struct FFmpegContextDeleter {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FFmpegPacketDeleter {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct FFmpegFrameDeleter {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};

using CodecContextHandle = std::unique_ptr<AVCodecContext, FFmpegContextDeleter>;
using PacketHandle = std::unique_ptr<AVPacket, FFmpegPacketDeleter>;
using FrameHandle = std::unique_ptr<AVFrame, FFmpegFrameDeleter>;

// FFmpeg's words for an error code.
inline QString ffmpegErrorText(int code)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return QString::fromLocal8Bit(text.data());
}
