/*
 * Listens to a station without playing it, decodes the raw stream into samples and asks the
 * recognition service what was heard. The engine's raw events feed a decoder, whose PCM output
 * goes into a shared RecognitionSamples. Once listening has stopped, the samples' window and rate
 * go to the service. This thread waits at each stage by turning the event loop, and the answer's
 * kind decides the exit status.
 */
#include "Velumora/App/SelfTests/RecognitionProbe.h"

#include "Platform/UserDefaults.h"
#include "Velumora/App/SelfTests/ProbeSettings.h"
#include "Velumora/App/SelfTests/RecognitionSamples.h"
#include "Velumora/Audio/RadioEngine.h"
#include "Velumora/Audio/StreamDecoder.h"
#include "Velumora/Model/RecognitionResult.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"
#include "Velumora/System/RecognitionService.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/Overloaded.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <cmath>
#include <memory>

namespace {

// Turns the event loop until the condition holds or the time is over. It does not say which of the
// two ended it, so callers look at the state themselves.
template <typename Condition>
void turnUntil(Condition done, qint64 ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A missing address prints as "-"; one that is there loses any user name and password first.
QString address(const std::optional<QUrl> &url)
{
    return url ? EventLogModel::withoutCredentials(url->toString(QUrl::FullyEncoded)) : QStringLiteral("-");
}

} // namespace

std::optional<Station> RecognitionProbe::station(const QString &stationID, const StationCatalog &catalog)
{
    // The catalog comes first, so text that is a known ID is not tried as an address.
    if (std::optional<Station> station = catalog.station(stationID))
        return station;
    const std::optional<QUrl> url = Station::parseAddress(stationID);
    // Text that parses but has no scheme is refused, so a mistyped ID ends as "No station" instead
    // of being played as an address.
    if (!url || url->scheme().isEmpty())
        return std::nullopt;
    Station made;
    made.id = QStringLiteral("url");
    // An address without a host still needs a name to print, hence the fixed one.
    made.name = url->host().isEmpty() ? QStringLiteral("Stream") : url->host();
    made.streams = {*url};
    return made;
}

int RecognitionProbe::run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out)
{
    return run(stationID, seconds, catalog, out, Settings());
}

int RecognitionProbe::run(const QString &stationID, double seconds, const StationCatalog &catalog, QTextStream &out,
                          Settings settings)
{
    // Checked before any settings are made, so an unknown station costs no folder and no
    // connection.
    const std::optional<Station> found = station(stationID, catalog);
    if (!found) {
        out << "No station " << stationID << '\n';
        return 1;
    }
    const std::unique_ptr<ProbeSettings> suite =
        ProbeSettings::copying(QStringLiteral("velumora.probe-recognition"), UserDefaults::suitePath(), out);
    if (!suite)
        return 1;
    out << "Program: " << AppIdentity::identifier << '\n';

    // Shared by the decoder's callback and this function, which reads it after listening.
    auto samples = std::make_shared<RecognitionSamples>();
    RadioEngine engine(true); // connects and delivers raw events, plays nothing
    engine.setOnTrack([&out](const std::optional<TrackInfo> &track) {
        out << "Station's title: " << (track ? track->display() : QStringLiteral("none")) << '\n';
        out.flush();
    });
    // On the engine's queue only.
    auto decoder = std::make_shared<std::unique_ptr<StreamDecoder>>();
    // A stream event has to come before its audio: it makes the decoder and connects the output
    // before any bytes are fed. Other events fall to the last, empty handler.
    engine.setOnRaw([decoder, samples](const RadioEngine::RawEvent &event) {
        std::visit(Overloaded{[&](const RadioEngineReports::RawStream &stream) {
                                  // Each new stream replaces the decoder, while the samples carry
                                  // on. If none can be made for the codec, the pointer is null and
                                  // audio is dropped until the next stream event.
                                  auto made = StreamDecoder::make(stream.codec);
                                  *decoder = made ? std::move(*made) : nullptr;
                                  if (*decoder)
                                      (*decoder)->onPCM = [samples](const PCMBufferRef &buffer) { samples->append(buffer); };
                              },
                              [&](const RadioEngineReports::RawAudio &audio) {
                                  if (*decoder)
                                      (void)(*decoder)->feed(audio.bytes);
                              },
                              [](const auto &) {}},
                   event);
    });
    // The printed time is cut to whole seconds but the wait is not: 7.5 prints as 7 and listens
    // for 7500 ms.
    out << "Listening to " << found->name << " for " << qint64(seconds) << " s, silently\n";
    out.flush();
    engine.play(*found);
    // The condition never holds, so this lasts the full time while the engine's events are
    // handled.
    turnUntil([] { return false; }, qint64(seconds * 1000));
    engine.stop();
    // Both callbacks are taken off before the samples are read; the title callback also refers to
    // the output stream.
    engine.setOnRaw({});
    engine.setOnTrack({});

    const RecognitionSamples::Heard heard = samples->heard();
    out << "Decoded " << QString::asprintf("%.1f", heard.decodedSeconds) << " s at " << qint64(heard.sampleRate) << " Hz\n";
    // Without enough sound the service is not asked at all.
    if (!heard.isEnough()) {
        out << "Too little sound\n";
        return 1;
    }

    RecognitionService service(RecognitionService::withSettings(*suite->defaults(), RecognitionService::Options()));
    // The outcome of this wait is not checked. The request is made either way, and the service's
    // answer tells what came of it.
    turnUntil([&service] { return service.isConfigured(); }, settings.tokenWait.count());
    std::optional<RecognitionResult> answer;
    service.recognize(heard.window, heard.sampleRate, [&answer](const RecognitionResult &result) { answer = result; });
    turnUntil([&answer] { return answer.has_value(); }, settings.answerWait.count());
    if (!answer) {
        // Whole seconds by integer division: a wait of 45500 ms would print as 45.
        out << "Recognition: no answer in " << settings.answerWait.count() / 1000 << " s\n";
        return 1;
    }
    // A match and a plain "no match" both return 0, since either shows that the service answered a
    // proper request. The other kinds return 1.
    switch (answer->kind()) {
    case RecognitionResult::found: {
        const RecognizedSong &song = *answer->song();
        out << "Recognition: " << song.track.display() << '\n';
        // The details are optional even for a match, so a song without them prints "-" for both
        // addresses.
        out << "  artwork " << address(song.details ? song.details->artwork : std::nullopt) << '\n';
        out << "  Apple Music " << address(song.details ? song.details->appleMusic : std::nullopt) << '\n';
        return 0;
    }
    case RecognitionResult::notFound:
        out << "Recognition: no match (the service works)\n";
        return 0;
    case RecognitionResult::noSound:
        out << "Recognition: too little sound\n";
        return 1;
    case RecognitionResult::failed:
        out << "Recognition failed: " << answer->message() << " (" << answer->details().value_or(QStringLiteral("-")) << ")\n";
        return 1;
    case RecognitionResult::notAllowed:
        // A refusal carries no message of its own, only what the service answered.
        out << "Recognition refuses: " << answer->details().value_or(QStringLiteral("-")) << '\n';
        return 1;
    }
    // Reached only by a kind not listed above, which counts as a failure.
    return 1;
}
