#pragma once

// libavformat, loaded when a converted recording is first written or a written file is read back.
// Its muxers and demuxers serve only the recorder and its self tests, and the library brings its network protocols' own libraries (TLS, SSH, SRT, ZeroMQ,
// …): megabytes of resident memory in every start of the program otherwise. Internal: included
// by the platform layer's .cpp files only.

extern "C" {
#include <libavformat/avformat.h>
}

#include <QString>

struct FormatLibrary {
    decltype(&avformat_alloc_output_context2) allocOutputContext = nullptr;
    decltype(&avformat_free_context) freeContext = nullptr;
    decltype(&avformat_new_stream) newStream = nullptr;
    decltype(&avformat_write_header) writeHeader = nullptr;
    decltype(&av_write_frame) writeFrame = nullptr;
    decltype(&av_write_trailer) writeTrailer = nullptr;
    decltype(&avio_open) open = nullptr;
    decltype(&avio_flush) flush = nullptr;
    decltype(&avio_closep) closep = nullptr;
    decltype(&avformat_open_input) openInput = nullptr;
    decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&av_find_best_stream) findBestStream = nullptr;
    decltype(&av_read_frame) readFrame = nullptr;
    decltype(&avformat_close_input) closeInput = nullptr;

    // The library, loaded at the first call (once, from any thread); none where it or one of its
    // functions is missing, with the reason in `error`.
    static const FormatLibrary *get(QString *error = nullptr);
};
