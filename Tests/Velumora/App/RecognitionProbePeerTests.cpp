// The song-recognition self test, run as a script would run it: a real Icecast stream is heard,
// decoded and sent to a loopback stand-in scripted as the recognition service, with the token in
// a real secret store and the service's address in the listener's settings, which stay as they were.

#include "ProgramRun.h"
#include "Support/DBusSession.h"
#include "Support/HttpFixture.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/QtPrinters.h"
#include "Support/SecretServicePeer.h"
#include "Velumora/App/SelfTests/CatalogProbe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SetUp puts it into the secret store; the tests then look for it in the clip's request and make
// sure it is not in anything the program prints.
const QByteArray token = "tok-probe-7c1e";

HttpFixture::Response json(const QByteArray &body)
{
    return HttpFixture::Response::ok(body, "application/json");
}

// Brings up every peer a run needs: the stream to hear, the service to ask, and a session bus with
// a secret store that holds the token. The program learns of them through its arguments, its
// environment and the settings file, so a test changes a single peer or setting and reads the
// outcome from the last lines printed.
class RecognitionProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + SecretServicePeer::programs());
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(service.isListening()) << service.errorString().toStdString();
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        const auto mount = icecast.startSource(QStringLiteral("/live.mp3"));
        ASSERT_TRUE(mount) << mount.error();
        const auto busStarted = bus.start();
        ASSERT_TRUE(busStarted) << busStarted.error();
        // The secret store works over the bus, so it is created only once the bus is running.
        keyring.emplace(bus);
        const auto keyringStarted = keyring->start();
        ASSERT_TRUE(keyringStarted) << keyringStarted.error();
        // A secret is found by its attributes, so these three must stay in step with the ones the
        // program looks up. If they differ, the program finds no token to send.
        const auto stored = keyring->store({{QStringLiteral("server"), QStringLiteral("org.velumora.Velumora.recognition")},
                                            {QStringLiteral("user"), QStringLiteral("audd")},
                                            {QStringLiteral("type"), QStringLiteral("plaintext")}},
                                           token);
        ASSERT_TRUE(stored) << stored.error();

        const auto prepared = PeerTools::homeEnvironment(QProcessEnvironment::systemEnvironment(), home.path());
        ASSERT_TRUE(prepared);
        environment = *prepared;
        // Points the program at the test's own bus; otherwise it would inherit the address of the
        // session the tests run in and look for the token there.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.remove(QString::fromLatin1(CatalogProbe::catalogVariable));
        // Falls back to .config in the home folder, the standard place when XDG_CONFIG_HOME is not
        // set.
        const QString config = QDir(environment.value(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config"))))
                                   .filePath(QStringLiteral("Velumora"));
        ASSERT_TRUE(QDir().mkpath(config));
        settings.setFileName(QDir(config).filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The address ends in the path "/", the route on which the tests script the service's
        // answers.
        settingsBytes = R"({"recognitionAddress": ")" + service.url(QStringLiteral("/")).toEncoded() + R"("})";
        settings.write(settingsBytes);
        settings.close();
    }

    ProgramRun listen(const QString &station, const QString &seconds) const
    {
        return ProgramRun::velumora({QStringLiteral("--probe-recognition"), station, seconds}, environment);
    }
    // A file that cannot be read gives empty bytes, which differ from the settings written and so
    // fail the comparison.
    [[nodiscard]] QByteArray settingsNow()
    {
        QFile file(settings.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    HttpFixture service;
    IcecastServer icecast;
    DBusSession bus;
    // Optional because it can only be built from a started bus. Declared after the bus, it is
    // destroyed before it.
    std::optional<SecretServicePeer> keyring;
    QProcessEnvironment environment;
    QFile settings;
    QByteArray settingsBytes;
};

TEST_F(RecognitionProbeTest, TheLastSecondsHeardAreRecognized)
{
    service.route("/", json(R"({"status":"success","result":{"artist":"Гурт","title":"Пісня","album":"Альбом",)"
                            R"("apple_music":{"url":"https://music.apple.com/ua/album/1?i=2","artwork":{"url":"https://is1.example/a/{w}x{h}bb.jpg"}}}})"));
    const QString mount = icecast.url(QStringLiteral("/live.mp3")).toString();
    // Seven seconds leave a little room above the six that count as enough sound for recognition.
    const ProgramRun run = listen(mount, QStringLiteral("7"));
    ASSERT_EQ(run.status, 0) << run.describe().toStdString();
    EXPECT_EQ(run.lines.value(0), QStringLiteral("Program: org.velumora.Velumora"));
    EXPECT_EQ(run.lines.value(1), QStringLiteral("Listening to 127.0.0.1 for 7 s, silently"));
    // How much is decoded in the time depends on how the stream arrives, so 6.0 to 9.9 s passes.
    // There must be exactly one such line.
    EXPECT_TRUE(run.lines.filter(QRegularExpression(QStringLiteral("^Decoded [6-9]\\.[0-9] s at 44100 Hz$"))).size() == 1)
        << run.describe().toStdString();
    ASSERT_GE(run.lines.size(), 3);
    // The report is taken from the end, so lines printed before it do not shift it. The check
    // above keeps the start index from going below zero.
    const QStringList report = run.lines.mid(run.lines.size() - 3);
    EXPECT_EQ(report[0], QStringLiteral("Recognition: Гурт \u2014 Пісня")) << run.describe().toStdString();
    // The service gives the artwork address as a template with {w} and {h}. Only the part before
    // them is compared, which leaves the size to the program.
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("  artwork https://is1.example/a/"))) << report[1].toStdString();
    EXPECT_EQ(report[2], QStringLiteral("  Apple Music https://music.apple.com/ua/album/1?i=2"));
    // One clip of at most 12 seconds went out, with the listener's token.
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests().first().body.contains(token));
    EXPECT_EQ(settingsNow(), settingsBytes) << "the listener's settings are only read";
    // describe() joins standard output and standard error, so the token must be in neither.
    EXPECT_FALSE(run.describe().contains(QString::fromLatin1(token)));
}

TEST_F(RecognitionProbeTest, WithTheServiceStoppedRecognitionFails)
{
    // Nothing listens where the settings send the clip.
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written directly, so settingsBytes still holds what SetUp wrote and cannot be compared with
    // the file in this test.
    settings.write(R"({"recognitionAddress": "http://127.0.0.1:)" + QByteArray::number(PeerTools::freeTcpPort()) + R"(/"})");
    settings.close();
    const ProgramRun run = listen(icecast.url(QStringLiteral("/live.mp3")).toString(), QStringLiteral("7"));
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    // Only the start is fixed; the reason that follows is left open.
    EXPECT_TRUE(run.lines.last().startsWith(QStringLiteral("Recognition failed: "))) << run.describe().toStdString();
}

TEST_F(RecognitionProbeTest, ARefusalNamesWhatTheServiceAnswered)
{
    struct Case {
        HttpFixture::Response answer;
        QString line;
    };
    // The first answer refuses by its HTTP status, and the line names that status. The second
    // comes with a successful status and refuses in its body, so the line names the error code
    // from there; the service's message "limit" is not printed.
    const Case cases[] = {
        {HttpFixture::Response::raw("HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"), QStringLiteral("Recognition refuses: HTTP 403")},
        {json(R"({"status":"error","error":{"error_code":901,"error_message":"limit"}})"), QStringLiteral("Recognition refuses: AudD 901")},
    };
    const QString mount = icecast.url(QStringLiteral("/live.mp3")).toString();
    for (const Case &c : cases) {
        // Takes the place of the previous case's answer. Each case listens anew, for seven seconds
        // of real time.
        service.route("/", c.answer);
        const ProgramRun run = listen(mount, QStringLiteral("7"));
        EXPECT_EQ(run.status, 1) << run.describe().toStdString();
        ASSERT_FALSE(run.lines.isEmpty()) << run.describe().toStdString();
        EXPECT_EQ(run.lines.last(), c.line) << run.describe().toStdString();
    }
}

TEST_F(RecognitionProbeTest, WithTheStreamStoppedThereIsTooLittleSound)
{
    // Ends this one stream while the Icecast server itself goes on running.
    const auto stopped = icecast.stopSource(QStringLiteral("/live.mp3"));
    ASSERT_TRUE(stopped) << stopped.error();
    const ProgramRun run = listen(icecast.url(QStringLiteral("/live.mp3")).toString(), QStringLiteral("2"));
    EXPECT_EQ(run.status, 1) << run.describe().toStdString();
    ASSERT_FALSE(run.lines.isEmpty()) << run.describe().toStdString();
    EXPECT_EQ(run.lines.last(), QStringLiteral("Too little sound"));
    // With no buffer decoded there is no sample rate either, so both numbers are zero.
    EXPECT_EQ(run.lines.value(run.lines.size() - 2), QStringLiteral("Decoded 0.0 s at 0 Hz"));
    // Too little sound ends the run before a clip is sent.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(RecognitionProbeTest, AnIdentifierThatIsNoStationIsReported)
{
    const ProgramRun run = listen(QStringLiteral("no-such-station"), QStringLiteral("1"));
    EXPECT_EQ(run.status, 1);
    // This is the whole output: the run ends before the "Program:" line that opens a successful
    // one.
    EXPECT_EQ(run.lines, QStringList{QStringLiteral("No station no-such-station")});
}

} // namespace
