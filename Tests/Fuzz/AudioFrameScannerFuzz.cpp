// Audio frame starts from arbitrary bytes: the same frames however the stream is split into
// chunks, each at a sync byte inside the stream and after the one before, with a sample count
// a frame can hold, and never more than the confirmation window kept back.
#include "VelumoraCore/Recording/AudioFrameScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QList<AudioFrameScanner::Frame> scanInSteps(AudioFrameScanner::Format format, const QByteArray &bytes, qsizetype step)
{
    AudioFrameScanner scanner(format);
    QList<AudioFrameScanner::Frame> frames;
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        for (const AudioFrameScanner::Frame &frame : scanner.scan(bytes.mid(at, step)))
            frames.append({at + frame.offset, frame.samples});
        if (scanner.pendingSize() > AudioFrameScanner::confirmationWindow)
            std::abort();
    }
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto format = (data[0] & 1) ? AudioFrameScanner::Format::adts : AudioFrameScanner::Format::mp3;
    const qsizetype step = 1 + data[1] % 97;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const QList<AudioFrameScanner::Frame> whole = scanInSteps(format, bytes, bytes.size() + 1);
    qint64 previous = -1;
    for (const AudioFrameScanner::Frame &frame : whole) {
        if (frame.offset <= previous || frame.offset < 0 || frame.offset >= bytes.size() || quint8(bytes[frame.offset]) != 0xFF)
            std::abort();
        const bool possible = format == AudioFrameScanner::Format::mp3
                                  ? (frame.samples == 384 || frame.samples == 576 || frame.samples == 1152)
                                  : (frame.samples == 1024 || frame.samples == 2048 || frame.samples == 3072 || frame.samples == 4096);
        if (!possible)
            std::abort();
        previous = frame.offset;
    }
    if (scanInSteps(format, bytes, step) != whole)
        std::abort();
    return 0;
}
