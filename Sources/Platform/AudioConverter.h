#pragma once

// Decodes compressed packets to 32-bit float PCM of the output format (at most two channels, more
// are mixed down; frames at another rate are resampled). The compressed input is pulled through an
// input block, as much as the output buffer wants.

#include "Platform/AudioCompressedBuffer.h"
#include "Platform/AudioFormat.h"
#include "Platform/PCMBuffer.h"

#include <QByteArray>

#include <functional>
#include <memory>

class AudioConverter {
public:
    enum class InputStatus { haveData, noDataNow, endOfStream };
    enum class OutputStatus { haveData, inputRanDry, endOfStream, error };
    // Asked for more input: sets the status and answers a buffer when it has data.
    using InputBlock = std::function<const AudioCompressedBuffer *(InputStatus &status)>;

    // Absent when no decoder reads the input format or the output is not float PCM.
    [[nodiscard]] static std::unique_ptr<AudioConverter> make(const AudioFormat &input, const AudioFormat &output);
    ~AudioConverter();
    AudioConverter(const AudioConverter &) = delete;
    AudioConverter &operator=(const AudioConverter &) = delete;

    // The decoder's setup from the stream's headers (empty for none); set before converting.
    void setMagicCookie(const QByteArray &cookie);

    // Fills the buffer from its start: haveData when it is full and more may follow, inputRanDry
    // when the input has nothing more for now, endOfStream once all is drained after the input
    // said so. Damaged packets are skipped.
    OutputStatus convert(PCMBuffer &output, const InputBlock &input);

private:
    struct Private;
    explicit AudioConverter(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};
