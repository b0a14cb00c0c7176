/*
 * Turns a command line into one self test and runs it. requested checks for --diagnose, then goes
 * through a table of rows whose functions read the words after an option and capture them in a
 * Request; runInEnglish runs that Request, and the number it returns is the exit status.
 * runIfRequested does this for the whole process, making the application object and ending with
 * that status, while run writes to the caller's stream and returns. The output and switching
 * probes, the readers of number words and the stream report that the catalog probe shares are here
 * as well.
 */
#include "Velumora/App/SelfTests/Diagnostics.h"

#include "Velumora/App/SelfTests/ArtworkProbe.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"
#include "Velumora/App/SelfTests/HotKeyProbe.h"
#include "Velumora/App/Shell/InterfaceLanguage.h"
#include "Velumora/App/SelfTests/LibraryProbe.h"
#include "Velumora/App/SelfTests/LogoProbe.h"
#include "Velumora/App/SelfTests/ModelProbes.h"
#include "Velumora/App/SelfTests/NowPlayingProbe.h"
#include "Velumora/App/SelfTests/PrintableLines.h"
#include "Velumora/App/SelfTests/RadioBrowserProbe.h"
#include "Velumora/App/SelfTests/RecognitionProbe.h"
#include "Velumora/App/SelfTests/RecordingProbe.h"
#include "Velumora/App/SelfTests/EngineProbe.h"
#include "Velumora/App/SelfTests/SwitchingProbe.h"
#include "Velumora/App/SelfTests/WidgetProbe.h"
#include "Velumora/Audio/AudioDevices.h"
#include "Velumora/Audio/AudioOutput.h"
#include "Velumora/Model/ViewModels/EventLogModel.h"
#include "VelumoraCore/AppIdentity.h"
#include "VelumoraCore/BuildInfo.h"
#include "VelumoraCore/EqualizerPreset.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Recording/RecordingFormat.h"
#include "VelumoraCore/Station.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The format both output probes play: float, one plane per channel, 44.1 kHz stereo.
std::optional<AudioFormat> probeFormat()
{
    // Both callers end with status 1 when this is empty.
    return AudioFormat::pcm(44100, 2);
}

// A buffer of silence: made buffers hold whatever the memory held, which could be NaN.
PCMBufferRef silentBuffer(const AudioFormat &format, quint32 frames)
{
    PCMBufferRef buffer = PCMBuffer::make(format, frames);
    if (!buffer)
        return nullptr;
    // The count is widened before the multiplication, so frames times stride cannot wrap at 32
    // bits. The frame length is not touched here: probeOutputs sets it before it schedules the
    // buffer.
    for (quint32 plane = 0; plane < buffer->bufferCount(); ++plane)
        std::fill_n(buffer->floatChannelData(plane), std::size_t(frames) * buffer->stride(), 0.0F);
    return buffer;
}

// How long a device switch is given before the graph is looked at.
constexpr std::chrono::milliseconds settle{300};

// The switching rounds against the program's output graph.
class OutputTarget final : public SwitchingProbe::Target {
public:
    OutputTarget(AudioOutput &output, AudioFormat format) : m_output(output), m_format(std::move(format)) {}
    [[nodiscard]] PCMBufferRef makeBuffer(quint32 frames) override { return silentBuffer(m_format, frames); }
    void schedule(const PCMBufferRef &buffer) override { m_output.schedule(buffer); }
    void play() override { m_output.play(); }
    void reset() override { m_output.reset(); }
    // Only the act of reading the meter matters here, as a view would while it draws; the levels
    // are dropped.
    void draw(double time) override { (void)m_output.meter().levels(time); }
    void stop() override { m_output.stop(); }

private:
    // Borrowed, so the output must outlive this target. probeSwitching declares the output first
    // and, after a hung round, gives up both together.
    AudioOutput &m_output;
    const AudioFormat m_format;
};

// The words that follow the first occurrence of an option, or none when it is absent.
std::optional<QStringList> wordsAfter(const QStringList &arguments, const QString &option)
{
    // indexOf compares whole words, so --probe-record does not match --probe-record-split. An
    // option that comes last gives an empty list, which is not the same as no list: rows that need
    // no words still run.
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return std::nullopt;
    return arguments.mid(at + 1);
}

// A self test that only reports a word it cannot take.
Diagnostics::Request refusal(const QString &option, const QString &error)
{
    // A word that cannot be taken still makes a request, so the process reports the error and ends
    // with 1 instead of going on as if no self test had been asked for.
    return {option, {QStringLiteral("error")}, [error](QTextStream &out) {
                out << error << '\n';
                return 1;
            }};
}

QString number(double value)
{
    // The shortest digits that read back as the same double: 5.0 becomes 5, and 0.1 stays 0.1.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A FORMAT word: a format's name, anything else or none the stream's own.
RecordingFormat recordingFormat(const QStringList &words, qsizetype index)
{
    // value gives an empty string past the end of the list, so a missing word needs no check of
    // its own.
    return RecordingFormats::fromRawValue(words.value(index)).value_or(RecordingFormat::original);
}

// One row of the option table: the option, and the request its words make, or none when they
// are not enough for it to run.
struct Row {
    const char *option;
    // No value when required words are missing or an address does not parse, and requested then
    // tries the next row; a refusal when a number word cannot be taken; else the test itself.
    std::function<std::optional<Diagnostics::Request>(const QString &option, const QStringList &words)> make;
};

const QList<Row> &rows()
{
    // Built on the first call and kept. The row functions capture nothing, so what a test needs
    // from the command line travels inside its request.
    static const QList<Row> table{
        {"--probe-stream",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             if (words.isEmpty())
                 return std::nullopt;
             const std::optional<QUrl> address = Station::parseAddress(words.first());
             if (!address)
                 return std::nullopt;
             // Word 0 is the address and word 1 the seconds. With no second word, or one such as
             // abc, the test gets 5; with inf the request becomes a refusal.
             const auto duration = Diagnostics::seconds(words, 1, 5);
             if (!duration)
                 return refusal(option, duration.error());
             // In the same encoding as printProbe uses for the address it compares with this
             // label; in another one, equal addresses could look different and print a needless
             // stream line.
             const QString label = address->toString(QUrl::FullyEncoded);
             // The address, label and duration are captured by value, because the request runs
             // after this function and its words are gone.
             return Diagnostics::Request{option, {label, number(*duration)}, [address = *address, label, duration = *duration](QTextStream &out) {
                                             const StreamProbe::Result result = StreamProbe::run(address, duration, 0);
                                             Diagnostics::printProbe(result, label, out);
                                             return Diagnostics::passes(result) ? 0 : 1;
                                         }};
         }},
        {"--probe-engine",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             if (words.isEmpty())
                 return std::nullopt;
             const auto duration = Diagnostics::seconds(words, 1, 12);
             if (!duration)
                 return refusal(option, duration.error());
             return Diagnostics::Request{option, {words.first(), number(*duration)},
                                         [station = words.first(), duration = *duration](QTextStream &out) {
                                             return Diagnostics::probeEngine(station, duration, out);
                                         }};
         }},
        {"--probe-catalog",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             // No word is required here, so the seconds come first: --probe-catalog alone gives
             // each address 3 seconds.
             const auto duration = Diagnostics::seconds(words, 0, 3);
             if (!duration)
                 return refusal(option, duration.error());
             return Diagnostics::Request{option, {number(*duration)},
                                         [duration = *duration](QTextStream &out) { return Diagnostics::probeCatalog(duration, out); }};
         }},
        {"--probe-search",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             if (words.isEmpty())
                 return std::nullopt;
             // The catalog is loaded inside the run, so recognising the option reads no catalog
             // file.
             return Diagnostics::Request{option, {words.first()}, [query = words.first()](QTextStream &out) {
                                             return ModelProbes::search(query, CatalogProbe::catalog(), out);
                                         }};
         }},
        {"--probe-record",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             // The seconds have a fallback, yet their word cannot be left out, because the folder
             // stands after it. In "one x /tmp/out" the x reads as 20 seconds, /tmp/out is the
             // folder, and the missing fourth word gives the stream's own format.
             if (words.size() < 3)
                 return std::nullopt;
             const auto duration = Diagnostics::seconds(words, 1, 20);
             if (!duration)
                 return refusal(option, duration.error());
             const RecordingFormat format = recordingFormat(words, 3);
             return Diagnostics::Request{option, {words.at(0), number(*duration), words.at(2), RecordingFormats::rawValue(format)},
                                         [station = words.at(0), duration = *duration, folder = words.at(2), format](QTextStream &out) {
                                             return RecordingProbe::record(station, duration, folder, format, CatalogProbe::catalog(), out);
                                         }};
         }},
        {"--probe-record-split",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             if (words.isEmpty())
                 return std::nullopt;
             const RecordingFormat format = recordingFormat(words, 1);
             return Diagnostics::Request{option, {words.first(), RecordingFormats::rawValue(format)},
                                         [folder = words.first(), format](QTextStream &out) {
                                             return RecordingProbe::recordSplit(folder, format, out);
                                         }};
         }},
        {"--probe-outputs",
         [](const QString &option, const QStringList &) -> std::optional<Diagnostics::Request> {
             return Diagnostics::Request{option, {}, [](QTextStream &out) { return Diagnostics::probeOutputs(out); }};
         }},
        {"--probe-hotkeys",
         [](const QString &option, const QStringList &) -> std::optional<Diagnostics::Request> {
             return Diagnostics::Request{option, {}, [](QTextStream &out) { return HotKeyProbe::run(out); }};
         }},
        {"--probe-now-playing",
         [](const QString &option, const QStringList &) -> std::optional<Diagnostics::Request> {
             // The closing true marks a test that draws pictures: runIfRequested then makes a
             // QGuiApplication on the offscreen platform.
             return Diagnostics::Request{option, {}, [](QTextStream &out) { return NowPlayingProbe::run(CatalogProbe::catalog(), out); }, true};
         }},
        {"--probe-recognition",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             if (words.isEmpty())
                 return std::nullopt;
             const auto duration = Diagnostics::seconds(words, 1, 15);
             if (!duration)
                 return refusal(option, duration.error());
             return Diagnostics::Request{option, {words.first(), number(*duration)},
                                         [station = words.first(), duration = *duration](QTextStream &out) {
                                             return RecognitionProbe::run(station, duration, CatalogProbe::catalog(), out);
                                         }};
         }},
        {"--probe-artwork",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             // Only the first two words are taken, so an artist or a title with spaces must be
             // quoted in the shell to arrive as one word.
             if (words.size() < 2)
                 return std::nullopt;
             return Diagnostics::Request{option, {words[0], words[1]}, [artist = words[0], title = words[1]](QTextStream &out) {
                                             return ArtworkProbe::run(artist, title, out);
                                         }};
         }},
        {"--probe-logos",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             const auto read = Diagnostics::count(words, 0, 40);
             if (!read)
                 return refusal(option, read.error());
             const qint64 count = *read;
             return Diagnostics::Request{option, {QString::number(count)},
                                         [count](QTextStream &out) { return LogoProbe::run(count, CatalogProbe::catalog(), out); }, true};
         }},
        {"--probe-sleep-timer",
         [](const QString &option, const QStringList &) -> std::optional<Diagnostics::Request> {
             return Diagnostics::Request{option, {}, [](QTextStream &out) { return ModelProbes::sleepTimer(CatalogProbe::catalog(), out); }};
         }},
        {"--probe-switching",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             const auto read = Diagnostics::count(words, 0, 400);
             if (!read)
                 return refusal(option, read.error());
             const qint64 rounds = *read;
             return Diagnostics::Request{option, {QString::number(rounds)},
                                         [rounds](QTextStream &out) { return Diagnostics::probeSwitching(rounds, out); }};
         }},
        {"--probe-widget",
         [](const QString &option, const QStringList &) -> std::optional<Diagnostics::Request> {
             return Diagnostics::Request{option, {}, [](QTextStream &out) { return WidgetProbe::run(CatalogProbe::catalog(), out); }, true};
         }},
        {"--probe-library",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             if (words.isEmpty())
                 return std::nullopt;
             return Diagnostics::Request{option, {words.first()}, [folder = words.first()](QTextStream &out) {
                                             return LibraryProbe::run(folder, CatalogProbe::catalog(), out);
                                         }};
         }},
        {"--probe-radio-browser",
         [](const QString &option, const QStringList &words) -> std::optional<Diagnostics::Request> {
             // Without a word the query is empty, and the test still runs with it.
             const QString query = words.value(0);
             return Diagnostics::Request{option, {query}, [query](QTextStream &out) { return RadioBrowserProbe::run(query, out); }};
         }},
    };
    return table;
}

} // namespace

int Diagnostics::runInEnglish(const Request &request, QTextStream &out)
{
    // The self tests speak English, whatever the listener's language: the texts they print that a
    // listener would read (a stream's failure) come from the English translations.
    const QString language = Localization::installed();
    Localization::install(QStringLiteral("en"));
    const int status = request.run(out);
    // This matters to callers of run, which go on afterwards in the listener's language;
    // runIfRequested ends the process next.
    Localization::install(language);
    return status;
}

// Returns only when no self test is asked for. It makes an application object of its own, and Qt
// allows one at a time, so it has to be called before the program makes its own.
void Diagnostics::runIfRequested(int &argc, char **argv)
{
    QStringList arguments;
    // Read by hand, since QCoreApplication::arguments needs an application object, and which kind
    // to make depends on the request.
    for (int k = 0; k < argc; ++k)
        arguments.append(QString::fromLocal8Bit(argv[k]));
    const std::optional<Request> request = requested(arguments);
    if (!request)
        return;
    // Pictures need no screen: a self test runs the same with or without a display.
    if (request->drawsPictures)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after QT_QPA_PLATFORM is set, because QGuiApplication picks its platform plugin while
    // it is constructed. Tests without pictures get a QCoreApplication, which loads no such
    // plugin.
    const std::unique_ptr<QCoreApplication> application =
        request->drawsPictures ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The program's own folders, as the program names them.
    QCoreApplication::setApplicationName(QLatin1String(AppIdentity::name));
    QFile standardOutput;
    if (!standardOutput.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        std::exit(1);
    PrintableLines printed(standardOutput);
    QTextStream out(&printed);
    const int status = runInEnglish(*request, out);
    // std::exit does not destroy local objects, so nothing is flushed by a destructor. The text is
    // pushed down layer by layer: the stream into the line filter, the filter into the file, the
    // file to standard output. In another order, text still held by an upper layer would be lost.
    out.flush();
    printed.close();
    standardOutput.flush();
    std::exit(status);
}

// For callers that already have an application object: none is made, drawsPictures is not looked
// at, and the process goes on. An empty result means that no self test was asked for, which a
// status of 0 could not tell from a passed one.
std::optional<int> Diagnostics::run(const QStringList &arguments, QTextStream &out)
{
    if (const std::optional<Request> request = requested(arguments)) {
        const int status = runInEnglish(*request, out);
        out.flush();
        return status;
    }
    return std::nullopt;
}

std::optional<Diagnostics::Request> Diagnostics::requested(const QStringList &arguments)
{
    const QString diagnose = QStringLiteral("--diagnose");
    // Checked before the table and anywhere in the list, so it wins over a probe option beside it;
    // the words after it are ignored.
    if (arguments.contains(diagnose))
        return Request{diagnose, {}, [](QTextStream &out) { return Diagnostics::diagnose(out); }};
    // The order of the table, not of the command line, decides between several options. A row that
    // makes no request is passed over, so --probe-stream without an address counts as no self test
    // unless another row matches.
    for (const Row &row : rows()) {
        const QString option = QLatin1String(row.option);
        if (const std::optional<QStringList> words = wordsAfter(arguments, option))
            if (std::optional<Request> request = row.make(option, *words))
                return request;
    }
    return std::nullopt;
}

int Diagnostics::diagnose(QTextStream &out)
{
    // Read as the program reads it: the built-in one, never the probes' test catalog.
    const StationCatalog catalog = StationCatalog::load(QLatin1String(StationCatalog::resourcePath)).value_or(StationCatalog());
    const QString language =
        InterfaceLanguage::resolve(std::nullopt, QLocale::system().uiLanguages(), InterfaceLanguage::codes());
    out << "Velumora: " << BuildInfo::fromInfoDictionary(BuildInfo::mainInfoDictionary()).label() << '\n';
    out << "Bundle: " << AppIdentity::identifier << '\n';
    out << "Language: " << (language.isEmpty() ? QStringLiteral("none") : language) << '\n';
    out << "Linux: " << QSysInfo::prettyProductName() << ", kernel " << QSysInfo::kernelVersion() << '\n';
    // A catalog that did not load shows as 0 stations, and the status is still 0: this is a
    // report, not a test.
    out << "Catalog: " << catalog.stations().size() << " stations\n";
    return 0;
}

int Diagnostics::probeEngine(const QString &stationID, double seconds, QTextStream &out)
{
    // The probes' catalog, so the variable that CatalogProbe reads can put a test catalog in place
    // of the built-in one; stationID is looked up in whichever was loaded.
    return EngineProbe::run(stationID, seconds, CatalogProbe::catalog(), out);
}

int Diagnostics::probeCatalog(double seconds, QTextStream &out)
{
    return CatalogProbe::run(CatalogProbe::catalog(), seconds, out);
}

// Lists the outputs, then plays silence while it switches the graph to each device in turn and
// finally back to the system's output. Status 1 when the format cannot be made, the engine does
// not start or a switch fails.
int Diagnostics::probeOutputs(QTextStream &out)
{
    const std::optional<quint32> systemOutput = AudioDevices::defaultOutputID();
    // No default output and a default output without a name both print as none.
    const std::optional<QString> systemName =
        systemOutput ? AudioDevices::string(*systemOutput, AudioDevices::Property::name) : std::nullopt;
    out << "System output: " << systemName.value_or(QStringLiteral("none")) << '\n';
    // Taken once: the length of the silence and the switches both go by this list, so a device
    // that appears later is not tried.
    const QList<OutputDevice> devices = AudioDevices::outputs();
    for (const OutputDevice &device : devices)
        out << (device.isAirPlay ? "AirPlay " : "") << device.name << QStringLiteral(" \u2014 ") << device.id << " ["
            << device.symbol() << "]\n";
    // The list is out before any audio starts, so it can be read even if the engine then fails or
    // stalls.
    out.flush();

    const std::optional<AudioFormat> format = probeFormat();
    if (!format)
        return 1;
    AudioOutput output;
    const std::optional<EqualizerPreset> rock = EqualizerPreset::preset(QStringLiteral("rock"));
    // The preset's gains are copied into a list of floats, which is what setEqualizer takes; if
    // there is no such preset, it is given none.
    output.setEqualizer(rock ? std::optional<QList<float>>(QList<float>(rock->gains().begin(), rock->gains().end())) : std::nullopt);
    output.setFadeFactor(0.5F); // the mixer plays at the user volume (1) times this
    const auto prepared = output.prepare(*format);
    if (!prepared) {
        out << "FAIL engine does not start: " << prepared.error().message << '\n';
        return 1;
    }
    // The graph holds a stream of the sound server only while it has audio to play: silence
    // keeps one there for every switch.
    const auto seconds = quint32(2 + settle.count() * (devices.size() + 1) / 1000);
    // The seconds are 2 plus one settle for each listed device and one for the way back, in whole
    // numbers: 3 devices give 2 + 300 * 4 / 1000 = 3 s of silence for 1.2 s of waits. If no buffer
    // can be made, the switches are still tried, with nothing scheduled.
    if (const PCMBufferRef silence = silentBuffer(*format, quint32(format->sampleRate()) * seconds)) {
        // silentBuffer filled the samples but left the length alone; this makes the whole capacity
        // count as audio.
        silence->setFrameLength(silence->frameCapacity());
        output.schedule(silence);
    }
    output.play();

    int failures = 0;
    // Call it right after a switch: it waits for the graph to settle, then looks once. The graph
    // must be running and on the expected device, and no current device reads as 0. Failures are
    // counted here, so callers only print what they get back.
    const auto check = [&](quint32 expected) {
        std::this_thread::sleep_for(settle);
        const quint32 current = output.graph().currentDevice().value_or(0);
        const bool running = output.graph().isRunning();
        const bool passed = running && current == expected;
        if (!passed)
            ++failures;
        return std::tuple(passed, current, running);
    };
    for (const OutputDevice &device : devices) {
        // Listed, but never switched to.
        if (device.isAirPlay)
            continue;
        output.setDevice(device);
        const auto [passed, current, running] = check(device.deviceID);
        out << (passed ? "OK  " : "FAIL") << ' ' << device.name << ": device " << current << ", running "
            << (running ? "true" : "false") << '\n';
        // Each result shows before the next switch begins its wait.
        out.flush();
    }
    output.setDevice(std::nullopt);
    // Asked for again, since the system's default may have changed since the listing at the top.
    // None reads as 0, as a missing current device does in check.
    const quint32 fallback = AudioDevices::defaultOutputID().value_or(0);
    const auto [passed, current, running] = check(fallback);
    out << (passed ? "OK  " : "FAIL") << " back to the system's output: device " << current << " of " << fallback
        << ", running " << (running ? "true" : "false") << '\n';
    output.stop();

    if (failures > 0) {
        out << failures << " failed\n";
        return 1;
    }
    out << "Outputs OK\n";
    return 0;
}

// Runs the rounds on a muted output: 0 when all are done, 1 when the output cannot start, 2 when
// the probe gives up on a round. The output, target and probe live on the heap so that the last
// case can leave them undestroyed.
int Diagnostics::probeSwitching(qint64 rounds, QTextStream &out)
{
    auto output = std::make_unique<AudioOutput>();
    output->setUserVolume(0); // nothing is heard
    const std::optional<AudioFormat> format = probeFormat();
    if (!format)
        return 1;
    const auto prepared = output->prepare(*format);
    if (!prepared) {
        out << "Engine: " << prepared.error().message << '\n';
        return 1;
    }
    // The target borrows the output, and the probe is made on the target. Declared in this order,
    // they are destroyed in reverse after a normal run, each before the one it was made from.
    auto target = std::make_unique<OutputTarget>(*output, *format);
    auto probe = std::make_unique<SwitchingProbe>(*target, rounds, SwitchingProbe::Settings{});
    if (probe->run(out) == SwitchingProbe::Outcome::done)
        return 0;
    // Nothing is stopped: the hung round keeps its graph until the process ends.
    (void)probe.release();
    (void)target.release();
    (void)output.release();
    // Kept apart from 1, which means here that no round was run.
    return 2;
}

// Both conditions count: a stream that decoded some audio and then failed does not pass, nor does
// one that ended without an error but gave no audio. The catalog probe counts its failures with
// this too.
bool Diagnostics::passes(const StreamProbe::Result &result)
{
    return result.decodedSeconds > 0 && !result.error;
}

namespace {

// A word in plain decimal notation (optional sign, fraction and exponent).
bool isDecimal(const QString &word)
{
    // Takes 5, -2, 1.5, 1., .5 and 1e3, but not a lone dot, 1,5 or 0x10. The words of infinity and
    // NaN do not match either, so isNotFinite looks for those by itself.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return decimal.match(word).hasMatch();
}

// A word meant as a number that no double holds: the words of infinity and NaN, or a decimal
// beyond a double's range (too small a number reads as 0, which is the number meant).
bool isNotFinite(const QString &word)
{
    // Anchored at both ends, so -INF and NaN match while a word that merely begins with inf does
    // not.
    static const QRegularExpression notFinite(QStringLiteral("^[+-]?(inf|infinity|nan)$"), QRegularExpression::CaseInsensitiveOption);
    if (notFinite.match(word).hasMatch())
        return true;
    if (!isDecimal(word))
        return false;
    bool ok = false;
    const double value = word.toDouble(&ok); // the C locale, whatever the user's
    return !std::isfinite(value) || (!ok && value != 0);
}

} // namespace

// Reads an optional word. A missing word, or one that is no number, gives the fallback; a number
// no double can hold gives an error; any other is held to the range, so -3 becomes 0. The fallback
// is returned unclamped, so callers have to pass one within the range.
Expected<double, QString> Diagnostics::seconds(const QStringList &words, qsizetype index, double fallback)
{
    if (index >= words.size())
        return fallback;
    const QString &word = words.at(index);
    // Has to come before the decimal test: inf is not a decimal and would silently become the
    // fallback, and 1e999 is one and would be clamped to the longest time.
    if (isNotFinite(word))
        return Unexpected(QStringLiteral("Not a number of seconds from 0 to %1: %2").arg(longestSeconds).arg(word));
    if (!isDecimal(word))
        return fallback;
    return std::clamp(word.toDouble(), 0.0, longestSeconds);
}

// Works like seconds, but takes only whole digits with an optional sign: 12 is read, while 1.5 and
// 1e3 give the fallback.
Expected<qint64, QString> Diagnostics::count(const QStringList &words, qsizetype index, qint64 fallback)
{
    qint64 value = fallback;
    if (index < words.size()) {
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        const QString &word = words.at(index);
        if (isNotFinite(word))
            return Unexpected(QStringLiteral("Not a whole number from 0 to %1: %2").arg(largestCount).arg(word));
        bool ok = false;
        // Twenty nines fit a double, so they are not refused above, but they overflow a qint64: ok
        // stays false and the fallback is kept.
        const qint64 read = whole.match(word).hasMatch() ? word.toLongLong(&ok) : 0; // not ok past the 64-bit range
        if (ok)
            value = read;
    }
    // Holds the fallback to the range as well, and turns -5 into 0.
    return std::clamp<qint64>(value, 0, largestCount);
}

void Diagnostics::printProbe(const StreamProbe::Result &result, const QString &label, QTextStream &out)
{
    // The report is read in terminals and pasted into bug reports: no address in it keeps its
    // user name or password.
    QString report;
    // The report is built whole in a string and filtered at the end, so addresses in the label,
    // the playlist, the notes and the error text all pass through the same step.
    QTextStream lines(&report);
    // Both words take four characters, so the labels line up in a long report.
    lines << (passes(result) ? "OK  " : "FAIL") << ' ' << label << '\n';
    if (!result.playlist.isEmpty()) {
        QStringList entries;
        for (const QUrl &entry : result.playlist)
            entries << entry.toString(QUrl::FullyEncoded);
        lines << QStringLiteral("     playlist \u2192 ") << entries.join(QStringLiteral(", ")) << '\n';
    }
    // Left out when the address played is the one in the label. The catalog probe puts the
    // station's ID before the address, so there the two differ and the line is printed.
    if (result.url.toString(QUrl::FullyEncoded) != label)
        lines << "     stream: " << result.url.toString(QUrl::FullyEncoded) << '\n';
    lines << "     answer: " << result.answer.value_or(QStringLiteral("none"))
        << ", type: " << result.contentType.value_or(QStringLiteral("none"))
        << ", bitrate: " << (result.bitrate ? QString::number(*result.bitrate) : QStringLiteral("?"))
        << ", name: " << result.serverName.value_or(QStringLiteral("none")) << '\n';
    // Rounded to one decimal for reading only: 0.04 s shows as 0.0, yet passes still counts it as
    // decoded audio.
    lines << "     format: " << result.format.value_or(QStringLiteral("unknown"))
        << ", decoded: " << QString::asprintf("%.1f", result.decodedSeconds) << " s\n";
    if (!result.titles.isEmpty())
        lines << "     titles: " << result.titles.join(QStringLiteral(" | ")) << '\n';
    for (const QString &note : result.notes)
        lines << "     note: " << note << '\n';
    if (result.error)
        lines << "     error: " << *result.error
              << (result.errorDetail.isEmpty() ? QString() : QStringLiteral(" (") + result.errorDetail + QLatin1Char(')')) << '\n';
    // The report has to be complete before it is split. The split drops the empty piece after the
    // last line break, and a note that contains a line break comes out as several lines, each
    // filtered by itself.
    lines.flush();
    for (const QString &line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << EventLogModel::withoutCredentials(line) << '\n';
}
