#include "Velumora/App/Adapters/ProbeStreamTester.h"

#include "Platform/SerialQueue.h"
#include "Velumora/Audio/StandardEngineParts.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Localization.h"

#include <QMetaObject>
#include <QObject>

namespace {

class ProbeRun final : public StreamTester::Run {
public:
    ProbeRun() : m_cancel(std::make_shared<StreamProbe::Cancel>()), m_queue(std::make_unique<SerialQueue>(AppIdentity::qualified(".check"))) {}
    ~ProbeRun() override
    {
        // The probe wakes, lets go of its connection and returns; the queue then joins. The answer
        // it may have posted goes with the receiver.
        m_cancel->cancel();
        m_queue.reset();
        m_receiver.reset();
    }
    ProbeRun(const ProbeRun &) = delete;
    ProbeRun &operator=(const ProbeRun &) = delete;

    void start(const QUrl &url, double seconds, std::shared_ptr<EngineParts> parts, StreamProbe::Settings settings,
               StreamTester::Done done)
    {
        settings.cancel = m_cancel;
        QObject *receiver = m_receiver.get();
        m_queue->async([=, parts = std::move(parts), done = std::move(done)] {
            const StreamProbe::Result result = StreamProbe::run(url, seconds, 0, parts, settings);
            if (settings.cancel->isCancelled())
                return;
            // Back on the receiver's thread; never once the run is gone.
            QMetaObject::invokeMethod(
                receiver,
                [done, outcome = ProbeStreamTester::outcome(result)] {
                    if (done)
                        done(outcome);
                },
                Qt::QueuedConnection);
        });
    }

private:
    const std::shared_ptr<StreamProbe::Cancel> m_cancel;
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>(); // the caller's thread
    std::unique_ptr<SerialQueue> m_queue; // runs the blocking probe
};

} // namespace

ProbeStreamTester::ProbeStreamTester(std::shared_ptr<EngineParts> parts, StreamProbe::Settings settings)
    : m_parts(parts ? std::move(parts) : std::make_shared<StandardEngineParts>()), m_settings(std::move(settings))
{
}

std::unique_ptr<StreamTester::Run> ProbeStreamTester::start(const QUrl &url, double seconds, Done done)
{
    auto run = std::make_unique<ProbeRun>();
    run->start(url, seconds, m_parts, m_settings, std::move(done));
    return run;
}

StreamTester::Outcome ProbeStreamTester::outcome(const StreamProbe::Result &result)
{
    Outcome outcome;
    outcome.decodedSeconds = result.decodedSeconds;
    outcome.error = result.error;
    // The test's own English words are the self tests'; the listener reads them in the interface's language.
    if (result.error == QLatin1String(StreamProbe::timedOut))
        outcome.error = Localization::text("Сервер не відповідає");
    else if (result.error == QLatin1String(StreamProbe::closedByServer))
        outcome.error = Localization::text("Сервер закрив з’єднання");
    outcome.format = result.format;
    outcome.bitrate = result.bitrate;
    outcome.serverName = result.serverName;
    return outcome;
}
