// The recognizer against a loopback HTTPS stand-in scripted as AudD, through the model: a match,
// no match, a refused token, a server error, a dropped connection, a stall and a garbled answer,
// each to its result, the model's trouble and its log line; the token reaches the stand-in and no
// log line. And the token in the secret store: kept there only, read at the next start, forgotten,
// refused when it cannot be one, and kept for the run only without a store. Each test runs in a
// process of its own (the Secret Service client keeps its first session bus for the process's life).

#include "Velumora/Model/RecognitionResultPrinter.h"
#include "Velumora/Model/TrackModelHarness.h"

#include "Platform/UserDefaults.h"
#include "Support/DBusSession.h"
#include "Support/HttpFixture.h"
#include "Support/PeerTools.h"
#include "Support/SecretServicePeer.h"
#include "Support/TestCertificates.h"
#include "Velumora/System/AudDBackend.h"
#include "Velumora/System/RecognitionError.h"
#include "Velumora/System/RecognitionService.h"

#include <QDirIterator>
#include <QtEndian>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Both makeService() and tokenItem() use this name, so the recognizer and the checks look at the
// same item of the store.
const QString secretService = QStringLiteral("org.velumora.Tests.recognition");
// TearDown() and the request line check search for the capital word in the middle, not for the
// whole token. A token without that word would leave them passing whatever the log holds.
const QString token = QStringLiteral("tok-SECRET-4f2a");

// The attributes the checks look the token up by. They leave out the "type" attribute that
// storeToken() adds to its item.
QMap<QString, QString> tokenItem()
{
    return {{QStringLiteral("server"), secretService}, {QStringLiteral("user"), QLatin1String(RecognitionService::tokenAccount)}};
}

// One part of a multipart form: its headers and its body.
struct FormPart {
    QByteArray headers;
    QByteArray body;
};

// Cuts a multipart body into its parts by walking from one delimiter to the next, keyed by the
// part's form name. Without a boundary in the Content-Type the map is empty, and value() then
// yields empty parts that fail the comparisons. Of two parts with one name the later one stays.
QMap<QByteArray, FormPart> formParts(const HttpFixture::Request &request)
{
    QMap<QByteArray, FormPart> parts;
    const QByteArray type = request.header("Content-Type").value_or(QByteArray());
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    // 9 is the length of "boundary=". The rest of the header is taken as the boundary, so it has
    // to be the last parameter.
    QByteArray boundary = type.mid(at + 9);
    // The boundary may stand in quotes, which are not part of the delimiter in the body: drop the
    // first and the last character.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QList<QByteArray> pieces = request.body.split('\n');
    (void)pieces;
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        const qsizetype start = from + delimiter.size();
        // The delimiter followed by two hyphens closes the form; no part comes after it.
        if (request.body.mid(start, 2) == "--")
            break;
        // The line break before a delimiter belongs to the delimiter. Searching with it keeps
        // those two bytes out of the part, otherwise the clip's exact size check would fail.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        // A body cut off before its next delimiter: the parts read so far are returned without the
        // incomplete one.
        if (next < 0)
            break;
        // Skips the line break after the delimiter. With start at 30 and next at 100, the part is
        // the 68 bytes from 32 to 99.
        const QByteArray part = request.body.mid(start + 2, next - start - 2);
        // The first blank line ends the headers. Later ones are left in the body, so binary audio
        // that happens to hold the same bytes stays whole.
        const qsizetype split = part.indexOf("\r\n\r\n");
        FormPart parsed{part.left(split), part.mid(split + 4)};
        const qsizetype nameAt = parsed.headers.indexOf("name=\"");
        // 6 is the length of the searched text. If it is found at 40 in a part called "file", the
        // value starts at 46, the closing quote is at 50, and 50 - 40 - 6 gives 4 characters. The
        // first match counts, so the name has to stand before a filename, which contains the same
        // text.
        const QByteArray name = parsed.headers.mid(nameAt + 6, parsed.headers.indexOf('"', nameAt + 6) - nameAt - 6);
        parts.insert(name, parsed);
        // Steps over the line break, so that from again points at the first hyphen of a delimiter
        // as the loop expects.
        from = next + 2;
    }
    return parts;
}

// The length always fits the body given, so even a garbled answer arrives complete and can fail
// only when its content is read. Closing the connection makes the next request open a new one.
HttpFixture::Response json(const QByteArray &body, const QByteArray &status = "HTTP/1.1 200 OK")
{
    return HttpFixture::Response(status)
        .header("Content-Type", "application/json")
        .header("Content-Length", QByteArray::number(body.size()))
        .header("Connection", "close")
        .write(body);
}

// The service echoes the request's parameters in its errors, token and all.
QByteArray serviceError(int code)
{
    // The echoed token gives TearDown() something to catch: a recognizer that copied the body of
    // an error into a log line or the details would fail there.
    return R"({"status":"error","error":{"error_code":)" + QByteArray::number(code)
           + R"(,"error_message":"Recognition failed: authorization failed"},"request_params":{"api_token":")" + token.toUtf8()
           + R"(","return":"apple_music,spotify"}})";
}

// The artwork address carries {w} and {h} as placeholders; the expected song of the first case has
// 600 in place of both.
const QByteArray matchBody = R"({"status":"success","result":{"artist":"Гурт","title":"Пісня","album":"Альбом",
    "song_link":"https://lis.tn/pisnia",
    "apple_music":{"url":"https://music.apple.com/ua/album/1?i=2","artwork":{"url":"https://is1-ssl.mzstatic.com/a/{w}x{h}bb.jpg"}}}})";

class RecognitionServiceTest : public TrackModelTest {
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        VELUMORA_SKIP_WITHOUT(SecretServicePeer::programs());
        VELUMORA_TRUST_TEST_CERTIFICATES();
        server.emplace(HttpFixture::Options{HttpFixture::Security::tls, false});
        ASSERT_TRUE(server->isListening()) << server->errorString().toStdString();
        // The bus has to run before the keyring, which is built on it, and before a test makes a
        // service that looks for the secret store.
        auto started = bus.start();
        ASSERT_TRUE(started) << started.error();
        // Called from SetUp() and not from a constructor, so the override of the derived fixture
        // is the one that answers.
        if (withKeyring()) {
            keyring.emplace(bus);
            auto keyringStarted = keyring->start();
            ASSERT_TRUE(keyringStarted) << keyringStarted.error();
        } else {
            // The bus runs here too, only without a keyring: the service can ask for a secret
            // store and finds none.
            SecretServicePeer::attachToExportedBus();
        }
        // Heard audio at a rate that is sent as it is: 8 seconds of a tone.
        QList<float> samples(8 * 16000);
        for (qsizetype i = 0; i < samples.size(); ++i)
            samples[i] = float(0.3 * std::sin(2 * M_PI * 440 * double(i) / 16000));
        // 8 × 16000 is 128000 samples. At two bytes each behind a 44-byte header that makes the
        // 256044 bytes the clip is expected to have.
        engine->audio = SpectrumMeter::RecentAudio{samples, 16000};
    }

    void TearDown() override
    {
        // The token reaches no log line, no message and no details.
        QStringList everything = serviceLog;
        // There is no model when a test talks to the service directly or when SetUp() ended early;
        // GoogleTest calls TearDown() in that case as well.
        if (model) {
            everything += model->eventLog()->logLines();
            if (const auto &result = model->recognition()->result()) {
                everything += result->message();
                everything += result->details().value_or(QString());
            }
        }
        for (const QString &line : std::as_const(everything))
            EXPECT_FALSE(line.contains(QLatin1String("SECRET"))) << line.toStdString();
    }

    [[nodiscard]] virtual bool withKeyring() const { return true; }

    // The token as another program (or an earlier run) left it in the store.
    void storeToken()
    {
        // Needs the keyring, so it is for tests of the base fixture only. A failed ASSERT leaves
        // just this helper; the test goes on and stops at its wait for isConfigured().
        QMap<QString, QString> attributes = tokenItem();
        attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
        auto stored = keyring->store(attributes, token.toUtf8());
        ASSERT_TRUE(stored) << stored.error();
    }

    std::shared_ptr<RecognitionService> makeService()
    {
        RecognitionService::Options options;
        options.address = server->url(QStringLiteral("/"));
        options.secretService = secretService;
        // Far above the 1500 ms of the stall test, so that there the model's limit ends the
        // request and not the transfer's.
        options.transferTimeout = 20s;
        options.onLog = [this](const QString &line) { serviceLog.append(line); };
        auto made = std::make_shared<RecognitionService>(options);
        // Set after construction, so configurationChanges does not count anything reported from
        // within the constructor.
        made->onConfigurationChanged = [this] { ++configurationChanges; };
        return made;
    }

    // The model of the harness, with the real recognizer in place of the held one.
    void makeRecognizingModel(std::chrono::milliseconds timeout = 20s)
    {
        AppModel::Services s = services();
        s.recognizer = service;
        // Replaces the model of an earlier case, so result, trouble and log start fresh. The new
        // model is built before the old one is destroyed, and for that moment both share the
        // engine and the service.
        model = std::make_unique<AppModel>(StationCatalog(), m_settings.suite(), engine, nullptr, std::move(s));
        Timings timings = shortTimings();
        // Only this limit differs from the harness's short timings: a real exchange over TLS needs
        // more time than a fake recognizer.
        timings.recognitionTimeout = timeout;
        model->recognition()->setTimings(timings);
        model->setNowPlaying(nowPlaying);
        model->trackFlow()->setLogoCache(&logoCache);
    }

    // Asks as the listener does, and waits for the outcome.
    void recognize()
    {
        play();
        // The spy has to be connected before the call, because the change to recognizing is
        // expected during the call itself.
        QSignalSpy started(model->recognition(), &Recognition::isRecognizingChanged);
        model->recognition()->recognizeSong(true);
        // Without this check a recognition that never began would pass the wait below at once,
        // since isRecognizing() is false then too.
        ASSERT_GE(started.count(), 1) << "the recognition started";
        // Longer than the 20 seconds of the model's default limit, so a request that hangs still
        // ends with a result instead of failing here.
        ASSERT_TRUE(eventually([&] { return !model->recognition()->isRecognizing(); }, 30000));
    }

    // Declared before the keyring, which is built on it: members are destroyed in reverse order,
    // so the keyring goes first.
    DBusSession bus;
    std::optional<SecretServicePeer> keyring;
    std::optional<HttpFixture> server;
    std::shared_ptr<RecognitionService> service;
    QStringList serviceLog;
    // Counts the calls of onConfigurationChanged, for the tests that expect exactly one or none.
    int configurationChanges = 0;
};

// The same setup on a bus without a keyring. The keyring member stays empty, so storeToken() and
// the store checks must not be used here.
class RecognitionServiceWithoutStore : public RecognitionServiceTest {
protected:
    bool withKeyring() const override { return false; }
};

TEST_F(RecognitionServiceTest, EachAnswerOfTheServiceToItsResultTroubleAndLogLine)
{
    storeToken();
    service = makeService();
    // The store answers later, not within the constructor, so a new service is unconfigured for a
    // moment even though the token is there.
    ASSERT_TRUE(eventually([&] { return service->isConfigured(); })) << "the token is read from the secret store";
    EXPECT_EQ(service->backend().name(), QStringLiteral("audd"));

    const QString noAnswer = RecognitionError::noAnswerMessage();
    // No match has no trouble, just like a match: the service did answer. The answer that runs on
    // is 3 << 20, or 3145728, blanks and ends as Answer 3, distinct from the Answer 1 of the
    // truncated JSON.
    const struct {
        const char *name;
        HttpFixture::Response answer;
        RecognitionResult expected;
        std::optional<RecognitionTrouble> trouble;
        QString logLine;
    } cases[] = {
        {"a match", json(matchBody), RecognitionResult::foundSong([] {
             RecognizedSong s;
             s.track = TrackInfo{QStringLiteral("Гурт"), QStringLiteral("Пісня")};
             s.details = TrackDetails{QUrl(QStringLiteral("https://is1-ssl.mzstatic.com/a/600x600bb.jpg")),
                                      QUrl(QStringLiteral("https://music.apple.com/ua/album/1?i=2")), std::nullopt, std::nullopt};
             s.web = QUrl(QStringLiteral("https://lis.tn/pisnia"));
             return s;
         }()),
         std::nullopt, QStringLiteral("Recognition: Гурт — Пісня")},
        {"no match", json(R"({"status":"success","result":null})"), RecognitionResult::notFound, std::nullopt,
         QStringLiteral("Recognition: no match")},
        {"a refused token", json(serviceError(900)), RecognitionResult::refused(QStringLiteral("AudD 900")),
         RecognitionTrouble::notAllowed, QStringLiteral("The recognition service refuses: AudD 900")},
        {"a server error", json("<html>Internal Server Error</html>", "HTTP/1.1 500 Internal Server Error"),
         RecognitionResult::failure(noAnswer, QStringLiteral("HTTP 500")), RecognitionTrouble::failing,
         QStringLiteral("Recognition failed: HTTP 500")},
        {"a garbled answer", json(R"({"status":"success","result":{"title":)"),
         RecognitionResult::failure(noAnswer, QStringLiteral("Answer 1")), RecognitionTrouble::failing,
         QStringLiteral("Recognition failed: Answer 1")},
        {"an answer that runs on", json(QByteArray(3 << 20, ' ')),
         RecognitionResult::failure(noAnswer, QStringLiteral("Answer 3")), RecognitionTrouble::failing,
         QStringLiteral("Recognition failed: Answer 3")},
        {"a dropped connection", HttpFixture::Response::raw().close(),
         RecognitionResult::failure(RecognitionError::connectionMessage(), QStringLiteral("Network 2")), RecognitionTrouble::failing,
         QStringLiteral("Recognition failed: Network 2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->route("/", c.answer);
        // Otherwise requests.first() below would still be the request of the first case.
        server->clearRequests();
        makeRecognizingModel();
        recognize();
        EXPECT_EQ(model->recognition()->result(), c.expected);
        EXPECT_EQ(model->recognition()->recognitionTrouble(), c.trouble);
        EXPECT_EQ(lastLogLine(), c.logLine);
        // Only a match may give the player a track; a failure or no match leaves it without one.
        EXPECT_EQ(model->player()->track().has_value(), c.expected.kind() == RecognitionResult::found);

        // What reached the stand-in: one form over TLS with the token, the asked-for extras and the
        // clip; the token in the form only, never in the address.
        const QList<HttpFixture::Request> requests = server->requests();
        // Stops the test before first() is called on an empty list. The number of requests is left
        // open here; the first one is examined.
        ASSERT_FALSE(requests.isEmpty());
        const HttpFixture::Request &request = requests.first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/");
        EXPECT_FALSE(request.requestLine.contains("SECRET"));
        const auto parts = formParts(request);
        EXPECT_EQ(parts.value("api_token").body, token.toUtf8());
        EXPECT_EQ(parts.value("return").body, "apple_music,spotify");
        const QByteArray wav = parts.value("file").body;
        // The header's 44 bytes and 8 seconds of two-byte samples: 44 + 256000. It is an ASSERT
        // because the next checks read at fixed offsets.
        ASSERT_EQ(wav.size(), 44 + 8 * 16000 * 2);
        EXPECT_EQ(wav.left(4), "RIFF");
        // A WAV header holds the sample rate as four little-endian bytes at offset 24.
        EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000U);
        EXPECT_TRUE(parts.value("file").headers.contains("audio/wav"));
        EXPECT_TRUE(request.header("User-Agent").value_or("").startsWith("Velumora/"));
    }
}

// A service that takes the clip and never answers: the model stops waiting at its limit (shortened
// here), the result is a failure and the next request runs.
TEST_F(RecognitionServiceTest, AStalledServiceEndsAtTheModelsLimit)
{
    storeToken();
    service = makeService();
    ASSERT_TRUE(eventually([&] { return service->isConfigured(); }));
    server->route("/", HttpFixture::Response::raw().stall());
    makeRecognizingModel(1500ms);
    QElapsedTimer clock;
    clock.start();
    recognize();
    // The clock started before the request, so this shows only that it did not end early, as it
    // would with a refused or dropped connection.
    EXPECT_GE(clock.elapsed(), 1500);
    ASSERT_TRUE(server->waitForRequests(1));
    ASSERT_TRUE(model->recognition()->result());
    EXPECT_EQ(model->recognition()->result()->kind(), RecognitionResult::failed);
    EXPECT_EQ(model->recognition()->result()->message(), QStringLiteral("Розпізнавання не відповіло"));
    EXPECT_EQ(model->recognition()->recognitionTrouble(), RecognitionTrouble::failing);
    // The limit of 1500 ms appears in the line as 1.5 seconds.
    EXPECT_TRUE(lastLogLine().startsWith(QStringLiteral("Recognition failed: no answer within 1.5 seconds"))) << lastLogLine().toStdString();

    // The same model is asked again, with no new service either: the request given up must not
    // block the next one, and a match clears the trouble.
    server->route("/", json(matchBody));
    recognize();
    EXPECT_EQ(model->recognition()->result()->kind(), RecognitionResult::found);
    EXPECT_FALSE(model->recognition()->recognitionTrouble());
}

// Audio at a rate the service is not sent: converted to 44100 Hz before it goes.
TEST_F(RecognitionServiceTest, OtherRatesAreSentAt44100)
{
    storeToken();
    service = makeService();
    ASSERT_TRUE(eventually([&] { return service->isConfigured(); }));
    // Seven seconds at 22050 Hz, 154350 samples, in place of the tone from SetUp().
    engine->audio = SpectrumMeter::RecentAudio{QList<float>(7 * 22050, 0.1F), 22050};
    server->route("/", json(R"({"status":"success","result":null})"));
    makeRecognizingModel();
    recognize();
    ASSERT_EQ(server->requestCount(), 1);
    const QByteArray wav = formParts(server->requests().first()).value("file").body;
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 44100U);
    // Twice the rate makes twice the samples: 308700 are expected. The 64 samples of tolerance
    // leave room for what a converter adds or drops at the ends.
    EXPECT_NEAR(double(wav.size() - 44) / 2, 7 * 44100.0, 64.0);
    EXPECT_EQ(model->recognition()->result(), RecognitionResult(RecognitionResult::notFound));
}

TEST_F(RecognitionServiceTest, TheTokenGivenIsKeptInTheSecretStoreAndReadAtTheNextStart)
{
    service = makeService();
    // Nothing can be waited for when nothing should happen, so the empty store gets a fixed time
    // to answer before the service is checked.
    runEventsFor(200);
    EXPECT_FALSE(service->isConfigured());
    EXPECT_EQ(service->backend().name(), QStringLiteral("none"));
    EXPECT_EQ(service->tokenPage(), QUrl(QStringLiteral("https://dashboard.audd.io/")));

    EXPECT_TRUE(service->setToken(QStringLiteral("  ") + token + QStringLiteral("\n")));
    EXPECT_TRUE(service->isConfigured());
    // Surrounding blanks are trimmed within the one call, and that call reports one change.
    EXPECT_EQ(configurationChanges, 1);
    // The service is configured at once, while the write to the store finishes later.
    ASSERT_TRUE(eventually([&] {
        auto stored = keyring->secret(tokenItem());
        return stored && stored->has_value();
    }));
    EXPECT_EQ(keyring->secret(tokenItem())->value_or(""), token.toUtf8()) << "trimmed";

    // The next start finds it there and uses it.
    service.reset();
    // The first service is released before this one is made, so the token can come only from the
    // store.
    service = makeService();
    ASSERT_TRUE(eventually([&] { return service->isConfigured(); }));
    server->route("/", json(R"({"status":"success","result":null})"));
    makeRecognizingModel();
    recognize();
    ASSERT_EQ(server->requestCount(), 1);
    EXPECT_EQ(formParts(server->requests().first()).value("api_token").body, token.toUtf8());
}

TEST_F(RecognitionServiceTest, AnEmptyTokenForgetsItAndRecognitionIsNotConfiguredAgain)
{
    storeToken();
    service = makeService();
    ASSERT_TRUE(eventually([&] { return service->isConfigured(); }));
    EXPECT_TRUE(service->setToken(QString()));
    EXPECT_FALSE(service->isConfigured());
    // Forgetting takes effect in the service at once, but the item leaves the store later.
    ASSERT_TRUE(eventually([&] {
        auto count = keyring->count(tokenItem());
        return count && *count == 0;
    }));

    // Asked anyway: refused as not configured, and nothing reaches the service.
    makeRecognizingModel();
    // The recognition starts even without a token; the refusal arrives as an ordinary result
    // through the model.
    recognize();
    EXPECT_EQ(model->recognition()->result(), RecognitionResult::refused(QStringLiteral("not configured")));
    EXPECT_EQ(model->recognition()->recognitionTrouble(), RecognitionTrouble::notAllowed);
    // Gives a request sent by mistake the time to arrive before the count is taken.
    runEventsFor(100);
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(RecognitionServiceTest, TextsThatCannotBeATokenChangeNothing)
{
    service = makeService();
    runEventsFor(100);
    // A blank, line break or tab inside the text, letters outside ASCII, and one character more
    // than the longest token. Blanks around a token are another matter: those are trimmed and
    // accepted.
    const QString refused[] = {
        QStringLiteral("two words"), QStringLiteral("line\nbreak"), QStringLiteral("токен"),
        QStringLiteral("tab\there"), QString(RecognitionService::longestToken + 1, QLatin1Char('a')),
    };
    for (const QString &text : refused) {
        SCOPED_TRACE(text.left(20).toStdString());
        EXPECT_FALSE(service->setToken(text));
        EXPECT_FALSE(service->isConfigured());
    }
    EXPECT_EQ(configurationChanges, 0);
    // Writes to the store finish later, so an immediate count could miss one.
    runEventsFor(200);
    auto count = keyring->count(tokenItem());
    ASSERT_TRUE(count) << count.error();
    EXPECT_EQ(*count, 0);
    // The limit itself is still allowed; only one character more is refused.
    EXPECT_TRUE(service->setToken(QString(RecognitionService::longestToken, QLatin1Char('a'))));
}

// Without a secret store the token serves this run and is written nowhere; one line says so,
// without the token.
TEST_F(RecognitionServiceWithoutStore, TheTokenLastsThisRunOnly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The directories are redirected before the service is made, so a file written as a substitute
    // for the store would land under home and be found by the scan at the end.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    service = makeService();
    EXPECT_TRUE(service->setToken(token));
    EXPECT_TRUE(service->isConfigured());
    ASSERT_TRUE(eventually([&] { return !serviceLog.isEmpty(); }));
    ASSERT_EQ(serviceLog.size(), 1);
    EXPECT_TRUE(serviceLog.first().startsWith(QStringLiteral("Recognition: no secret store"))) << serviceLog.first().toStdString();
    // A second token is not announced again.
    EXPECT_TRUE(service->setToken(token + QStringLiteral("2")));
    // Time for a second announcement to appear, if there were one.
    runEventsFor(300);
    EXPECT_EQ(serviceLog.size(), 1);

    service.reset();
    // A new service stands for the next start. The old one is gone by now, so a token kept in its
    // memory cannot help.
    service = makeService();
    runEventsFor(300);
    EXPECT_FALSE(service->isConfigured());
    // Nothing was written instead.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Hidden files and subdirectories are searched too, since settings often lie in such places.
    QStringList found;
    while (files.hasNext())
        found << files.next();
    EXPECT_TRUE(found.isEmpty()) << found.join(u' ').toStdString();
}

// The stand-in recognizer of a program without a token never claims that it found nothing: it
// asked nobody.
TEST_F(RecognitionServiceWithoutStore, WithoutATokenNothingIsSentAndTheAnswerIsNotConfigured)
{
    service = makeService();
    std::optional<RecognitionResult> said;
    // Asks the service directly, without a model. The callback writes to said by reference, so
    // said has to live until the answer has come.
    service->recognize(QList<float>(16000, 0.1F), 16000, [&](const RecognitionResult &result) { said = result; });
    ASSERT_TRUE(eventually([&] { return said.has_value(); }));
    EXPECT_EQ(*said, RecognitionResult::refused(QStringLiteral("not configured")));
    runEventsFor(100);
    EXPECT_EQ(server->requestCount(), 0);
}

TEST_F(RecognitionServiceWithoutStore, TheAddressComesFromTheSettingsWhenItIsHttpsOrLoopback)
{
    // A null address means that nothing is stored. Plain HTTP is accepted for the loopback hosts
    // only; a refused address falls back to the default and is logged, while a missing one falls
    // back silently.
    const struct {
        const char *stored;
        const char *used;
        bool logged;
    } cases[] = {
        {nullptr, "https://api.audd.io/", false},
        {"https://recognition.example/api/", "https://recognition.example/api/", false},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/", false},
        {"http://localhost:8080/", "http://localhost:8080/", false},
        {"http://recognition.example/", "https://api.audd.io/", true},
        {"ftp://recognition.example/", "https://api.audd.io/", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        SettingsFile settings;
        if (c.stored)
            settings.write({{QLatin1String(RecognitionService::addressKey), QString::fromLatin1(c.stored)}});
        // Lines of the case before would otherwise count as logged for this one.
        serviceLog.clear();
        RecognitionService::Options options;
        options.onLog = [this](const QString &line) { serviceLog.append(line); };
        options.secretService = secretService;
        // The options carry no address, so what address() returns comes from the settings or from
        // the default.
        RecognitionService made(RecognitionService::withSettings(*settings.suite(), options));
        EXPECT_EQ(made.address(), QUrl(QString::fromLatin1(c.used)));
        EXPECT_EQ(!serviceLog.isEmpty(), c.logged);
    }
}

} // namespace
