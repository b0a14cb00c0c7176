/*
 * Supplies the engine with its working parts: network sources, decoders, the sound output and the
 * watchers for wake and network. The factory methods hand their arguments on to the classes that
 * do the work and give the caller ownership of what they return. GraphOutput fits AudioOutput to
 * the interface the engine expects from an output.
 */
#include "Velumora/Audio/StandardEngineParts.h"

#include "Platform/NetworkWatcher.h"
#include "Platform/SleepWatcher.h"
#include "Velumora/Audio/AudioOutput.h"
#include "Velumora/Audio/StreamDecoding.h"
#include "Velumora/Audio/StreamSources.h"
#include "VelumoraCore/Localization.h"

namespace {

// Holds the AudioOutput by value, so the pointer from audioOutput is valid only as long as this
// object lives.
class GraphOutput final : public EngineParts::Output {
public:
    [[nodiscard]] Expected<Prepared, StreamError> enqueue(const PCMBufferRef &buffer) override
    {
        // The output is prepared for the buffer's own format before the buffer is scheduled. If
        // that fails, the buffer is not scheduled, and the caller gets a sentence for the listener
        // with the underlying message as detail.
        const auto prepared = m_output.prepare(buffer->format());
        if (!prepared)
            return Unexpected(StreamError{.description = Localization::text("Звуковий сервер недоступний"), .detail = prepared.error().message});
        m_output.schedule(buffer);
        return *prepared == AudioOutput::Prepared::renewed ? Prepared::renewed : Prepared::kept;
    }
    void play() override { m_output.play(); }
    void pause() override { m_output.pause(); }
    void reset() override { m_output.reset(); }
    void stop() override { m_output.stop(); }
    [[nodiscard]] double queuedSeconds() const override { return m_output.queuedSeconds(); }
    void setDevice(const std::optional<OutputDevice> &device) override { m_output.setDevice(device); }
    [[nodiscard]] AudioOutput *audioOutput() override { return &m_output; }

private:
    AudioOutput m_output;
};

} // namespace

StandardEngineParts::StandardEngineParts(const QDBusConnection &sleepBus) : m_sleepBus(sleepBus) {}

std::unique_ptr<AudioSource> StandardEngineParts::openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                                             SourceCallback onEvent, LogCallback onLog)
{
    return StreamSources::openStream(url, userAgent, queue, std::move(onEvent), std::move(onLog));
}

// Takes the playlist's text along with its address, the two things that SourceEvent::HLSPlaylist
// carries.
std::unique_ptr<AudioSource> StandardEngineParts::openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                                          SerialQueue &queue, SourceCallback onEvent)
{
    return StreamSources::openHLS(url, text, userAgent, queue, std::move(onEvent));
}

// The decoder's output is passed as a plain pointer and stays the caller's. A failure comes back
// as a StreamError in the result.
Expected<std::unique_ptr<EngineParts::Decoder>, StreamError> StandardEngineParts::makeDecoder(StreamCodec codec,
                                                                                             Output *output,
                                                                                             DecodedCallback onDecoded)
{
    return StreamDecoding::makeDecoder(codec, output, std::move(onDecoded));
}

std::unique_ptr<EngineParts::Output> StandardEngineParts::makeOutput()
{
    return std::make_unique<GraphOutput>();
}

std::unique_ptr<QObject> StandardEngineParts::watchWake(QObject *context, std::function<void()> onWake)
{
    // The system bus serves when no other was given to the constructor. value_or evaluates its
    // argument either way, so the system bus is asked for even when another is used.
    return std::make_unique<SleepWatcher>(m_sleepBus.value_or(QDBusConnection::systemBus()), std::move(onWake), context);
}

std::unique_ptr<NetworkWatcher> StandardEngineParts::watchNetwork()
{
    return NetworkWatcher::system();
}
