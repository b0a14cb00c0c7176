#pragma once

// The model's stream tester through the engine's probe: each test runs the probe on a queue of its
// own (".check"), so that the probe blocks that queue and never the main thread; dropping the run
// cancels the probe and joins the queue.

#include "Velumora/Audio/StreamProbe.h"
#include "Velumora/Model/Ports/StreamTester.h"

#include <memory>

class EngineParts;

class ProbeStreamTester final : public StreamTester {
public:
    // The program's parts and the probe's own time-out unless a test brings others.
    explicit ProbeStreamTester(std::shared_ptr<EngineParts> parts = nullptr, StreamProbe::Settings settings = {});

    [[nodiscard]] std::unique_ptr<Run> start(const QUrl &url, double seconds, Done done) override;

    // The probe's result as the model reads it.
    [[nodiscard]] static Outcome outcome(const StreamProbe::Result &result);

private:
    const std::shared_ptr<EngineParts> m_parts;
    const StreamProbe::Settings m_settings;
};
