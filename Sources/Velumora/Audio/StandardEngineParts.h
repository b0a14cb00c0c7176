#pragma once

// The program's own pieces behind the engine and the probe: the stream connection and the HLS
// client, the decoder, the audio output, logind's wake signal and the system's network state.

#include "Velumora/Audio/EngineParts.h"

#include <QDBusConnection>

#include <optional>

class StandardEngineParts final : public EngineParts {
public:
    // The wake signal is read from the given bus; the system bus unless a test brings its own.
    StandardEngineParts() = default;
    explicit StandardEngineParts(const QDBusConnection &sleepBus);

    [[nodiscard]] std::unique_ptr<AudioSource> openStream(const QUrl &url, const QString &userAgent, SerialQueue &queue,
                                                          SourceCallback onEvent, LogCallback onLog) override;
    [[nodiscard]] std::unique_ptr<AudioSource> openHLS(const QUrl &url, const QString &text, const QString &userAgent,
                                                       SerialQueue &queue, SourceCallback onEvent) override;
    [[nodiscard]] Expected<std::unique_ptr<Decoder>, StreamError> makeDecoder(StreamCodec codec, Output *output,
                                                                              DecodedCallback onDecoded) override;
    [[nodiscard]] std::unique_ptr<Output> makeOutput() override;
    [[nodiscard]] std::unique_ptr<QObject> watchWake(QObject *context, std::function<void()> onWake) override;
    [[nodiscard]] std::unique_ptr<NetworkWatcher> watchNetwork() override;

private:
    std::optional<QDBusConnection> m_sleepBus; // none: the system bus, reached when first watched
};
